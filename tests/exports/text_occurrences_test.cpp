// Counting non-overlapping occurrences.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "guarded_buffer.h"
#include "text_bytes.h"
#include "velnotra.h"

namespace {

using velnotra_test::byte_string;
using velnotra_test::GuardedBuffer;
using velnotra_test::hex;

// Both strings are read-only and end at guard pages.
TEST(Occurrences, CountsNonOverlappingMatchesFromTheLeft) {
    struct Case {
        std::string pattern, text;
        std::int32_t count;
    };
    const Case cases[] = {
        {"aa", "aaaa", 2},
        {"aa", "aaaaa", 2},
        {"aba", "ababa", 1},
        {"aba", "abababa", 2},
        {"ab", "xabyabzab", 3},
        {"ab", "ab", 1},
        {"abc", "abc", 1},
        {"x", "abc", 0},
        {"abc", "ab", 0},
        {"a", "", 0},
        {"aab", "aaab", 1},
        {"b", "abbb", 3},
        // Bytes match wherever they stand, inside characters too.
        {byte_string({0xA9}), byte_string({0x61, 0xC3, 0xA9, 0x62, 0xC3, 0xA9}), 2},
        {byte_string({0xC3, 0xA9}), byte_string({0x61, 0xC3, 0xA9, 0x62, 0xC3, 0xA9}), 2},
        // A match that would run into the terminator is no match.
        {"bc", "abcb", 1},
    };
    for (const Case& c : cases) {
        GuardedBuffer pattern = GuardedBuffer::text(c.pattern);
        GuardedBuffer text = GuardedBuffer::text(c.text);
        pattern.make_read_only();
        text.make_read_only();
        EXPECT_EQ(v1270983(pattern.data(), text.data()), c.count)
            << hex(c.pattern) << " in " << hex(c.text);
    }
}

TEST(Occurrences, EmptyPatternCountsNothing) {
    GuardedBuffer pattern = GuardedBuffer::text("");
    for (const std::string& bytes : {std::string(), std::string("abc")}) {
        GuardedBuffer text = GuardedBuffer::text(bytes);
        EXPECT_EQ(v1270983(pattern.data(), text.data()), 0) << bytes;
    }
}

// The string sought comes first.
TEST(Occurrences, PatternComesFirst) {
    EXPECT_EQ(v1270983("a", "aaa"), 3);
    EXPECT_EQ(v1270983("aaa", "a"), 0);
}

}  // namespace
