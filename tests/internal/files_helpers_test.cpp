// The file helpers through the exports: measuring, reading whole files and
// writing texts, with the failures each one reports.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "files/file_helpers.h"
#include "files_scratch.h"
#include "guarded_buffer.h"
#include "velnotra.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "files_child.h"
#endif

namespace {

using velnotra_test::file_contents;
using velnotra_test::GuardedBuffer;
using velnotra_test::kPathSeparator;
using velnotra_test::path_exists;
using velnotra_test::put_file;
using velnotra_test::ScratchDir;

const std::string kSep(1, kPathSeparator);

// What a directory holds, so a failing call can be shown to have created or
// removed nothing.
std::set<std::string> listing(const std::string& dir) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        names.insert(entry.path().filename().string());
    return names;
}

// A buffer that any write of a failing read would change or run past.
GuardedBuffer untouchable() {
    GuardedBuffer buffer(16);
    buffer.fill(0xAA);
    return buffer;
}
const std::string kUntouched(16, '\xAA');

std::string every_byte_value() {
    std::string bytes;
    for (int value = 0; value < 256; ++value) bytes.push_back(static_cast<char>(value));
    return bytes;
}

struct ReadCase {
    const char* what;
    // Prepares the scratch directory and returns the path to read.
    std::function<std::string(const ScratchDir&)> prepare;
    std::int32_t size;  // -1: both reading helpers fail
    std::string contents;
};

std::function<std::string(const ScratchDir&)> file_holding(const std::string& bytes) {
    return [bytes](const ScratchDir& dir) {
        put_file(dir.path("data.bin"), bytes);
        return dir.path("data.bin");
    };
}

TEST(FileHelpersRead, MeasureAndReadCases) {
    const ReadCase cases[] = {
        {"missing file", [](const ScratchDir& d) { return d.path("absent.bin"); }, -1, ""},
        {"path through a missing directory",
         [](const ScratchDir& d) { return d.path("absent" + kSep + "data.bin"); }, -1, ""},
        {"directory",
         [](const ScratchDir& d) {
             std::filesystem::create_directory(d.path("sub"));
             return d.path("sub");
         },
         -1, ""},
        {"empty path", [](const ScratchDir&) { return std::string(); }, -1, ""},
        {"empty file", file_holding(""), 0, ""},
        {"five bytes", file_holding("hello"), 5, "hello"},
        {"zero byte inside", file_holding(std::string("a\0b", 3)), 3, std::string("a\0b", 3)},
        {"CR LF and 0x1A kept", file_holding("one\r\ntwo\r\n\x1a\r\nend\n"), 17,
         "one\r\ntwo\r\n\x1a\r\nend\n"},
        {"every byte value", file_holding(every_byte_value()), 256, every_byte_value()},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        GuardedBuffer path = GuardedBuffer::text(c.prepare(dir));
        EXPECT_EQ(u0181676(path.data()), c.size);
        if (c.size < 0) {
            GuardedBuffer out = untouchable();
            EXPECT_EQ(n0675811(path.data(), out.data()), -1);
            EXPECT_EQ(out.str(), kUntouched);
        } else {
            // Exactly size + 1 bytes before the guard page.
            GuardedBuffer out(static_cast<std::size_t>(c.size) + 1);
            out.fill(0xAA);
            EXPECT_EQ(n0675811(path.data(), out.data()), c.size + 1);
            EXPECT_EQ(out.str(), c.contents + '\0');
        }
    }
}

struct WriteCase {
    const char* what;
    std::string text;
    std::function<std::string(const ScratchDir&)> prepare;
    std::int32_t result;
    std::string contents;  // of the path afterwards, when the write succeeds
};

TEST(FileHelpersWrite, WriteCases) {
    const auto fresh = [](const ScratchDir& d) { return d.path("out.txt"); };
    const WriteCase cases[] = {
        {"new file", "abc", fresh, 4, "abc"},
        {"over a longer file", "abc",
         [](const ScratchDir& d) {
             put_file(d.path("out.txt"), std::string(100, 'x'));
             return d.path("out.txt");
         },
         4, "abc"},
        {"empty text over a file", "",
         [](const ScratchDir& d) {
             put_file(d.path("out.txt"), "old");
             return d.path("out.txt");
         },
         1, ""},
        {"empty text, new file", "", fresh, 1, ""},
        {"CR LF and 0x1A kept", "a\r\nb\n\x1a\r", fresh, 8, "a\r\nb\n\x1a\r"},
        {"missing directory", "abc",
         [](const ScratchDir& d) { return d.path("absent" + kSep + "out.txt"); }, -1, ""},
        {"directory", "abc",
         [](const ScratchDir& d) {
             std::filesystem::create_directory(d.path("sub"));
             return d.path("sub");
         },
         -1, ""},
        {"empty path", "abc", [](const ScratchDir&) { return std::string(); }, -1, ""},
    };
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        const std::string target = c.prepare(dir);
        const std::set<std::string> before = listing(dir.dir());
        GuardedBuffer text = GuardedBuffer::text(c.text);
        GuardedBuffer path = GuardedBuffer::text(target);
        EXPECT_EQ(q0197935(text.data(), path.data()), c.result);
        if (c.result < 0) {
            // Nothing created: no missing directory made, no file beside it.
            EXPECT_EQ(listing(dir.dir()), before);
            if (!target.empty() && std::filesystem::is_directory(target)) {
                EXPECT_TRUE(std::filesystem::is_empty(target));
            }
        } else {
            EXPECT_EQ(file_contents(target), c.contents);
        }
    }
}

// Texts around the stream buffer's size and far beyond it, written and read
// back byte for byte into a buffer that ends at a guard page.
TEST(FileHelpers, WriteThenReadRoundTrips) {
    const std::size_t lengths[] = {0, 1, 2, 511, 4095, 4096, 4097, 65539, 1 << 20};
    ScratchDir dir;
    const std::string path = dir.path("round.bin");
    for (std::size_t length : lengths) {
        SCOPED_TRACE(length);
        std::string text(length, '\0');
        // Bytes 1..255 in turn: every value but the terminator, CR, LF and
        // 0x1A included.
        for (std::size_t i = 0; i < length; ++i) text[i] = static_cast<char>(1 + i % 255);
        const auto n = static_cast<std::int32_t>(length);
        GuardedBuffer source = GuardedBuffer::text(text);
        ASSERT_EQ(q0197935(source.data(), path.c_str()), n + 1);
        EXPECT_EQ(u0181676(path.c_str()), n);
        GuardedBuffer out(length + 1);
        out.fill(0xAA);
        ASSERT_EQ(n0675811(path.c_str(), out.data()), n + 1);
        EXPECT_TRUE(out.str() == text + '\0') << "bytes differ";
    }
}

// Whether this process writes into the file despite its read-only mode or
// attribute (root does, and so does wine run as root).
bool writes_read_only_files(const std::string& path) {
    std::FILE* probe = std::fopen(path.c_str(), "ab");
    if (probe != nullptr) std::fclose(probe);
    return probe != nullptr;
}

void expect_write_refused(const std::string& path) {
    EXPECT_FALSE(writes_read_only_files(path)) << "the probe itself got through";
    EXPECT_EQ(q0197935("new", path.c_str()), -1);
    EXPECT_EQ(file_contents(path), "keep");
    EXPECT_EQ(u0181676(path.c_str()), 4);
}

#if !defined(_WIN32)
// Root writes through a file's mode, so as root the refusal is checked in a
// child that has become nobody, on a read-only file of nobody's own.
void expect_write_refused_as_nobody(const ScratchDir& dir, const std::string& path) {
    const velnotra_test::UnprivilegedUser nobody = velnotra_test::unprivileged_user();
    if (!nobody.found) GTEST_SKIP() << "no user nobody to check the refusal as";
    ASSERT_EQ(chown(dir.dir().c_str(), nobody.uid, nobody.gid), 0);
    ASSERT_EQ(chown(path.c_str(), nobody.uid, nobody.gid), 0);
    const velnotra_test::ChildOutcome outcome =
        velnotra_test::run_unprivileged(nobody, dir.dir(), [&] { expect_write_refused(path); });
    if (outcome.code == velnotra_test::kDirectoryUnreachable)
        GTEST_SKIP() << "nobody cannot reach the temporary directory " << dir.dir();
    EXPECT_EQ(outcome.code, 0) << "the check as nobody: " << outcome.describe();
}
#endif

TEST(FileHelpersWrite, ReadOnlyFileIsNotWritten) {
    ScratchDir dir;
    const std::string path = dir.path("locked.txt");
    put_file(path, "keep");
#if defined(_WIN32)
    ASSERT_TRUE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY));
    const auto unlock = [&] { SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL); };
#else
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    const auto unlock = [&] { chmod(path.c_str(), 0644); };
    if (geteuid() == 0) {
        expect_write_refused_as_nobody(dir, path);
        unlock();
        return;
    }
#endif
    // Wine run as root writes through the read-only attribute; the test
    // files.read_only_as_nobody runs this case as nobody instead.
    if (writes_read_only_files(path)) {
        unlock();
        GTEST_SKIP() << "this process can write read-only files (it runs as root), "
                        "so a refused write cannot be observed here";
    }
    expect_write_refused(path);
    unlock();
}

// The path's bytes reach the file system as narrow characters, not as UTF-8:
// C3 A9 names two characters in a Western code page (the ANSI code page on
// Windows) and stays two bytes on Linux.
TEST(FileHelpers, PathIsANarrowStringPassedThrough) {
    ScratchDir dir;
    const std::string name = "\xC3\xA9.txt";
    const std::string path = dir.path(name);
    ASSERT_EQ(q0197935("x", path.c_str()), 2);
    EXPECT_EQ(u0181676(path.c_str()), 1);
    const auto entries = std::filesystem::directory_iterator(dir.dir());
    const std::filesystem::path stored = entries->path().filename();
#if defined(_WIN32)
    wchar_t wide[16] = {};
    ASSERT_GT(MultiByteToWideChar(CP_ACP, 0, name.c_str(), -1, wide, 16), 0);
    EXPECT_EQ(stored.wstring(), std::wstring(wide));
    if (GetACP() == 1252) {
        EXPECT_EQ(stored.wstring(), L"\u00C3\u00A9.txt");
    }
    if (GetACP() != CP_UTF8) {
        EXPECT_NE(stored.wstring(), L"\u00E9.txt");
    }
#else
    EXPECT_EQ(stored.string(), name);
#endif
}

#if !defined(_WIN32)
TEST(FileHelpersWrite, FullDeviceFails) {
    if (!path_exists("/dev/full")) GTEST_SKIP() << "no /dev/full on this system";
    // A short text stays in the stream's buffer until the flush fails; a long
    // one fails in the write request itself.
    EXPECT_EQ(q0197935("abc", "/dev/full"), -1);
    GuardedBuffer large = GuardedBuffer::text(std::string(1 << 20, 'z'));
    EXPECT_EQ(q0197935(large.data(), "/dev/full"), -1);
}

// Only regular files are read; writing goes to any file that is not a
// directory.  No open waits for the other end of a FIFO.
TEST(FileHelpers, NonRegularFilesOnLinux) {
    EXPECT_EQ(u0181676("/dev/null"), -1);
    GuardedBuffer out = untouchable();
    EXPECT_EQ(n0675811("/dev/zero", out.data()), -1);
    EXPECT_EQ(out.str(), kUntouched);
    EXPECT_EQ(q0197935("abc", "/dev/null"), 4);

    ScratchDir dir;
    const std::string fifo = dir.path("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(u0181676(fifo.c_str()), -1);
    EXPECT_EQ(n0675811(fifo.c_str(), out.data()), -1);
    EXPECT_EQ(out.str(), kUntouched);
    EXPECT_EQ(q0197935("abc", fifo.c_str()), -1) << "no reader yet";
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    EXPECT_EQ(q0197935("abc", fifo.c_str()), 4);
    char got[8] = {};
    EXPECT_EQ(read(reader, got, sizeof got), 3);
    EXPECT_STREQ(got, "abc");
    close(reader);
}
#else
TEST(FileHelpers, NonRegularFilesOnWindows) {
    EXPECT_EQ(u0181676("NUL"), -1);
    GuardedBuffer out = untouchable();
    EXPECT_EQ(n0675811("NUL", out.data()), -1);
    EXPECT_EQ(out.str(), kUntouched);
    EXPECT_EQ(q0197935("abc", "NUL"), 4);
}
#endif

// The read step on its own, given a measured size that the stream no longer
// delivers.

TEST(FileHelpersRead, FileThatShrankIsTerminatedAfterTheBytesThatArrived) {
    ScratchDir dir;
    const std::string path = dir.path("short.bin");
    put_file(path, "abcd");
    std::FILE* stream = std::fopen(path.c_str(), "rb");
    ASSERT_NE(stream, nullptr);
    GuardedBuffer out(11);
    out.fill(0xAA);
    // Measured at 10 bytes, only 4 left: 4 + 1, the rest of out untouched.
    EXPECT_EQ(velnotra::read_measured_stream(stream, 10, out.bytes()), 5);
    EXPECT_EQ(out.str(), std::string("abcd\0", 5) + std::string(6, '\xAA'));
    std::fclose(stream);
}

TEST(FileHelpersRead, ReadErrorFailsWithoutATerminator) {
    ScratchDir dir;
    const std::string path = dir.path("data.bin");
    put_file(path, "abcdefgh");
    // A stream open for writing only: every read request fails.
    std::FILE* stream = std::fopen(path.c_str(), "ab");
    ASSERT_NE(stream, nullptr);
    GuardedBuffer out(9);
    out.fill(0xAA);
    EXPECT_EQ(velnotra::read_measured_stream(stream, 8, out.bytes()), -1);
    EXPECT_EQ(out.bytes()[8], 0xAA) << "no terminator after a failed read";
    std::fclose(stream);
    EXPECT_EQ(file_contents(path), "abcdefgh");
}

#if defined(__GLIBC__)
// A stream that delivers some bytes and then fails: -1, even though part of
// the file arrived.
TEST(FileHelpersRead, ReadErrorAfterSomeBytesFails) {
    struct Source {
        int calls = 0;
    } source;
    cookie_io_functions_t io = {};
    io.read = [](void* cookie, char* buffer, std::size_t) -> ssize_t {
        if (static_cast<Source*>(cookie)->calls++ > 0) return -1;
        buffer[0] = 'a';
        buffer[1] = 'b';
        buffer[2] = 'c';
        return 3;
    };
    std::FILE* stream = fopencookie(&source, "rb", io);
    ASSERT_NE(stream, nullptr);
    GuardedBuffer out(9);
    out.fill(0xAA);
    EXPECT_EQ(velnotra::read_measured_stream(stream, 8, out.bytes()), -1);
    EXPECT_EQ(out.bytes()[3], 0xAA);
    EXPECT_EQ(out.bytes()[8], 0xAA);
    std::fclose(stream);
}
#endif

// A length whose + 1 has no 32-bit form is refused before the file is
// opened and before any byte of the data is read.
TEST(FileHelpersWrite, OverlongDataIsRefusedUnopened) {
    ScratchDir dir;
    const std::string path = dir.path("never.txt");
    GuardedBuffer data = GuardedBuffer::with_bytes("abcd", 4);
    const std::size_t sizes[] = {static_cast<std::size_t>(INT32_MAX), SIZE_MAX};
    for (std::size_t size : sizes) {
        EXPECT_EQ(velnotra::write_file(data.data(), size, path.c_str()), -1) << size;
        EXPECT_FALSE(path_exists(path));
    }
}

}  // namespace
