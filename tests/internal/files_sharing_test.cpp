// Who may open a file while a helper or another opener holds it.  Windows
// enforces sharing modes; on Linux the helpers keep the same rules with
// advisory locks (flock), shared for reading and exclusive for writing.
// Those bind the helpers' callers and other flock users, not an opener that
// takes no lock.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "files/file_stream.h"
#include "files_opener.h"
#include "files_scratch.h"
#include "guarded_buffer.h"
#include "velnotra.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/file.h>
#endif

namespace {

using velnotra_test::file_contents;
using velnotra_test::GuardedBuffer;
using velnotra_test::HolderMode;
using velnotra_test::OtherOpener;
using velnotra_test::put_file;
using velnotra_test::ScratchDir;

struct HolderCase {
    const char* what;
    HolderMode mode;
    bool reading_allowed;  // the reading helpers succeed beside this holder
    bool writing_allowed;
};

TEST(FileSharing, HelpersBesideAnotherOpener) {
#if defined(_WIN32)
    // The writing helper fails beside every holder: it shares with nobody.
    const DWORD kRead = GENERIC_READ, kWrite = GENERIC_WRITE;
    const DWORD kShareRead = FILE_SHARE_READ, kShareWrite = FILE_SHARE_WRITE;
    const HolderCase holders[] = {
        {"read, share nothing", {kRead, 0}, false, false},
        {"read, share read", {kRead, kShareRead}, true, false},
        {"read, share write", {kRead, kShareWrite}, false, false},
        {"read, share both", {kRead, kShareRead | kShareWrite}, true, false},
        {"write, share nothing", {kWrite, 0}, false, false},
        {"write, share read", {kWrite, kShareRead}, false, false},
        {"write, share write", {kWrite, kShareWrite}, false, false},
        {"write, share both", {kWrite, kShareRead | kShareWrite}, false, false},
        {"read+write, share nothing", {kRead | kWrite, 0}, false, false},
        {"read+write, share read", {kRead | kWrite, kShareRead}, false, false},
        {"read+write, share write", {kRead | kWrite, kShareWrite}, false, false},
        {"read+write, share both", {kRead | kWrite, kShareRead | kShareWrite}, false, false},
    };
#else
    const HolderCase holders[] = {
        {"no lock", {0}, true, true},
        {"shared lock", {LOCK_SH}, true, false},
        {"exclusive lock", {LOCK_EX}, false, false},
    };
#endif
    for (const HolderCase& h : holders) {
        SCOPED_TRACE(h.what);
        ScratchDir dir;
        const std::string path = dir.path("held.txt");
        put_file(path, "held");
        {
            const OtherOpener holder(path, h.mode);
            ASSERT_TRUE(holder.opened());
            GuardedBuffer out(5);
            out.fill(0xAA);
            if (h.reading_allowed) {
                EXPECT_EQ(u0181676(path.c_str()), 4);
                EXPECT_EQ(n0675811(path.c_str(), out.data()), 5);
                EXPECT_EQ(out.str(), std::string("held", 5));
            } else {
                EXPECT_EQ(u0181676(path.c_str()), -1);
                EXPECT_EQ(n0675811(path.c_str(), out.data()), -1);
                EXPECT_EQ(out.str(), std::string(5, '\xAA'));
            }
            EXPECT_EQ(q0197935("new", path.c_str()), h.writing_allowed ? 4 : -1);
        }
        // A refused write did not truncate the file before it was refused.
        EXPECT_EQ(file_contents(path), h.writing_allowed ? "new" : "held");
        // The holder's hold went with it.
        EXPECT_EQ(q0197935("after", path.c_str()), 6);
    }
}

// The helpers' own streams, held open, against openers that would share
// anything.
TEST(FileSharing, WhileReadingOthersMayReadButNotWrite) {
    ScratchDir dir;
    const std::string path = dir.path("read.txt");
    put_file(path, "held");
    std::FILE* stream = velnotra::open_stream_for_reading(path.c_str());
    ASSERT_NE(stream, nullptr);
    EXPECT_TRUE(OtherOpener::asking_to(path, false).opened());
    EXPECT_TRUE(OtherOpener::asking_to(path, true).refused());

    EXPECT_EQ(u0181676(path.c_str()), 4);
    EXPECT_EQ(q0197935("new", path.c_str()), -1);
    std::fclose(stream);
    EXPECT_EQ(file_contents(path), "held");
}

TEST(FileSharing, WhileWritingNobodyElseGetsIn) {
    ScratchDir dir;
    const std::string path = dir.path("write.txt");
    put_file(path, "old");
    std::FILE* stream = velnotra::open_stream_for_writing(path.c_str());
    ASSERT_NE(stream, nullptr);
    EXPECT_TRUE(OtherOpener::asking_to(path, false).refused());
    EXPECT_TRUE(OtherOpener::asking_to(path, true).refused());

    EXPECT_EQ(u0181676(path.c_str()), -1);
    GuardedBuffer out(1);
    out.fill(0xAA);
    EXPECT_EQ(n0675811(path.c_str(), out.data()), -1);
    EXPECT_EQ(out.bytes()[0], 0xAA);
    EXPECT_EQ(q0197935("new", path.c_str()), -1);
    std::fclose(stream);
    // The writing stream cut the file once it held it.
    EXPECT_EQ(file_contents(path), "");
}

#if !defined(_WIN32)
// Only regular files are locked: writers of a device do not exclude each
// other.
TEST(FileSharing, DevicesAreNotLocked) {
    std::FILE* stream = velnotra::open_stream_for_writing("/dev/null");
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(q0197935("abc", "/dev/null"), 4);
    std::fclose(stream);
}
#endif

}  // namespace
