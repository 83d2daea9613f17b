// How each class of byte travels through every profile, valid UTF-8 or not.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "codec_test_util.h"

namespace {

using codec_test::Codec;

class ByteClasses : public ::testing::TestWithParam<Codec> {
  protected:
    const Codec& codec() const { return GetParam(); }
    std::string payload(const std::string& text) const {
        const codec_test::Scrambled scrambled = codec_test::scramble(codec(), text);
        EXPECT_EQ(scrambled.result, 0);
        return scrambled.bytes.substr(codec().header_size());
    }
};

bool in(unsigned char byte, unsigned first, unsigned last) {
    return byte >= first && byte <= last;
}

TEST_P(ByteClasses, EachClassLandsInItsOwnRange) {
    for (unsigned byte = 8; byte <= 127; ++byte) {
        const auto s =
            static_cast<unsigned char>(payload(std::string(1, static_cast<char>(byte)))[0]);
        EXPECT_TRUE(in(s, 8, 63) || in(s, 128, 191)) << byte;
    }
    for (unsigned byte = 0x80; byte <= 0xBF; ++byte) {
        // Every continuation position of the longest sequence.
        const std::string text = "\xFC" + std::string(5, static_cast<char>(byte));
        const std::string scrambled = payload(text);
        for (std::size_t j = 1; j < 6; ++j)
            EXPECT_TRUE(in(static_cast<unsigned char>(scrambled[j]), 64, 127)) << byte << " " << j;
    }
    for (unsigned lead = 0xC0; lead <= 0xFF; ++lead) {
        const std::string text = static_cast<char>(lead) + std::string(5, '\x80');
        const auto s = static_cast<unsigned char>(payload(text)[0]);
        EXPECT_EQ(velnotra::scheme_sequence_length(s), velnotra::scheme_sequence_length(lead))
            << lead;
    }
}

TEST_P(ByteClasses, SubstitutionIsOneToOne) {
    std::string all;
    for (unsigned byte = 8; byte <= 127; ++byte) all += static_cast<char>(byte);
    std::string scrambled = payload(all);
    std::sort(scrambled.begin(), scrambled.end());
    EXPECT_EQ(std::unique(scrambled.begin(), scrambled.end()), scrambled.end());
    EXPECT_TRUE(codec_test::round_trips(codec(), all));
}

TEST_P(ByteClasses, TextsThatComeBackExactly) {
    const std::string cases[] = {
        // Bytes 1 to 7 pass unchanged, both ways.
        "\x01\x02\x03\x04\x05\x06\x07",
        "a\x01z\x07",
        // Overlong and out-of-range lead bytes are leads like any other.
        std::string("\xC0\x80", 2),
        "\xC1\xBF",
        "\xF8\x88\x80\x80\x80",
        "\xFC\x80\x80\x80\x80\x80",
        "\xFE\x80\x81\x82\x83\x84",
        "\xFF\xBF\xBF\xBF\xBF\xBF",
        "x\xFE\x80\x81\x82\x83\x84y",
        // Lead bytes followed by bytes that are not continuation bytes: they
        // are scrambled as continuation bytes and restored.
        "\xC3"
        "A",
        "\xE2"
        "ab",
        "\xF0\x01\x02\x03",
        "\xC3\x7F\xE2\x08\x80",
        "\xFE\x20\x7E\x01\x80\xBF",
    };
    for (const std::string& text : cases) {
        EXPECT_TRUE(codec_test::round_trips(codec(), text)) << testing::PrintToString(text);
    }
    EXPECT_EQ(payload("\x01\x02\x03\x04\x05\x06\x07"), "\x01\x02\x03\x04\x05\x06\x07");
}

TEST_P(ByteClasses, StrayContinuationBytesComeBackAsSubstitutedBytes) {
    struct Case {
        std::string text;
        std::size_t stray;  // position of the stray byte
    };
    const Case cases[] = {{"\x80", 0}, {"\xBF", 0}, {"a\x9Fz", 1}, {"\xC3\xA9\xA9", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        const std::string scrambled = payload(c.text);
        EXPECT_EQ(scrambled[c.stray], c.text[c.stray]) << "the scrambler leaves it unchanged";
        // The unscrambler takes it for a substituted byte: the byte whose
        // scrambled form it is.
        std::string expected = c.text;
        for (unsigned byte = 8; byte <= 127; ++byte) {
            if (payload(std::string(1, static_cast<char>(byte)))[0] == c.text[c.stray])
                expected[c.stray] = static_cast<char>(byte);
        }
        EXPECT_TRUE(in(static_cast<unsigned char>(expected[c.stray]), 8, 127));
        EXPECT_TRUE(codec_test::unscrambles_to(codec(), codec_test::scramble(codec(), c.text).bytes,
                                               expected));
    }
}

// A continuation position flips the top two bits, so exactly one byte value
// scrambles to zero there, and it is a byte 0xC0..0xFF: valid UTF-8 never
// gives a zero byte.  The unscrambler stops at that zero byte.
TEST_P(ByteClasses, OnlyAForeignFollowerCanScrambleToZero) {
    const velnotra::CodecProfile profile = codec().profile();
    for (std::size_t position = 1; position < velnotra::kLongestSequence; ++position) {
        int zeros = 0;
        for (unsigned byte = 0; byte < 256; ++byte) {
            if (velnotra::scramble_continuation_byte(byte, position, profile.keys,
                                                     profile.rotate_left) != 0)
                continue;
            ++zeros;
            EXPECT_GE(byte, 0xC0u) << position;
            if (position != 1) continue;
            const std::string text = std::string("\xC3") + static_cast<char>(byte);
            const codec_test::Scrambled scrambled = codec_test::scramble(codec(), text);
            ASSERT_EQ(scrambled.bytes.back(), '\0');
            if (codec().number == 0) {
                // The in-place unscrambler finds fewer bytes than announced.
                std::string in_place = scrambled.bytes;
                EXPECT_EQ(w0819378(codec_test::kPassphrase, &in_place[0]), -1);
                EXPECT_EQ(in_place, scrambled.bytes);
            } else {
                EXPECT_TRUE(codec_test::unscrambles_to(codec(), scrambled.bytes, "\xC3"));
            }
        }
        EXPECT_EQ(zeros, 1) << position;
    }
}

INSTANTIATE_TEST_SUITE_P(AllProfiles, ByteClasses, ::testing::ValuesIn(codec_test::kAllCodecs),
                         codec_test::codec_name);

}  // namespace
