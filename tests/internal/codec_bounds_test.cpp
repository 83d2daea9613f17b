// What the scramblers and unscramblers read and write at the edges: every
// input ends at its terminator and every output at its last allowed byte,
// each followed by a no-access page.
#include <gtest/gtest.h>

#include <string>

#include "codec/length_header.h"
#include "codec_test_util.h"
#include "guarded_buffer.h"

namespace {

using codec_test::Codec;
using velnotra_test::GuardedBuffer;

// Profiles that unscramble into a separate buffer.
const Codec kOutputCodecs[] = {codec_test::kProfile1, codec_test::kProfile2, codec_test::kProfile3,
                               codec_test::kProfile4};

class Bounds : public ::testing::TestWithParam<Codec> {
  protected:
    const Codec& codec() const { return GetParam(); }

    // The scrambled payload of plain under a header that counts count bytes
    // (for the length header: any count its 20 bits can carry).
    std::string with_count(const std::string& plain, std::uint32_t count) const {
        const std::string payload =
            plain.empty()
                ? ""
                : codec_test::scramble(codec(), plain).bytes.substr(codec().header_size());
        if (codec().count_header()) return static_cast<char>(0x80 | count) + payload;
        unsigned char header[4];
        velnotra::write_length_header(static_cast<std::int32_t>(count), 45, header);
        if (count > 0x3FFFF) {
            // Only an ill-formed header says more: 0xFF 0xFF 0xFF 0x83.
            header[0] = header[1] = header[2] = 0xFF;
            header[3] = 0x83;
        }
        return std::string(reinterpret_cast<const char*>(header), 4) + payload;
    }

    // Unscrambles into a buffer of exactly expected.size() bytes.
    void expect_unscrambles(const std::string& scrambled, const std::string& expected) const {
        GuardedBuffer in = GuardedBuffer::text(scrambled);
        in.make_read_only();
        GuardedBuffer out(expected.size());
        EXPECT_EQ(codec().unscramble(in.data(), out.data()), 0);
        EXPECT_EQ(out.str(), expected);
    }

    std::uint32_t far_beyond() const { return codec().count_header() ? 127 : 0x100000; }
};

TEST_P(Bounds, CountFarBeyondThePayloadStopsAtTheTerminator) {
    const std::string cases[] = {"abc", "\xC3\xA9", "x\xF0\x9F\x99\x82", std::string(100, 'm')};
    for (const std::string& plain : cases) {
        SCOPED_TRACE(plain);
        expect_unscrambles(with_count(plain, far_beyond()), plain);
        expect_unscrambles(with_count(plain, static_cast<std::uint32_t>(plain.size() + 1)), plain);
    }
    // A header and nothing after it.
    expect_unscrambles(with_count("", 5), "");
}

TEST_P(Bounds, SequenceCutByTheTerminator) {
    struct Case {
        std::string plain;
        std::uint32_t count;
    };
    const Case cases[] = {
        {"a\xE2\x82", 3},     {"a\xE2\x82", 2}, {"a\xE2", 2},
        {"a\xFC\x80\x80", 2}, {"\xF0", 1},      {"\xFF\x80\x80\x80\x80", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.plain) + " count " + std::to_string(c.count));
        expect_unscrambles(with_count(c.plain, c.count), c.plain);
        expect_unscrambles(with_count(c.plain, far_beyond()), c.plain);
    }
}

// A sequence the count reaches into is taken whole: at most count + 5 bytes.
TEST_P(Bounds, SequenceSpanningTheCountIsTakenWhole) {
    struct Case {
        std::string plain;
        std::uint32_t count;
        std::string expected;
    };
    const Case cases[] = {
        {"\xE2\x82\xAC", 1, "\xE2\x82\xAC"},
        {"\xE2\x82\xAC"
         "b",
         2, "\xE2\x82\xAC"},
        {"\xFC\x80\x80\x80\x80\x80zz", 1, "\xFC\x80\x80\x80\x80\x80"},
        {"abc\xFE\x80\x80\x80\x80\x80", 4, "abc\xFE\x80\x80\x80\x80\x80"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.plain));
        expect_unscrambles(with_count(c.plain, c.count), c.expected);
    }
}

// Scramblers read up to the terminator and write the header and one byte per
// text byte, also when the terminator cuts a sequence; the unscramblers bring
// such texts back whole.
TEST_P(Bounds, ScramblersStopAtTheTerminator) {
    const std::string cases[] = {"ab\xE2\x82", "\xF0", "\xC3", "\xFF\x80\x80",
                                 "z\xFC\x80\x80\x80\x80"};
    for (const std::string& plain : cases) {
        SCOPED_TRACE(testing::PrintToString(plain));
        GuardedBuffer text = GuardedBuffer::text(plain);
        text.make_read_only();
        GuardedBuffer out(codec().header_size() + plain.size());
        ASSERT_EQ(codec().scramble(text.data(), out.data()), 0);
        expect_unscrambles(out.str(), plain);
    }
}

INSTANTIATE_TEST_SUITE_P(OutputProfiles, Bounds, ::testing::ValuesIn(kOutputCodecs),
                         codec_test::codec_name);

// The passphrase scrambler, internal only, keeps the same bounds.
TEST(PassphraseBounds, ScramblerStopsAtTheTerminator) {
    for (const std::string plain : {"ab\xE2\x82", "\xF0", "y\xFE\x80\x80"}) {
        GuardedBuffer passphrase = GuardedBuffer::text(codec_test::kPassphrase);
        passphrase.make_read_only();
        GuardedBuffer text = GuardedBuffer::text(plain);
        text.make_read_only();
        GuardedBuffer out(4 + plain.size());
        ASSERT_EQ(velnotra::scramble_with_passphrase(codec_test::u8(passphrase.data()),
                                                     codec_test::u8(text.data()),
                                                     codec_test::u8(out.data())),
                  0);
        GuardedBuffer in_place = GuardedBuffer::text(out.str());
        ASSERT_EQ(w0819378(passphrase.data(), in_place.data()), 0);
        EXPECT_EQ(in_place.str().substr(0, plain.size() + 1), plain + '\0');
    }
}

}  // namespace
