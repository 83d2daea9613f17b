// How far z0107202 may read: up to the terminator, but never more than
// 6 x (position - 1) bytes, however long the text would have been.  Each
// buffer below ends at an inaccessible page right after that reach and holds
// no terminator.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "guarded_buffer.h"
#include "velnotra.h"

namespace {

using velnotra_test::GuardedBuffer;

struct ReachCase {
    const char* what;
    std::string unit;  // repeated to fill the reach
    std::int32_t position;
    std::int32_t expected;
};

TEST(CharacterToBytePosition, ReadsNoFurtherThanSixBytesPerStep) {
    const std::string four = "\xF0\x9F\x98\x80";  // U+1F600
    const ReachCase cases[] = {
        {"ASCII, position 2", "a", 2, 2},
        {"ASCII, position 4", "a", 4, 4},
        {"ASCII, position 1000", "a", 1000, 1000},
        {"four-byte characters, position 4", four, 4, 13},
        {"six-byte leads, position 2", "\xFC\x80\x80\x80\x80\x80", 2, 7},
        {"six-byte leads, position 50", "\xFC\x80\x80\x80\x80\x80", 50, 6 * 49 + 1},
    };
    for (const ReachCase& c : cases) {
        SCOPED_TRACE(c.what);
        const auto reach = static_cast<std::size_t>(6 * (c.position - 1));
        std::string bytes;
        while (bytes.size() < reach) bytes += c.unit;
        bytes.resize(reach);
        GuardedBuffer text = GuardedBuffer::with_bytes(bytes);
        EXPECT_EQ(z0107202(text.data(), c.position), c.expected);
    }
}

}  // namespace
