// Profiles 1, 2 and 3: the one-byte count header, failures and foreign texts.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "codec_test_util.h"
#include "guarded_buffer.h"

namespace {

using codec_test::Codec;
using velnotra_test::GuardedBuffer;

class CountHeader : public ::testing::TestWithParam<Codec> {
  protected:
    const Codec& codec() const { return GetParam(); }
};

TEST_P(CountHeader, EmptyTextFailsAndWritesNothing) {
    GuardedBuffer text = GuardedBuffer::text("");
    text.make_read_only();
    GuardedBuffer out(0);  // any write faults
    EXPECT_EQ(codec().scramble(text.data(), out.data()), -1);
}

TEST_P(CountHeader, HeaderCountingNoBytesFailsAndWritesNothing) {
    // The low seven bits count; bit 7 does not.
    const std::string cases[] = {"", "\x80",
                                 "\x80"
                                 "abc",
                                 "\x80\xC3\xA9"};
    for (const std::string& scrambled : cases) {
        GuardedBuffer in = GuardedBuffer::text(scrambled);
        in.make_read_only();
        GuardedBuffer out(0);
        EXPECT_EQ(codec().unscramble(in.data(), out.data()), -1)
            << testing::PrintToString(scrambled);
    }
}

TEST_P(CountHeader, SingleCharacterText) {
    const codec_test::Scrambled scrambled = codec_test::scramble(codec(), "A");
    ASSERT_EQ(scrambled.bytes.size(), 2u);
    EXPECT_EQ(scrambled.bytes[0], '\x81');
    const auto payload = static_cast<unsigned char>(scrambled.bytes[1]);
    EXPECT_TRUE((payload >= 8 && payload < 64) || (payload >= 128 && payload < 192)) << +payload;
    EXPECT_TRUE(codec_test::unscrambles_to(codec(), scrambled.bytes, "A"));
}

TEST_P(CountHeader, Bit7OfTheHeaderIsIgnored) {
    const codec_test::Scrambled scrambled = codec_test::scramble(codec(), "h\xC3\xA9!");
    std::string without_bit7 = scrambled.bytes;
    without_bit7[0] = '\x04';
    EXPECT_TRUE(codec_test::unscrambles_to(codec(), without_bit7, "h\xC3\xA9!"));
}

TEST_P(CountHeader, ScramblingIsTheSameEveryTime) {
    const std::string text =
        "Stra\xC3\x9F"
        "e \xF0\x9F\x99\x82 Stra\xC3\x9F"
        "e";
    EXPECT_EQ(codec_test::scramble(codec(), text).bytes, codec_test::scramble(codec(), text).bytes);
}

INSTANTIATE_TEST_SUITE_P(CountHeaderProfiles, CountHeader,
                         ::testing::ValuesIn(codec_test::kCountHeaderCodecs),
                         codec_test::codec_name);

// Nothing in a scrambled text names its profile: another profile reads it as
// its own and yields other bytes of the same length and structure.
TEST(CountHeaderCrossReads, OtherProfilesYieldOtherBytesOfTheSameShape) {
    const std::string text =
        "Gr\xC3\xBC\xC3\x9F"
        "e aus \xE4\xB8\x96\xE7\x95\x8C \xF0\x9F\x99\x82!";
    const Codec* pairs[][2] = {{&codec_test::kProfile1, &codec_test::kProfile3},
                               {&codec_test::kProfile1, &codec_test::kProfile2},
                               {&codec_test::kProfile2, &codec_test::kProfile1},
                               {&codec_test::kProfile3, &codec_test::kProfile1},
                               {&codec_test::kProfile2, &codec_test::kProfile3}};
    for (const auto& pair : pairs) {
        SCOPED_TRACE(std::string(pair[0]->name) + " read by " + pair[1]->name);
        const codec_test::Scrambled scrambled = codec_test::scramble(*pair[0], text);
        GuardedBuffer in = GuardedBuffer::text(scrambled.bytes);
        in.make_read_only();
        GuardedBuffer out(text.size());
        ASSERT_EQ(pair[1]->unscramble(in.data(), out.data()), 0);
        EXPECT_NE(out.str(), text);
        EXPECT_TRUE(codec_test::lead_bytes_keep_their_class(text, out.str()));
    }
}

TEST(CountHeaderCrossReads, ProfilesScrambleDifferently) {
    const std::string text = "plain text \xC3\xA9\xE2\x82\xAC";
    const std::string p1 = codec_test::scramble(codec_test::kProfile1, text).bytes;
    const std::string p2 = codec_test::scramble(codec_test::kProfile2, text).bytes;
    const std::string p3 = codec_test::scramble(codec_test::kProfile3, text).bytes;
    EXPECT_NE(p1, p2);
    EXPECT_NE(p1, p3);
    EXPECT_NE(p2, p3);
}

// A length-header text read by a count-header unscrambler: its first header
// byte becomes the count.  On a fresh thread the first key is 44 (mask 22),
// so a 22-byte text gets the first header byte 0x80: the count is 0.
TEST(CountHeaderCrossReads, LengthHeaderTextReadAsCountHeaderText) {
    std::thread([] {
        const std::string text(22, 'k');
        const codec_test::Scrambled zero = codec_test::scramble(codec_test::kProfile4, text);
        ASSERT_EQ(zero.bytes[0], '\x80');
        GuardedBuffer out(0);
        EXPECT_EQ(n0347722(zero.bytes.c_str(), out.data()), -1);

        // The next key is 48 (mask 24): the first header byte counts 22 ^ 24.
        const codec_test::Scrambled other = codec_test::scramble(codec_test::kProfile4, text);
        ASSERT_EQ(static_cast<unsigned char>(other.bytes[0]), 0x80u | (22u ^ 24u));
        for (const Codec& codec : codec_test::kCountHeaderCodecs) {
            GuardedBuffer in = GuardedBuffer::text(other.bytes);
            GuardedBuffer counted(22u ^ 24u);
            EXPECT_EQ(codec.unscramble(in.data(), counted.data()), 0) << codec.name;
            EXPECT_NE(counted.str(), text.substr(0, 22u ^ 24u));
        }
    }).join();
}

}  // namespace
