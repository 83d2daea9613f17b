// Files too long for the 32-bit results: sparse files, so nothing near their
// length is ever written to disk.
#if !defined(_WIN32) && !defined(_FILE_OFFSET_BITS)
#define _FILE_OFFSET_BITS 64
#endif

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "files_scratch.h"
#include "guarded_buffer.h"
#include "velnotra.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

using velnotra_test::GuardedBuffer;
using velnotra_test::ScratchDir;

// Sets the file's length without writing its bytes.
bool make_sparse_file(const std::string& path, std::int64_t length) {
#if defined(_WIN32)
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD ignored = 0;
    DeviceIoControl(file, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &ignored, nullptr);
    LARGE_INTEGER end;
    end.QuadPart = length;
    const bool done = SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && SetEndOfFile(file);
    CloseHandle(file);
    return done;
#else
    const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (file < 0) return false;
    const bool done = ftruncate(file, static_cast<off_t>(length)) == 0;
    close(file);
    return done;
#endif
}

TEST(FileHelpersLarge, LengthsBeyondTheResultsAreRefused) {
    struct Case {
        std::int64_t length;
        std::int32_t size;  // what u0181676 reports
    };
    const Case cases[] = {
        // Still reportable, but size + 1 is not: the read is refused.
        {INT32_MAX, INT32_MAX},
        {std::int64_t{1} << 31, -1},
        // Cut to 32 bits this would look like a file of 5 bytes.
        {(std::int64_t{1} << 32) + 5, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        ScratchDir dir;
        const std::string path = dir.path("sparse.bin");
        ASSERT_TRUE(make_sparse_file(path, c.length));
        EXPECT_EQ(u0181676(path.c_str()), c.size);
        // Neither read into nor written: a read would fill the buffer with the
        // file's zero bytes, a terminator would land far past its guard page.
        GuardedBuffer out(16);
        out.fill(0xAA);
        EXPECT_EQ(n0675811(path.c_str(), out.data()), -1);
        EXPECT_EQ(out.str(), std::string(16, '\xAA'));
    }
}

}  // namespace
