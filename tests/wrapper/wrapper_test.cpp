// The codecs, text utilities, checksums and transforms of velnotra.hpp:
// results sized and read as the contract says, the guards and their opt-ins.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "velnotra.hpp"
#include "wrapper_test_util.h"

namespace {

using velnotra::allow;
using velnotra::bytes;
using wrapper_test::bytes_of;
using wrapper_test::chars_of;
using wrapper_test::expect_refused;

std::string repeat(std::string_view piece, std::size_t times) {
    std::string out;
    for (std::size_t i = 0; i < times; ++i) out += piece;
    return out;
}

unsigned byte_value(std::byte b) {
    return std::to_integer<unsigned>(b);
}

std::size_t header_size(int profile) {
    return profile == 4 ? 4 : 1;
}

TEST(Version, StringSpellsTheNumbers) {
    EXPECT_EQ(velnotra::version, std::to_string(VELNOTRA_VERSION_MAJOR) + "." +
                                     std::to_string(VELNOTRA_VERSION_MINOR) + "." +
                                     std::to_string(VELNOTRA_VERSION_PATCH));
}

// --- scramble and unscramble

struct RoundTrip {
    int profile;
    std::string name;
    std::string text;
};

void PrintTo(const RoundTrip& c, std::ostream* out) {
    *out << "profile " << c.profile << ", " << c.name;
}

class ScrambleRoundTrip : public testing::TestWithParam<RoundTrip> {};

TEST_P(ScrambleRoundTrip, ComesBackWithTheHeaderCountingItsBytes) {
    const RoundTrip& c = GetParam();
    velnotra::start(1);
    const bytes scrambled = velnotra::scramble(c.text, c.profile);
    ASSERT_EQ(scrambled.size(), header_size(c.profile) + c.text.size());
    if (c.profile == 4) {
        EXPECT_EQ(velnotra::read_length_header(scrambled), static_cast<int>(c.text.size()));
    } else {
        EXPECT_EQ(byte_value(scrambled[0]), 0x80u | c.text.size());
    }
    EXPECT_EQ(velnotra::unscramble(scrambled, c.profile), c.text);
}

std::vector<RoundTrip> round_trips() {
    const std::pair<std::string, std::string> short_texts[] = {
        {"one_byte", "A"},
        {"accent", "h\xc3\xa9llo"},
        {"three_byte", "\xe6\x97\xa5\xe6\x9c\xac"},
        {"four_byte", "\xf0\x9f\x98\x80 emoji"},
        {"controls", "ctrl \x01\x07 bytes"},
        {"ascii_127", repeat("a", 127)},
        {"mixed_127", repeat("\xc3\xa9", 63) + "a"},
    };
    std::vector<RoundTrip> cases;
    for (const int profile : {1, 3, 4}) {
        for (const auto& [name, text] : short_texts) cases.push_back({profile, name, text});
    }
    cases.push_back({4, "mixed_300", repeat("\xc3\xa9t\xc3\xa9 ", 50)});
    cases.push_back({4, "longest", repeat("z", 0x3FFFF)});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Profiles, ScrambleRoundTrip, testing::ValuesIn(round_trips()),
                         [](const testing::TestParamInfo<RoundTrip>& param_info) {
                             return "profile" + std::to_string(param_info.param.profile) + "_" +
                                    param_info.param.name;
                         });

struct Refusal {
    std::string name;
    int profile;
    std::string text;
    std::string fragment;
};

TEST(ScrambleGuards, RefusesTextsThatWouldNotComeBackAsGiven) {
    const std::vector<Refusal> cases = {
        {"empty", 3, "", "the text is empty"},
        {"zero byte", 4, std::string("a\0b", 3), "zero byte at offset 1"},
        {"profile 0 has no scrambler", 0, "a", "no scrambler for profile 0"},
        {"profile 2 has no scrambler", 2, "a", "no scrambler for profile 2"},
        {"no such profile", 5, "a", "no profile 5"},
        {"negative profile", -1, "a", "no profile -1"},
        {"count header overflows", 3, repeat("a", 128), "carries at most 127"},
        {"profile 1 too", 1, repeat("a", 200), "carries at most 127"},
        {"length header overflows", 4, repeat("a", 0x40000), "at most 262143"},
        {"stray continuation bytes", 4,
         "\x80\x80"
         "abc",
         "offset 0 (0x80)"},
        {"sequence cut by the end", 1, "ab\xc3", "offset 2 (0xc3)"},
        {"six-byte lead cut by the end", 3,
         "x\xfe"
         "abc",
         "offset 1 (0xfe)"},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.name);
        expect_refused([&] { velnotra::scramble(c.text, c.profile); }, c.fragment);
    }
}

TEST(ScrambleGuards, TruncationKeepsTheWholeCharactersThatFit) {
    const std::string text = repeat("\xc3\xa9", 64);  // 128 bytes
    const bytes scrambled = velnotra::scramble(text, 3, allow::truncation);
    ASSERT_EQ(scrambled.size(), 1u + 126u);
    EXPECT_EQ(velnotra::unscramble(scrambled, 3), repeat("\xc3\xa9", 63));

    const bytes long_one =
        velnotra::scramble(repeat("a", 0x3FFFF) + "\xc3\xa9", 4, allow::truncation);
    ASSERT_EQ(long_one.size(), 4u + 0x3FFFFu);
    EXPECT_EQ(velnotra::unscramble(long_one, 4), repeat("a", 0x3FFFF));
}

TEST(ScrambleGuards, LossyScramblesTextThatDoesNotComeBack) {
    const std::string text =
        "\x80\x80"
        "abc";
    const bytes scrambled = velnotra::scramble(text, 4, allow::lossy);
    ASSERT_EQ(scrambled.size(), 4u + text.size());
    const std::string back = velnotra::unscramble(scrambled, 4);
    EXPECT_EQ(back.size(), text.size());
    EXPECT_NE(back, text);
    EXPECT_EQ(back.substr(2), "abc");

    // Both opt-ins at once: cut to 127 bytes, then scrambled as it stands.
    const bytes both = velnotra::scramble(repeat("\x80", 130), 1, allow::truncation | allow::lossy);
    EXPECT_EQ(both.size(), 1u + 127u);
}

struct BadScrambled {
    std::string name;
    int profile;
    std::string data;
    std::string fragment;
};

TEST(UnscrambleGuards, RefusesTextsThatWouldGiveBackLessThanAnnounced) {
    const std::string hello = chars_of(velnotra::scramble("hello", 3));
    const std::vector<BadScrambled> cases = {
        {"empty", 3, "", "shorter than its 1-byte header"},
        {"inside the length header", 4, "\xb6\xbb\xbb", "shorter than its 4-byte header"},
        {"zero byte in the length header", 4, std::string("\xb6\0\xbb\xb7x", 5),
         "zero byte in its header"},
        {"count 0", 3,
         "\x80"
         "abc",
         "counts no bytes"},
        {"count 128 reads as 0", 1, "\x80", "multiple of 128"},
        {"ill-formed length header", 4,
         "\xff\xff\xff\x83"
         "abc",
         "more than a length header carries"},
        {"payload cut short", 3, hello.substr(0, 4), "header counts 5 payload bytes and 3 follow"},
        {"last character cut", 3,
         "\x81\xe4"
         "a",
         "ends inside the last character"},
        {"zero byte in the payload", 2,
         std::string("\x82"
                     "a\0",
                     3),
         "zero byte in its payload at offset 1"},
        {"bytes after the payload", 3, hello + "xyz", "3 bytes follow the 5 payload bytes"},
        {"profile 0 takes a passphrase", 0, hello, "unscramble_with_passphrase"},
        {"no such profile", 7, hello, "no profile 7"},
    };
    for (const BadScrambled& c : cases) {
        SCOPED_TRACE(c.name);
        expect_refused([&] { velnotra::unscramble(c.data, c.profile); }, c.fragment);
    }
}

TEST(UnscrambleGuards, TruncationIgnoresTheBytesAfterTheCountedPayload) {
    bytes data = velnotra::scramble("h\xc3\xa9llo", 1);
    for (const char c : std::string("tail")) data.push_back(static_cast<std::byte>(c));
    EXPECT_EQ(velnotra::unscramble(data, 1, allow::truncation), "h\xc3\xa9llo");
}

TEST(Unscramble, ACountEndingInsideASequenceTakesTheSequenceWhole) {
    // Header 0x81 counts one byte, but the lead byte announces two.
    bytes data = velnotra::scramble("\xc3\xa9", 3);
    data[0] = std::byte{0x81};
    EXPECT_EQ(velnotra::unscramble(data, 3), "\xc3\xa9");
}

TEST(Unscramble, AnotherProfileGivesOtherBytesOfTheSameLength) {
    const std::string text =
        "Gr\xc3\xbc\xc3\x9f"
        "e";
    const bytes scrambled = velnotra::scramble(text, 1);
    for (const int profile : {2, 3}) {
        SCOPED_TRACE(profile);
        const std::string other = velnotra::unscramble(scrambled, profile);
        EXPECT_EQ(other.size(), text.size());
        EXPECT_NE(other, text);
    }
}

// --- profile 0: made by another scrambler of the scheme under "secret" and
// under the empty passphrase.

const std::string kUnderSecret =
    "\xb6\xbb\xbb\xb7\x3d\x30\xd9\x7e\xd9\x70\xb2\xb6\x12\x27\xb2\x0f\xb3";
const std::string kPlainUnderSecret =
    "Gr\xc3\xbc\xc3\x9f"
    "e, Welt";
const std::string kUnderEmpty = "\xba\xbb\xbb\xb7\x12";

TEST(Passphrase, UnscramblesUnderItsPassphraseOnly) {
    EXPECT_EQ(velnotra::unscramble_with_passphrase(kUnderSecret, "secret"), kPlainUnderSecret);
    EXPECT_EQ(velnotra::unscramble_with_passphrase(bytes_of(kUnderSecret), "secret"),
              kPlainUnderSecret);
    const std::string wrong = velnotra::unscramble_with_passphrase(kUnderSecret, "terces");
    EXPECT_EQ(wrong.size(), kPlainUnderSecret.size());
    EXPECT_NE(wrong, kPlainUnderSecret);
}

TEST(Passphrase, TheEmptyPassphraseNeedsItsOptIn) {
    expect_refused([] { velnotra::unscramble_with_passphrase(kUnderEmpty, ""); },
                   "allow::empty_passphrase");
    EXPECT_EQ(velnotra::unscramble_with_passphrase(kUnderEmpty, "", allow::empty_passphrase), "x");
}

TEST(Passphrase, GuardsAsTheOtherProfiles) {
    expect_refused(
        [] { velnotra::unscramble_with_passphrase(kUnderSecret, std::string("se\0", 3)); },
        "passphrase holds a zero byte at offset 2");
    expect_refused(
        [] { velnotra::unscramble_with_passphrase(kUnderSecret.substr(0, 10), "secret"); },
        "shorter than its header announces");
    expect_refused([] { velnotra::unscramble_with_passphrase(kUnderSecret + "!", "secret"); },
                   "1 bytes follow");
    EXPECT_EQ(velnotra::unscramble_with_passphrase(kUnderSecret + "!", "secret", allow::truncation),
              kPlainUnderSecret);
}

// --- length header

TEST(LengthHeader, CarriesEveryCountItHolds) {
    for (const std::int32_t count : {0, 1, 300, 0x3FFFF}) {
        SCOPED_TRACE(count);
        const auto header = velnotra::write_length_header(count);
        for (const std::byte b : header) {
            EXPECT_GE(byte_value(b), 0x80u);
            EXPECT_LE(byte_value(b), 0xBFu);
        }
        const std::string_view view(reinterpret_cast<const char*>(header.data()), header.size());
        EXPECT_EQ(velnotra::read_length_header(view), count);
    }
}

TEST(LengthHeader, CountsOutsideItsRangeNeedTruncation) {
    const std::pair<std::int32_t, std::int32_t> cases[] = {
        {0x40000, 0}, {-1, 0x3FFFF}, {0x40001, 1}};
    for (const auto& [count, carried] : cases) {
        SCOPED_TRACE(count);
        expect_refused([count = count] { velnotra::write_length_header(count); },
                       "allow::truncation");
        const auto header = velnotra::write_length_header(count, allow::truncation);
        EXPECT_EQ(velnotra::read_length_header(bytes(header.begin(), header.end())), carried);
    }
}

TEST(LengthHeader, ReadingTakesFourBytes) {
    expect_refused([] { velnotra::read_length_header("\xba\x92\x96"); }, "4 bytes, not 3");
    EXPECT_GT(velnotra::read_length_header("\xff\xff\xff\x83"), 0x3FFFF);
    EXPECT_EQ(velnotra::read_length_header("\xba\x92\x96\xac"
                                           "payload"),
              300);
}

// --- text utilities

TEST(Text, CountsAndConvertsPositions) {
    const std::string text = "h\xc3\xa9llo";
    EXPECT_EQ(velnotra::count_characters(text), 5);
    EXPECT_EQ(velnotra::count_characters(""), 0);
    EXPECT_EQ(velnotra::byte_to_char_position(text, 3), 2);
    EXPECT_EQ(velnotra::byte_to_char_position(text, 0), 1);
    EXPECT_EQ(velnotra::byte_to_char_position(text, 100), 6);
    EXPECT_EQ(velnotra::char_to_byte_position(text, 3), 4);
    EXPECT_EQ(velnotra::char_to_byte_position(text, 6), 7);
    EXPECT_EQ(velnotra::char_to_byte_position(text, INT_MIN), 1);
}

TEST(Text, SubstringCopiesWholeCharacters) {
    struct Case {
        std::string text;
        std::int32_t start, count;
        std::string expected;
    };
    const Case cases[] = {
        {"abc", 1, 2, "ab"},
        {"abc", 2, 5, "bc"},
        {"abc", 0, 0, "a"},
        {"abc", 4, 1, ""},
        {"abc", 2, INT32_MAX, "bc"},
        {"abc", INT32_MIN, 1, "a"},
        {"a\xc3\xa9"
         "b",
         2, 1, "\xc3\xa9"},
        {"\xe4\xbd\xa0\xe5\xa5\xbd", 2, 1, "\xe5\xa5\xbd"},
        {"a\xe4", 1, 2, "a\xe4"},
        {"", 1, 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + " " + std::to_string(c.start) + " " + std::to_string(c.count));
        EXPECT_EQ(velnotra::substring(c.text, c.start, c.count), c.expected);
    }
}

TEST(Text, TrimRemovesSpacesAndTabsOnly) {
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {"  a  ", "a"},
        {"\tab c\t ", "ab c"},
        {"x\v\f\r\n", "x\v\f\r\n"},
        {" \xc2\xa0x\xc2\xa0 ", "\xc2\xa0x\xc2\xa0"},
        {"abc", "abc"},
        {"", std::nullopt},
        {"  ", std::nullopt},
        {" \t ", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(velnotra::trim(text), expected);
    }
}

TEST(Text, OccurrencesDoNotOverlap) {
    EXPECT_EQ(velnotra::count_occurrences("aa", "aaaaa"), 2);
    EXPECT_EQ(velnotra::count_occurrences("ab", "xabyabzab"), 3);
    EXPECT_EQ(velnotra::count_occurrences("\xa9",
                                          "a\xc3\xa9"
                                          "b\xc3\xa9"),
              2);
    EXPECT_EQ(velnotra::count_occurrences("abc", "ab"), 0);
    EXPECT_EQ(velnotra::count_occurrences("a", ""), 0);
    expect_refused([] { velnotra::count_occurrences("", "abc"); }, "pattern is empty");
}

TEST(Text, AZeroByteInAnyTextIsRefused) {
    const std::string text("ab\0c", 4);
    const std::vector<std::function<void()>> calls = {
        [&] { velnotra::count_characters(text); },
        [&] { velnotra::byte_to_char_position(text, 1); },
        [&] { velnotra::char_to_byte_position(text, 1); },
        [&] { velnotra::substring(text, 1, 1); },
        [&] { velnotra::trim(text); },
        [&] { velnotra::count_occurrences("a", text); },
        [&] { velnotra::crc16(text); },
        [&] { velnotra::crc32(text); },
        [&] { velnotra::check_nibble(text); },
        [&] { velnotra::chain7(text); },
    };
    for (std::size_t i = 0; i < calls.size(); ++i) {
        SCOPED_TRACE(i);
        expect_refused(calls[i], "zero byte at offset 2");
    }
    expect_refused([&] { velnotra::count_occurrences(text, "abc"); },
                   "pattern holds a zero byte at offset 2");
}

TEST(Text, HighBit) {
    const std::uint8_t cases[][3] = {// c, set, clear
                                     {0x41, 0xC1, 0x41},
                                     {0xC1, 0xC1, 0x41},
                                     {0x00, 0x80, 0x00},
                                     {0xFF, 0xFF, 0x7F}};
    for (const auto& c : cases) {
        EXPECT_EQ(velnotra::set_high_bit(c[0]), c[1]);
        EXPECT_EQ(velnotra::clear_high_bit(c[0]), c[2]);
    }
}

// --- checksums, start call, transforms

TEST(Checks, Checksums) {
    EXPECT_EQ(velnotra::crc16("123456789"), 0x29B1);
    EXPECT_EQ(velnotra::crc16(""), 0xFFFF);
    EXPECT_EQ(velnotra::crc16("\xc3\xa9"), 0x7ACB);
    EXPECT_EQ(velnotra::crc32(""), 0xFFFFFFFFu);
    EXPECT_EQ(velnotra::crc32("123456789"), static_cast<std::uint32_t>(i0424204("123456789")));
    EXPECT_EQ(velnotra::check_nibble("123456789"), 2);
}

TEST(Checks, TheStartCallMultipliesTheStoredNibble) {
    EXPECT_EQ(velnotra::check_nibble("abc"), 9);
    EXPECT_EQ(velnotra::start(3), 27);
    EXPECT_EQ(velnotra::start(0xFF), 247);
    EXPECT_EQ(velnotra::start(0), 0);
}

TEST(Checks, TransformsAreTheExports) {
    for (const std::int32_t value : {0, 1, -1, 123456789, INT32_MIN, INT32_MAX}) {
        SCOPED_TRACE(value);
        EXPECT_EQ(velnotra::transform_r(value), r0355695(value));
        EXPECT_EQ(velnotra::transform_m(value), m0985186(value));
        EXPECT_EQ(velnotra::transform_n(value), n0481908(value));
    }
    EXPECT_EQ(velnotra::transform_r(0), 0);
    EXPECT_EQ(velnotra::transform_m(0), 0);
    EXPECT_EQ(velnotra::transform_n(0), 0);
}

TEST(Checks, ChainGivesOneSevenBitBytePerTextByte) {
    EXPECT_TRUE(velnotra::chain7("").empty());
    const bytes hello = velnotra::chain7("hello world");
    const unsigned expected[] = {0x7E, 0x6A, 0x6E, 0x68, 0x77, 0x7E, 0x65, 0x53, 0x61, 0x7E};
    ASSERT_EQ(hello.size(), 11u);
    for (std::size_t i = 0; i < 10; ++i) EXPECT_EQ(byte_value(hello[i + 1]), expected[i]) << i;
    const bytes with_zero = velnotra::chain7("\xa8\x2a");
    ASSERT_EQ(with_zero.size(), 2u);
    EXPECT_EQ(byte_value(with_zero[1]), 0u);
}

}  // namespace
