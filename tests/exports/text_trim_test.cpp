// Trimming blanks.
#include <gtest/gtest.h>

#include <string>

#include "guarded_buffer.h"
#include "text_bytes.h"
#include "velnotra.h"

namespace {

using velnotra_test::byte_string;
using velnotra_test::GuardedBuffer;
using velnotra_test::hex;

// out is exactly the trimmed length + 1 and ends at a guard page.
TEST(Trim, CopiesTheTextWithoutOuterBlanks) {
    struct Case {
        std::string text, trimmed;
    };
    const Case cases[] = {
        {"  a  ", "a"},
        {"\tab c\t ", "ab c"},
        {"abc", "abc"},
        {"a", "a"},
        {" \t a", "a"},
        {"a \t ", "a"},
        {"a \t b", "a \t b"},
        // Only space and tab are blanks.
        {"x\x0B\x0C\r\n", "x\x0B\x0C\r\n"},
        {"\x0B x \n", "\x0B x \n"},
        {byte_string({0x20, 0xC2, 0xA0, 0x78, 0xC2, 0xA0, 0x20}),
         byte_string({0xC2, 0xA0, 0x78, 0xC2, 0xA0})},
        {byte_string({0x09, 0xE4, 0xBD, 0xA0, 0x20}), byte_string({0xE4, 0xBD, 0xA0})},
    };
    for (const Case& c : cases) {
        GuardedBuffer text = GuardedBuffer::text(c.text);
        text.make_read_only();
        GuardedBuffer out(c.trimmed.size() + 1);
        out.fill(0xAA);
        EXPECT_EQ(s0532462(text.data(), out.data()), 0) << hex(c.text);
        EXPECT_EQ(hex(out.str()), hex(c.trimmed + '\0')) << hex(c.text);
    }
}

// Nothing to copy: -1, and out is handed a pointer right at a guard page so
// that any access faults.
TEST(Trim, EmptyOrBlankTextFailsWithoutTouchingOut) {
    GuardedBuffer no_access(0);
    for (const std::string& bytes :
         {std::string(), std::string("  "), std::string(" \t "), std::string("\t")}) {
        GuardedBuffer text = GuardedBuffer::text(bytes);
        text.make_read_only();
        EXPECT_EQ(s0532462(text.data(), no_access.data()), -1) << hex(bytes);
    }
}

TEST(Trim, InPlace) {
    struct Case {
        std::string text, after;
    };
    const Case cases[] = {
        // The trimmed bytes, their terminator, then whatever was left behind.
        {" ab ", std::string("ab\0 \0", 5)},         {"   abc", std::string("abc\0bc\0", 7)},
        {"abc  ", std::string("abc\0 \0", 6)},       {"abc", std::string("abc\0", 4)},
        {"\t\ta b\t", std::string("a b\0b\t\0", 7)},
    };
    for (const Case& c : cases) {
        GuardedBuffer text = GuardedBuffer::text(c.text);
        EXPECT_EQ(s0532462(text.data(), text.data()), 0) << c.text;
        EXPECT_EQ(hex(text.str()), hex(c.after)) << c.text;
    }
    // Blanks only: the text stays as it was.
    GuardedBuffer blanks = GuardedBuffer::text(" \t ");
    EXPECT_EQ(s0532462(blanks.data(), blanks.data()), -1);
    EXPECT_EQ(blanks.str(), std::string(" \t \0", 4));
}

}  // namespace
