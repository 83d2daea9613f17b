// Copying runs of whole characters.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "guarded_buffer.h"
#include "text_bytes.h"
#include "velnotra.h"

namespace {

using velnotra_test::byte_string;
using velnotra_test::GuardedBuffer;
using velnotra_test::hex;

const std::string kAccented = byte_string({0x61, 0xC3, 0xA9, 0x62});
const std::string kTwoCjk = byte_string({0xE4, 0xBD, 0xA0, 0xE5, 0xA5, 0xBD});

struct CopyCase {
    std::string text;
    std::int32_t start, count;
    std::string copied;
};

// A zero-filled buffer exactly one byte longer than the copy, ending at a
// guard page; the text is read-only and ends at a guard page too.
TEST(Substring, CopiesWholeCharacters) {
    const CopyCase cases[] = {
        {"abc", 1, 2, "ab"},
        {"abc", 2, 5, "bc"},
        {"abc", 3, 1, "c"},
        {"abc", 0, 0, "a"},
        {"abc", -1, -1, "a"},
        {"abc", 2, INT32_MAX, "bc"},
        {"abc", INT32_MIN, 1, "a"},
        {"abc", INT32_MIN, INT32_MAX, "abc"},
        {"abc", 3, INT32_MAX, "c"},
        {"abc", 1, INT32_MIN, "a"},
        {kAccented, 2, 1, byte_string({0xC3, 0xA9})},
        {kAccented, 2, 2, byte_string({0xC3, 0xA9, 0x62})},
        {kAccented, 1, 2, byte_string({0x61, 0xC3, 0xA9})},
        {kAccented, 3, 9, "b"},
        {kTwoCjk, 2, 1, byte_string({0xE5, 0xA5, 0xBD})},
        {kTwoCjk, 1, 3, kTwoCjk},
        {byte_string({0xE4, 0x61, 0x62, 0x63, 0x64, 0x65}), 1, 1, byte_string({0xE4, 0x61, 0x62})},
        {byte_string({0xE4, 0x61, 0x62, 0x63, 0x64, 0x65}), 2, 2, "cd"},
        // A last character claiming bytes past the terminator is cut there.
        {byte_string({0x61, 0xE4}), 1, 2, byte_string({0x61, 0xE4})},
        {byte_string({0x61, 0xE4}), 2, 1, byte_string({0xE4})},
        {byte_string({0xFC, 0x61}), 1, 1, byte_string({0xFC, 0x61})},
        {byte_string({0x61, 0xFD}), 2, INT32_MAX, byte_string({0xFD})},
    };
    for (const CopyCase& c : cases) {
        GuardedBuffer text = GuardedBuffer::text(c.text);
        text.make_read_only();
        GuardedBuffer out(c.copied.size() + 1);
        EXPECT_EQ(z0447504(text.data(), c.start, c.count, out.data()), 0);
        EXPECT_EQ(hex(out.str()), hex(c.copied + '\0'))
            << hex(c.text) << " start " << c.start << " count " << c.count;
    }
}

// A start past the last character neither reads nor writes the buffer: it
// is handed a pointer right at a guard page, so any access faults.
TEST(Substring, StartPastTheLastCharacterLeavesTheBufferAlone) {
    struct Case {
        std::string text;
        std::int32_t start, count;
    };
    const Case cases[] = {
        {"abc", 4, 1},
        {"abc", 5, INT32_MAX},
        {"abc", INT32_MAX, 1},
        {kTwoCjk, 3, 1},
        {kTwoCjk, 3, -1},
        {"", 1, 1},
        {"", 0, 0},
        {"", INT32_MIN, INT32_MAX},
        {"", INT32_MAX, INT32_MAX},
        {byte_string({0x61, 0xE4}), 3, 1},
    };
    GuardedBuffer no_access(0);
    for (const Case& c : cases) {
        GuardedBuffer text = GuardedBuffer::text(c.text);
        text.make_read_only();
        EXPECT_EQ(z0447504(text.data(), c.start, c.count, no_access.data()), 0)
            << hex(c.text) << " start " << c.start;
    }
    // And a buffer with an old string keeps it.
    GuardedBuffer out = GuardedBuffer::text("OLD");
    GuardedBuffer text = GuardedBuffer::text("abc");
    EXPECT_EQ(z0447504(text.data(), 4, 1, out.data()), 0);
    EXPECT_EQ(out.str(), std::string("OLD", 4));
}

// The old string is cleared up to its own terminator; the terminator and
// whatever lies after it stay as they were.
TEST(Substring, ClearsTheOldStringOnly) {
    struct Case {
        std::string text;
        std::int32_t start, count;
        std::string before, after;
    };
    const Case cases[] = {
        {"abc", 2, 1, std::string("OLD\0\0\0\0", 7), std::string("b\0\0\0\0\0\0", 7)},
        {"abcdef", 2, 2, std::string("LONGER\0XY", 9), std::string("bc\0\0\0\0\0XY", 9)},
        // The copy may run past a shorter old string into the zeros after it.
        {"abcdef", 1, 5, std::string("OK\0\0\0\0\0", 7), std::string("abcde\0\0", 7)},
        {kTwoCjk, 2, 1, std::string("\0\0\0\0", 4), byte_string({0xE5, 0xA5, 0xBD, 0})},
    };
    for (const Case& c : cases) {
        GuardedBuffer text = GuardedBuffer::text(c.text);
        text.make_read_only();
        GuardedBuffer out = GuardedBuffer::with_bytes(c.before);
        EXPECT_EQ(z0447504(text.data(), c.start, c.count, out.data()), 0);
        EXPECT_EQ(hex(out.str()), hex(c.after)) << c.text << " start " << c.start;
    }
}

// An old string whose terminator is the buffer's last byte: the clearing
// scan must stop there.
TEST(Substring, ReadsTheOldStringOnlyUpToItsTerminator) {
    GuardedBuffer text = GuardedBuffer::text("abcdef");
    GuardedBuffer out = GuardedBuffer::text("LONGER");
    EXPECT_EQ(z0447504(text.data(), 5, 1, out.data()), 0);
    EXPECT_EQ(out.str(), std::string("e\0\0\0\0\0\0", 7));
}

}  // namespace
