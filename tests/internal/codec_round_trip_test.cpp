// Every profile brings valid UTF-8 back exactly, as far as its header counts.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "codec_test_util.h"

namespace {

using codec_test::Codec;
using codec_test::round_trips;

class RoundTrip : public ::testing::TestWithParam<Codec> {};

TEST_P(RoundTrip, RandomValidTextsOfEveryLengthUpTo127) {
    const Codec& codec = GetParam();
    std::mt19937 rng(20240611u + static_cast<unsigned>(codec.number));
    for (std::size_t size = 1; size <= 127; ++size) {
        for (int sample = 0; sample < 200; ++sample) {
            const std::string text = codec_test::random_utf8(rng, size);
            ASSERT_TRUE(round_trips(codec, text)) << "size " << size << " sample " << sample;
        }
    }
}

TEST_P(RoundTrip, EverySingleCharacter) {
    const Codec& codec = GetParam();
    for (std::uint32_t code_point = 1; code_point <= 0x10FFFF; ++code_point) {
        if (code_point == 0xD800) code_point = 0xE000;
        ASSERT_TRUE(round_trips(codec, codec_test::encode_utf8(code_point)))
            << "U+" << std::hex << code_point;
    }
}

TEST_P(RoundTrip, EqualCharactersScrambleAlikeWhereverTheyStand) {
    const Codec& codec = GetParam();
    const std::string character = "\xE2\x82\xAC";  // U+20AC
    const codec_test::Scrambled one = codec_test::scramble(codec, "x" + character);
    const codec_test::Scrambled three =
        codec_test::scramble(codec, character + "ab" + character + character);
    const std::size_t h = codec.header_size();
    const std::string scrambled_character = one.bytes.substr(h + 1);
    EXPECT_EQ(three.bytes.substr(h, 3), scrambled_character);
    EXPECT_EQ(three.bytes.substr(h + 5, 3), scrambled_character);
    EXPECT_EQ(three.bytes.substr(h + 8, 3), scrambled_character);
    EXPECT_NE(scrambled_character, character);
}

INSTANTIATE_TEST_SUITE_P(AllProfiles, RoundTrip, ::testing::ValuesIn(codec_test::kAllCodecs),
                         codec_test::codec_name);

// The count header carries the length modulo 128: longer texts come back as
// far as the count reaches, the sequence it ends in taken whole.
class CountHeaderLengths : public ::testing::TestWithParam<Codec> {};

TEST_P(CountHeaderLengths, HeaderCarriesTheLengthModulo128) {
    const Codec& codec = GetParam();
    struct Case {
        std::string text;
        unsigned char header;
        std::string comes_back;  // empty: the unscrambler returns -1
    };
    std::mt19937 rng(7);
    const std::string long_ascii(300, 'q');
    // Byte 44 of this one falls inside a three-byte character (bytes 43 to 45).
    const std::string split_at_44 = std::string(43, 'a') + "\xE2\x82\xAC" + std::string(254, 'b');
    const std::string random_300 = codec_test::random_utf8(rng, 300);
    const Case cases[] = {
        {"A", 0x81, "A"},
        {std::string(127, 'z'), 0xFF, std::string(127, 'z')},
        {std::string(128, 'z'), 0x80, ""},
        {codec_test::random_utf8(rng, 128), 0x80, ""},
        {long_ascii, 0xAC, long_ascii.substr(0, 44)},
        {split_at_44, 0xAC, split_at_44.substr(0, 46)},
        {random_300, 0xAC, codec_test::whole_sequences_up_to(random_300, 44)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.size());
        const codec_test::Scrambled scrambled = codec_test::scramble(codec, c.text);
        ASSERT_EQ(scrambled.result, 0);
        EXPECT_EQ(static_cast<unsigned char>(scrambled.bytes[0]), c.header);
        if (c.comes_back.empty()) {
            char out[4] = {'\x55', '\x55', '\x55', '\x55'};
            EXPECT_EQ(codec.unscramble(scrambled.bytes.c_str(), out), -1);
            EXPECT_EQ(std::string(out, 4), "\x55\x55\x55\x55");
        } else {
            EXPECT_TRUE(codec_test::unscrambles_to(codec, scrambled.bytes, c.comes_back));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(CountHeaderProfiles, CountHeaderLengths,
                         ::testing::ValuesIn(codec_test::kCountHeaderCodecs),
                         codec_test::codec_name);

// The length header carries the exact length up to 0x3FFFF, and the length
// modulo 0x40000 beyond.
class LengthHeaderLengths : public ::testing::TestWithParam<Codec> {};

TEST_P(LengthHeaderLengths, ExactUpTo0x3FFFF) {
    const Codec& codec = GetParam();
    std::mt19937 rng(11);
    for (std::size_t size : {1u, 127u, 128u, 300u, 4096u, 0x3FFFFu}) {
        const std::string text = codec_test::random_utf8(rng, size);
        const codec_test::Scrambled scrambled = codec_test::scramble(codec, text);
        ASSERT_EQ(scrambled.result, 0);
        EXPECT_EQ(f0252503(scrambled.bytes.data()), static_cast<std::int32_t>(size));
        EXPECT_TRUE(codec_test::unscrambles_to(codec, scrambled.bytes, text)) << size;
    }
}

TEST_P(LengthHeaderLengths, OnlyTheLow18BitsOfLongerLengthsTravel) {
    const Codec& codec = GetParam();
    std::mt19937 rng(12);
    // 0x40000 bytes carry the count 0; one more byte carries 1, which yields
    // the whole first character.
    const std::string wraps_to_zero = codec_test::random_utf8(rng, 0x40000);
    const std::string wraps_to_one = "\xC3\xA9" + codec_test::random_utf8(rng, 0x40001 - 2);

    const codec_test::Scrambled zero = codec_test::scramble(codec, wraps_to_zero);
    ASSERT_EQ(zero.result, 0);
    EXPECT_EQ(f0252503(zero.bytes.data()), 0);
    char out[4] = {'\x55', '\x55', '\x55', '\x55'};
    EXPECT_EQ(codec.unscramble(zero.bytes.c_str(), out), -1);
    EXPECT_EQ(std::string(out, 4), "\x55\x55\x55\x55");

    const codec_test::Scrambled one = codec_test::scramble(codec, wraps_to_one);
    ASSERT_EQ(one.result, 0);
    EXPECT_EQ(f0252503(one.bytes.data()), 1);
    if (codec.number == 0) {
        // In place only the counted byte reaches the text.
        std::string text = one.bytes;
        ASSERT_EQ(w0819378(codec_test::kPassphrase, &text[0]), 0);
        EXPECT_EQ(text.substr(0, 2), std::string("\xC3\0", 2));
    } else {
        EXPECT_TRUE(codec_test::unscrambles_to(codec, one.bytes, "\xC3\xA9"));
    }
}

INSTANTIATE_TEST_SUITE_P(LengthHeaderProfiles, LengthHeaderLengths,
                         ::testing::ValuesIn(codec_test::kLengthHeaderCodecs),
                         codec_test::codec_name);

}  // namespace
