// The file helpers of velnotra.hpp: whole files in and out, the reasons it
// gives for failures, and a read that a growing file cannot overrun.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <thread>

#include "velnotra.hpp"
#include "wrapper_test_util.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>

#include "files_child.h"
#endif

namespace {

using velnotra::bytes;
using wrapper_test::bytes_of;
using wrapper_test::chars_of;
using wrapper_test::expect_refused;

// A file name of the running test's own, in the current directory, and a
// directory beside it; both removed afterwards.
class Files : public testing::Test {
  protected:
    void SetUp() override {
        const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
        path = std::string("wrapper-") + info->name() + ".tmp";
        directory = std::string("wrapper-") + info->name() + ".dir";
        std::filesystem::create_directory(directory);
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
        std::filesystem::remove_all(directory, ignored);
    }
    void put(const std::string& content) const { std::ofstream(path, std::ios::binary) << content; }

    std::string path;
    std::string directory;
};

TEST_F(Files, WriteThenReadGivesTheBytesBack) {
    velnotra::write_file("h\xc3\xa9llo", path);
    EXPECT_EQ(velnotra::file_size(path), 6u);
    EXPECT_EQ(chars_of(velnotra::read_file(path)), "h\xc3\xa9llo");
    velnotra::write_file("abc", path);  // replaces the longer content
    EXPECT_EQ(chars_of(velnotra::read_file(path)), "abc");
}

TEST_F(Files, ReadKeepsZeroBytesAndLineEnds) {
    const std::string content("a\0b\r\n\x1a", 6);
    put(content);
    EXPECT_EQ(velnotra::read_file(path), bytes_of(content));
}

TEST_F(Files, AnEmptyFileReadsAsNoBytes) {
    velnotra::write_file("", path);
    EXPECT_EQ(velnotra::file_size(path), 0u);
    EXPECT_TRUE(velnotra::read_file(path).empty());
}

TEST_F(Files, AScrambledTextTravelsThroughAFile) {
    const std::string text =
        "Gr\xc3\xbc\xc3\x9f"
        "e aus der Datei";
    velnotra::start(1);
    const bytes scrambled = velnotra::scramble(text, 4);
    velnotra::write_file(scrambled, path);
    EXPECT_EQ(velnotra::file_size(path), scrambled.size());
    const bytes read = velnotra::read_file(path);
    EXPECT_EQ(read, scrambled);
    EXPECT_EQ(velnotra::unscramble(read, 4), text);
}

TEST_F(Files, FailuresNameTheirReason) {
    const std::string missing = "wrapper-no-such-file";
    const std::string in_missing_directory = "wrapper-no-such-dir/file";
    struct Case {
        const char* name;
        std::function<void()> call;
        std::errc reason;
    };
    const Case cases[] = {
        {"measure a missing file", [&] { velnotra::file_size(missing); },
         std::errc::no_such_file_or_directory},
        {"read a missing file", [&] { velnotra::read_file(missing); },
         std::errc::no_such_file_or_directory},
        {"read through a missing directory", [&] { velnotra::read_file(in_missing_directory); },
         std::errc::no_such_file_or_directory},
        {"measure the empty path", [] { velnotra::file_size(""); },
         std::errc::no_such_file_or_directory},
        {"measure a directory", [&] { velnotra::file_size(directory); }, std::errc::is_a_directory},
        {"read a directory", [&] { velnotra::read_file(directory); }, std::errc::is_a_directory},
        {"write into a missing directory", [&] { velnotra::write_file("x", in_missing_directory); },
         std::errc::no_such_file_or_directory},
        {"write over a directory", [&] { velnotra::write_file("x", directory); },
         std::errc::is_a_directory},
        {"write to the empty path", [] { velnotra::write_file("x", ""); },
         std::errc::no_such_file_or_directory},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto error =
            wrapper_test::expect_thrown<std::system_error>(c.call, "velnotra: cannot");
        if (error) {
            EXPECT_EQ(error->code(), std::make_error_code(c.reason)) << error->what();
        }
    }
    EXPECT_FALSE(std::filesystem::exists("wrapper-no-such-dir"));
}

TEST_F(Files, FilesBeyondTheLibrarysSizesAreTooLarge) {
    struct Case {
        std::int64_t length;
        bool measurable;  // by file_size; read_file takes neither
    };
    const Case cases[] = {{INT32_MAX, true}, {std::int64_t{1} << 31, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        {
            // Sparse where the file system allows: only the last byte is written.
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out.seekp(static_cast<std::streamoff>(c.length - 1));
            out.put('x');
            ASSERT_TRUE(out.good());
        }
        if (c.measurable) {
            EXPECT_EQ(velnotra::file_size(path), static_cast<std::size_t>(c.length));
        } else {
            const auto error = wrapper_test::expect_thrown<std::system_error>(
                [&] { velnotra::file_size(path); }, "cannot measure");
            if (error) {
                EXPECT_EQ(error->code(), std::errc::file_too_large);
            }
        }
        const auto error = wrapper_test::expect_thrown<std::system_error>(
            [&] { velnotra::read_file(path); }, "cannot read");
        if (error) {
            EXPECT_EQ(error->code(), std::errc::file_too_large);
        }
    }
}

// The refusal of a read-only file, with the reason the wrapper gives.
void expect_read_only_refused(const std::string& path) {
    const auto error = wrapper_test::expect_thrown<std::system_error>(
        [&] { velnotra::write_file("new", path); }, "cannot write");
    if (error) {
        EXPECT_EQ(error->code(), std::errc::permission_denied);
    }
    EXPECT_EQ(chars_of(velnotra::read_file(path)), "keep");
}

void make_read_only(const std::string& path) {
    namespace fs = std::filesystem;
    fs::permissions(path, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
}

#ifndef _WIN32
// Root writes through a read-only mode, so as root the refusal is checked
// in a child that has become nobody, on a file of nobody's own.
TEST(FilesReadOnly, AReadOnlyFileIsNotWritten) {
    char pattern[] = "/tmp/velnotra-wrapper.XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string dir = pattern;
    const std::string path = dir + "/keep.txt";
    std::ofstream(path, std::ios::binary) << "keep";
    make_read_only(path);
    if (geteuid() != 0) {
        expect_read_only_refused(path);
    } else {
        const velnotra_test::UnprivilegedUser nobody = velnotra_test::unprivileged_user();
        ASSERT_TRUE(nobody.found) << "no user nobody to check the refusal as";
        ASSERT_EQ(chown(dir.c_str(), nobody.uid, nobody.gid), 0);
        ASSERT_EQ(chown(path.c_str(), nobody.uid, nobody.gid), 0);
        const velnotra_test::ChildOutcome outcome =
            velnotra_test::run_unprivileged(nobody, dir, [&] { expect_read_only_refused(path); });
        EXPECT_EQ(outcome.code, 0) << "the check as nobody: " << outcome.describe();
    }
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}
#else
// Wine run as root writes through the read-only attribute; the library's
// own refusal is checked as nobody by files.read_only_as_nobody.
TEST_F(Files, AReadOnlyFileIsNotWritten) {
    put("keep");
    make_read_only(path);
    if (std::FILE* probe = std::fopen(path.c_str(), "ab")) {
        std::fclose(probe);
        std::filesystem::permissions(path, std::filesystem::perms::owner_write,
                                     std::filesystem::perm_options::add);
        GTEST_SKIP() << "this process can write read-only files (it runs as an administrator)";
    }
    expect_read_only_refused(path);
    std::filesystem::permissions(path, std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add);
}
#endif

TEST_F(Files, MessagesNameThePath) {
    const auto error = wrapper_test::expect_thrown<std::system_error>(
        [] { velnotra::read_file("wrapper-no-such-file"); }, "'wrapper-no-such-file'");
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code().category(), std::generic_category());
}

TEST_F(Files, AZeroByteInAPathOrTextIsRefused) {
    const std::string bad_path = path + std::string("\0x", 2);
    expect_refused([&] { velnotra::file_size(bad_path); }, "the path holds a zero byte");
    expect_refused([&] { velnotra::read_file(bad_path); }, "the path holds a zero byte");
    expect_refused([&] { velnotra::write_file("x", bad_path); }, "the path holds a zero byte");
    expect_refused([&] { velnotra::write_file(std::string("a\0b", 3), path); },
                   "the text holds a zero byte at offset 1");
    EXPECT_FALSE(std::filesystem::exists(path));
}

// A writer keeps appending to the file while it is read again and again.
// Whatever a read gets must be the file as it stood at some moment: a prefix
// of the repeated pattern.  A read that trusted an earlier measurement would
// write past its buffer here.  On Windows the writer and the reader shut
// each other out while one of them holds the file, so either may fail.
TEST_F(Files, AGrowingFileCannotOverrunTheRead) {
    const std::string pattern = "0123456789abcdefghijklmnopqrstuvwxyz";
    put(pattern);
    std::atomic<bool> done{false};
    std::thread writer([&] {
        std::size_t written = pattern.size();
        while (!done.load()) {
            if (written > (1u << 20)) {  // start again now and then: shrinking is fine too
                std::ofstream(path, std::ios::binary) << pattern;
                written = pattern.size();
            }
            std::ofstream out(path, std::ios::binary | std::ios::app);
            for (int i = 0; i < 64 && out; ++i) out << pattern;
            if (out) written += 64 * pattern.size();
        }
    });
    int reads = 0;
    for (int attempt = 0; attempt < 300; ++attempt) {
        bytes content;
#if defined(_WIN32)
        try {
            content = velnotra::read_file(path);
        } catch (const std::system_error&) {
            continue;  // held by the writer
        }
#else
        content = velnotra::read_file(path);
#endif
        ++reads;
        const std::string text = chars_of(content);
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] != pattern[i % pattern.size()]) {
                ADD_FAILURE() << "byte " << i << " of " << text.size() << " is not the file's";
                break;
            }
        }
    }
    done = true;
    writer.join();
    RecordProperty("successful_reads", reads);
}

}  // namespace
