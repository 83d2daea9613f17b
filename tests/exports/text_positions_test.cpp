// Byte positions to character positions and back.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "guarded_buffer.h"
#include "text_bytes.h"
#include "utf8_text.h"
#include "velnotra.h"

namespace {

using velnotra_test::byte_string;
using velnotra_test::GuardedBuffer;
using velnotra_test::hex;

struct PositionCase {
    std::string text;
    std::int32_t position;
    std::int32_t result;
};

const std::string kAccented = byte_string({0x61, 0xC3, 0xA9, 0x62});            // a é b
const std::string kTwoCjk = byte_string({0xE4, 0xBD, 0xA0, 0xE5, 0xA5, 0xBD});  // two CJK
const std::string kShortLead = byte_string({0xE4, 0x61, 0x62, 0x63, 0x64, 0x65});

// Each text ends at the guard page and lies in read-only memory: the byte
// to character conversion must neither write the text nor read past it.
TEST(ByteToCharacterPosition, TableOfCases) {
    const std::int32_t big = INT32_MAX;
    const PositionCase cases[] = {
        {kAccented, 1, 1},
        {kAccented, 2, 2},
        {kAccented, 3, 2},
        {kAccented, 4, 3},
        {kAccented, 5, 4},
        {kAccented, 0, 1},
        {kAccented, -1, 1},
        {kAccented, 6, 4},
        {kAccented, 7, 4},
        {kAccented, 1000, 4},
        {kAccented, big, 4},
        {kAccented, INT32_MIN, 1},
        {kTwoCjk, 1, 1},
        {kTwoCjk, 2, 1},
        {kTwoCjk, 3, 1},
        {kTwoCjk, 4, 2},
        {kTwoCjk, 5, 2},
        {kTwoCjk, 6, 2},
        {kTwoCjk, 7, 3},
        {kTwoCjk, big, 3},
        // A stray continuation byte joins the character before it.
        {byte_string({0x61, 0x80, 0x62}), 1, 1},
        {byte_string({0x61, 0x80, 0x62}), 2, 1},
        {byte_string({0x61, 0x80, 0x62}), 3, 3},
        {byte_string({0x80, 0x80, 0x61}), 1, 1},
        {byte_string({0x80, 0x80, 0x61}), 2, 1},
        {byte_string({0x80, 0x80, 0x61}), 3, 3},
        {byte_string({0x80, 0x80, 0x61}), 4, 4},
        // A character that claims bytes beyond the lead counts, nothing after.
        {kShortLead, 1, 1},
        {kShortLead, 2, 2},
        {kShortLead, 3, 2},
        {kShortLead, 4, 2},
        {kShortLead, 5, 3},
        {kShortLead, 6, 4},
        {kShortLead, 7, 5},
        {kShortLead, 8, 5},
        // A last character claiming bytes past the terminator.
        {byte_string({0x61, 0xE4}), 2, 2},
        {byte_string({0x61, 0xE4}), 3, 3},
        {byte_string({0x61, 0xE4}), 9, 3},
        {"", 1, 1},
        {"", 2, 1},
        {"", big, 1},
    };
    for (const PositionCase& c : cases) {
        GuardedBuffer text = GuardedBuffer::text(c.text);
        text.make_read_only();
        EXPECT_EQ(q0434631(text.data(), c.position), c.result)
            << hex(c.text) << " position " << c.position;
    }
}

// The backward scan over continuation bytes stops at the first byte.
TEST(ByteToCharacterPosition, ReadsNothingBeforeTheText) {
    for (const std::string& bytes : {byte_string({0x80, 0x80, 0x61}), byte_string({0xBF}),
                                     byte_string({0x80, 0x80, 0x80, 0x80})}) {
        GuardedBuffer text = GuardedBuffer::text(bytes, /*guard_front=*/true);
        text.make_read_only();
        for (std::int32_t position = 1; position <= 6; ++position) {
            const std::int32_t result = q0434631(text.data(), position);
            EXPECT_GE(result, 1) << hex(bytes);
        }
    }
}

TEST(ByteToCharacterPosition, LeavesAWritableTextAsItWas) {
    const std::string bytes = kShortLead + kAccented;
    GuardedBuffer text = GuardedBuffer::text(bytes);
    const std::string before = text.str();
    for (std::int32_t position = -1; position <= 14; ++position) {
        q0434631(text.data(), position);
        ASSERT_EQ(text.str(), before) << "position " << position;
    }
}

// Other threads count and convert on the same text meanwhile: a text that
// were changed during a call would show them a shorter text now and then.
TEST(ByteToCharacterPosition, SharedTextStaysWholeForOtherThreads) {
    GuardedBuffer text = GuardedBuffer::text(kTwoCjk + kAccented + kTwoCjk);
    std::vector<std::thread> threads;
    std::vector<int> wrong(4, 0);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&text, &wrong, t] {
            for (int round = 0; round < 2000; ++round) {
                if (p0989916(text.data()) != 7) ++wrong[t];
                if (q0434631(text.data(), 16) != 7) ++wrong[t];
                if (q0434631(text.data(), 13) != 6) ++wrong[t];
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(wrong, std::vector<int>(4, 0));
}

TEST(CharacterToBytePosition, TableOfCases) {
    const PositionCase cases[] = {
        {kAccented, 1, 1},
        {kAccented, 2, 2},
        {kAccented, 3, 4},
        {kAccented, 4, 5},
        // One past the last character is the terminator; one more steps over it.
        {kAccented, 5, 6},
        {kAccented, 0, 1},
        {kAccented, -5, 1},
        {kAccented, INT32_MIN, 1},
        {kTwoCjk, 2, 4},
        {kTwoCjk, 3, 7},
        {"", 1, 1},
        {"", 2, 2},
        // Claims taken whole beyond the text.
        {byte_string({0xFC, 0x61, 0x62}), 2, 7},
        {byte_string({0x61, 0xE4}), 3, 5},
        {byte_string({0xE4, 0x61, 0x62}), 2, 4},
        {byte_string({0xE4, 0x61, 0x62}), 3, 5},
    };
    for (const PositionCase& c : cases) {
        GuardedBuffer text = GuardedBuffer::text(c.text);
        text.make_read_only();
        EXPECT_EQ(z0107202(text.data(), c.position), c.result)
            << hex(c.text) << " position " << c.position;
    }
}

// Steps that start at or beyond the terminator advance one byte each and
// read nothing, as over zero bytes following the text.
TEST(CharacterToBytePosition, StepsPastTheTerminatorAddOneByteEach) {
    const PositionCase cases[] = {
        {kAccented, 6, 7},
        {kAccented, 10, 11},
        {"", 3, 3},
        {"", 100, 100},
        {"abc", 9, 9},
        {byte_string({0xFC, 0x61, 0x62}), 3, 8},
        {byte_string({0xFC, 0x61, 0x62}), 4, 9},
        {byte_string({0x61, 0xE4}), 4, 6},
        {byte_string({0x61, 0xE4}), 6, 8},
        {byte_string({0xC3}), 2, 3},
        {byte_string({0xC3}), 3, 4},
        {byte_string({0xFD, 0xFD}), 2, 7},
        {byte_string({0xFD, 0xFD}), 3, 8},
    };
    for (const PositionCase& c : cases) {
        GuardedBuffer text = GuardedBuffer::text(c.text);
        text.make_read_only();
        EXPECT_EQ(z0107202(text.data(), c.position), c.result)
            << hex(c.text) << " position " << c.position;
    }
}

// The largest positions end far beyond any text: they are counted, not
// walked, and a byte position above INT32_MAX is reported as INT32_MAX.
TEST(CharacterToBytePosition, LargestPositionsSaturate) {
    const std::int32_t big = INT32_MAX;
    const PositionCase cases[] = {
        {"", big, big},
        {"abc", big, big},
        {"abc", big - 10, big - 10},
        {kAccented, big - 2, big - 1},
        {kAccented, big - 1, big},
        {kAccented, big, big},
        {byte_string({0xFC, 0x61, 0x62}), big - 6, big - 1},
        {byte_string({0xFC, 0x61, 0x62}), big - 5, big},
        {byte_string({0xFC, 0x61, 0x62}), big - 4, big},
        {byte_string({0xFC, 0x61, 0x62}), big, big},
    };
    for (const PositionCase& c : cases) {
        GuardedBuffer text = GuardedBuffer::text(c.text);
        text.make_read_only();
        EXPECT_EQ(z0107202(text.data(), c.position), c.result)
            << hex(c.text) << " position " << c.position;
    }
}

// Random well-formed UTF-8 of one- to four-byte characters, with the byte
// offset at which each character begins.
struct Utf8Sample {
    std::string bytes;
    std::vector<std::int32_t> starts;  // 0-based; one entry per character
};

Utf8Sample random_utf8(std::mt19937& random, int characters) {
    std::uniform_int_distribution<std::size_t> width(1, 4);
    Utf8Sample sample;
    for (int i = 0; i < characters; ++i) {
        sample.starts.push_back(static_cast<std::int32_t>(sample.bytes.size()));
        sample.bytes +=
            velnotra_test::encode_utf8(velnotra_test::random_code_point(random, width(random)));
    }
    return sample;
}

TEST(PositionConversions, AreInverseOnWellFormedText) {
    std::mt19937 random(20240611);
    for (int round = 0; round < 300; ++round) {
        const Utf8Sample sample = random_utf8(random, round % 40);
        GuardedBuffer text = GuardedBuffer::text(sample.bytes);
        text.make_read_only();
        const auto n = static_cast<std::int32_t>(sample.starts.size());
        const auto length = static_cast<std::int32_t>(sample.bytes.size());
        ASSERT_EQ(p0989916(text.data()), n) << hex(sample.bytes);
        // Character c begins at its start offset + 1; c = n + 1 is the terminator.
        for (std::int32_t c = 1; c <= n + 1; ++c) {
            const std::int32_t b = z0107202(text.data(), c);
            const std::int32_t expected =
                c <= n ? sample.starts[static_cast<std::size_t>(c - 1)] + 1 : length + 1;
            ASSERT_EQ(b, expected) << hex(sample.bytes) << " character " << c;
            ASSERT_EQ(q0434631(text.data(), b), c) << hex(sample.bytes) << " byte " << b;
        }
        // Every byte maps to its character, which begins at the lead byte.
        std::size_t character = 0;
        for (std::int32_t b = 1; b <= length + 1; ++b) {
            while (character + 1 < sample.starts.size() && sample.starts[character + 1] < b)
                ++character;
            const std::int32_t lead = b == length + 1 ? length + 1 : sample.starts[character] + 1;
            ASSERT_EQ(z0107202(text.data(), q0434631(text.data(), b)), lead)
                << hex(sample.bytes) << " byte " << b;
        }
    }
}

}  // namespace
