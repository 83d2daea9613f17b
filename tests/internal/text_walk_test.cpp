// The sequence-length table, the character walk and the character count.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "guarded_buffer.h"
#include "text/utf8.h"
#include "text_bytes.h"
#include "velnotra.h"

namespace {

using velnotra_test::byte_string;
using velnotra_test::GuardedBuffer;
using velnotra_test::hex;

TEST(Utf8SequenceLength, RangesOfLeadBytes) {
    struct Range {
        unsigned first, last, length;
    };
    const Range ranges[] = {{0x00, 0xBF, 1}, {0xC0, 0xDF, 2}, {0xE0, 0xEF, 3}, {0xF0, 0xF7, 4},
                            {0xF8, 0xFB, 5}, {0xFC, 0xFD, 6}, {0xFE, 0xFF, 1}};
    unsigned covered = 0;
    for (const Range& range : ranges) {
        for (unsigned byte = range.first; byte <= range.last; ++byte, ++covered)
            EXPECT_EQ(velnotra::Utf8SequenceLength[byte], range.length) << byte;
    }
    EXPECT_EQ(covered, 256u);
}

// Bytes with no terminator at all, ending at the guard page: the walk must
// stop at its end index without reading the byte there.
TEST(CharacterWalk, NeverReadsAtOrBeyondItsEnd) {
    struct Case {
        std::string bytes;
        std::size_t index, characters;
    };
    const Case cases[] = {
        {"", 0, 0},
        {"abc", 3, 3},
        {byte_string({0x61, 0xE4}), 4, 2},
        {byte_string({0xFC}), 6, 1},
        {byte_string({0xE4, 0x61, 0x62}), 3, 1},
        {byte_string({0x80, 0xFE, 0xFF}), 3, 3},
    };
    for (const Case& c : cases) {
        GuardedBuffer bytes = GuardedBuffer::with_bytes(c.bytes);
        bytes.make_read_only();
        const velnotra::CharacterWalk walk =
            velnotra::walk_characters(bytes.bytes(), 0, c.bytes.size());
        EXPECT_EQ(walk.index, c.index) << hex(c.bytes);
        EXPECT_EQ(walk.characters, c.characters) << hex(c.bytes);
    }
}

TEST(CharacterWalk, StopsAfterTheWantedCharactersOrAtTheEnd) {
    const std::string text = byte_string({0x61, 0xC3, 0xA9, 0x62, 0xE4, 0xBD, 0xA0});
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    struct Case {
        std::size_t from, max, index, characters;
    };
    const Case cases[] = {{0, 0, 0, 0}, {0, 2, 3, 2}, {1, 1, 3, 1}, {1, 10, 7, 3}, {7, 5, 7, 0}};
    for (const Case& c : cases) {
        const velnotra::CharacterWalk walk =
            velnotra::walk_characters(bytes, c.from, text.size(), c.max);
        EXPECT_EQ(walk.index, c.index) << c.from << " " << c.max;
        EXPECT_EQ(walk.characters, c.characters) << c.from << " " << c.max;
    }
}

TEST(BoundedLength, StopsAtTheLimitOrTheTerminator) {
    GuardedBuffer bytes = GuardedBuffer::with_bytes(std::string("abcd"));
    // Without a terminator only the limit keeps the scan inside the buffer.
    EXPECT_EQ(velnotra::bounded_length(bytes.bytes(), 4), 4u);
    EXPECT_EQ(velnotra::bounded_length(bytes.bytes(), 2), 2u);
    EXPECT_EQ(velnotra::bounded_length(bytes.bytes(), 0), 0u);
    GuardedBuffer text = GuardedBuffer::text("abc");
    EXPECT_EQ(velnotra::bounded_length(text.bytes(), SIZE_MAX), 3u);
    EXPECT_EQ(velnotra::text_length(text.bytes()), 3u);
}

TEST(CountCharacters, ByTheTableAlone) {
    struct Case {
        std::string text;
        std::int32_t count;
    };
    const Case cases[] = {
        {"", 0},
        {"abc", 3},
        {byte_string({0x61, 0xC3, 0xA9, 0x62}), 3},
        {byte_string({0xE4, 0xBD, 0xA0, 0xE5, 0xA5, 0xBD}), 2},
        {byte_string({0xF0, 0x9F, 0x98, 0x80, 0x61}), 2},
        // Claimed bytes are not inspected.
        {byte_string({0xE4, 0x61, 0x62}), 1},
        // A last character claiming bytes past the terminator counts once.
        {byte_string({0xE4, 0x61}), 1},
        {byte_string({0x61, 0xE4}), 2},
        {byte_string({0xFC}), 1},
        {byte_string({0x61, 0x62, 0xFD, 0x63}), 3},
        // Stray continuation bytes, 0xFE and 0xFF are characters of one byte.
        {byte_string({0x80, 0x80, 0x78}), 3},
        {byte_string({0xFE, 0xFF}), 2},
        {byte_string({0xFC, 0x31, 0x32, 0x33, 0x34, 0x35, 0x61}), 2},
        {byte_string({0xF8, 0x61, 0x62, 0x63, 0x64}), 1},
    };
    for (const Case& c : cases) {
        // The terminator is the last readable byte, and the text read-only.
        GuardedBuffer text = GuardedBuffer::text(c.text);
        text.make_read_only();
        EXPECT_EQ(p0989916(text.data()), c.count) << hex(c.text);
    }
}

}  // namespace
