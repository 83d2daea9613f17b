// Who may open a file while a helper or another opener holds it.  Windows
// enforces sharing modes; Linux has none and the helpers add none.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "files/file_stream.h"
#include "files_scratch.h"
#include "guarded_buffer.h"
#include "velnotra.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace {

using velnotra_test::file_contents;
using velnotra_test::GuardedBuffer;
using velnotra_test::put_file;
using velnotra_test::ScratchDir;

#if defined(_WIN32)

struct Holder {
    const char* what;
    DWORD access;
    DWORD share;
    bool reading_allowed;  // the reading helpers succeed beside this holder
};

// The writing helper fails beside every holder: it shares with nobody.
TEST(FileSharing, HelpersBesideAnotherOpener) {
    const DWORD kRead = GENERIC_READ, kWrite = GENERIC_WRITE;
    const DWORD kShareRead = FILE_SHARE_READ, kShareWrite = FILE_SHARE_WRITE;
    const Holder holders[] = {
        {"read, share nothing", kRead, 0, false},
        {"read, share read", kRead, kShareRead, true},
        {"read, share write", kRead, kShareWrite, false},
        {"read, share both", kRead, kShareRead | kShareWrite, true},
        {"write, share nothing", kWrite, 0, false},
        {"write, share read", kWrite, kShareRead, false},
        {"write, share write", kWrite, kShareWrite, false},
        {"write, share both", kWrite, kShareRead | kShareWrite, false},
        {"read+write, share nothing", kRead | kWrite, 0, false},
        {"read+write, share read", kRead | kWrite, kShareRead, false},
        {"read+write, share write", kRead | kWrite, kShareWrite, false},
        {"read+write, share both", kRead | kWrite, kShareRead | kShareWrite, false},
    };
    for (const Holder& h : holders) {
        SCOPED_TRACE(h.what);
        ScratchDir dir;
        const std::string path = dir.path("held.txt");
        put_file(path, "held");
        HANDLE holder = CreateFileA(path.c_str(), h.access, h.share, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(holder, INVALID_HANDLE_VALUE);
        if (h.reading_allowed) {
            EXPECT_EQ(u0181676(path.c_str()), 4);
            GuardedBuffer out(5);
            EXPECT_EQ(n0675811(path.c_str(), out.data()), 5);
            EXPECT_EQ(out.str(), std::string("held", 5));
        } else {
            EXPECT_EQ(u0181676(path.c_str()), -1);
            GuardedBuffer out(5);
            out.fill(0xAA);
            EXPECT_EQ(n0675811(path.c_str(), out.data()), -1);
            EXPECT_EQ(out.str(), std::string(5, '\xAA'));
        }
        EXPECT_EQ(q0197935("new", path.c_str()), -1);
        CloseHandle(holder);
        // The refused write did not truncate the file either.
        EXPECT_EQ(file_contents(path), "held");
    }
}

// The helpers' own streams, held open, against openers that share everything.
HANDLE open_sharing_everything(const std::string& path, DWORD access) {
    return CreateFileA(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

TEST(FileSharing, WhileReadingOthersMayReadButNotWrite) {
    ScratchDir dir;
    const std::string path = dir.path("read.txt");
    put_file(path, "held");
    std::FILE* stream = velnotra::open_stream_for_reading(path.c_str());
    ASSERT_NE(stream, nullptr);

    HANDLE reader = open_sharing_everything(path, GENERIC_READ);
    EXPECT_NE(reader, INVALID_HANDLE_VALUE);
    if (reader != INVALID_HANDLE_VALUE) CloseHandle(reader);
    EXPECT_EQ(open_sharing_everything(path, GENERIC_WRITE), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));

    EXPECT_EQ(u0181676(path.c_str()), 4);
    EXPECT_EQ(q0197935("new", path.c_str()), -1);
    std::fclose(stream);
    EXPECT_EQ(file_contents(path), "held");
}

TEST(FileSharing, WhileWritingNobodyElseGetsIn) {
    ScratchDir dir;
    const std::string path = dir.path("write.txt");
    std::FILE* stream = velnotra::open_stream_for_writing(path.c_str());
    ASSERT_NE(stream, nullptr);

    for (DWORD access : {static_cast<DWORD>(GENERIC_READ), static_cast<DWORD>(GENERIC_WRITE)}) {
        EXPECT_EQ(open_sharing_everything(path, access), INVALID_HANDLE_VALUE) << access;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    }
    EXPECT_EQ(u0181676(path.c_str()), -1);
    GuardedBuffer out(1);
    out.fill(0xAA);
    EXPECT_EQ(n0675811(path.c_str(), out.data()), -1);
    EXPECT_EQ(out.bytes()[0], 0xAA);
    EXPECT_EQ(q0197935("new", path.c_str()), -1);
    std::fclose(stream);
}

#else

// Linux: a holder open for reading and writing stops none of the helpers,
// and a helper's own stream stops no other opener.
TEST(FileSharing, LinuxAppliesNoSharing) {
    ScratchDir dir;
    const std::string path = dir.path("held.txt");
    put_file(path, "held");
    std::FILE* holder = std::fopen(path.c_str(), "r+b");
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(u0181676(path.c_str()), 4);
    GuardedBuffer out(5);
    EXPECT_EQ(n0675811(path.c_str(), out.data()), 5);
    EXPECT_EQ(q0197935("new", path.c_str()), 4);
    std::fclose(holder);
    EXPECT_EQ(file_contents(path), "new");

    std::FILE* writing = velnotra::open_stream_for_writing(path.c_str());
    ASSERT_NE(writing, nullptr);
    std::FILE* other = std::fopen(path.c_str(), "r+b");
    EXPECT_NE(other, nullptr);
    if (other != nullptr) std::fclose(other);
    std::fclose(writing);
}

#endif

}  // namespace
