// Bytes that no scrambler writes outside a sequence: 64..127 (a scrambler
// puts them only into continuation positions) reach an unscrambler only in
// foreign input, and come out unchanged, like the control bytes 1..7.
#include <gtest/gtest.h>

#include <string>

#include "codec/length_header.h"
#include "codec_test_util.h"

namespace {

using codec_test::Codec;

class ForeignBytes : public ::testing::TestWithParam<Codec> {};

// A scrambled text with a valid header for the payload's length.
std::string with_header(const Codec& codec, const std::string& payload) {
    if (codec.count_header()) {
        return std::string(1, static_cast<char>(0x80 | payload.size())) + payload;
    }
    unsigned char header[velnotra::kLengthHeaderSize];
    velnotra::write_length_header(static_cast<std::int32_t>(payload.size()), 17, header);
    return std::string(reinterpret_cast<const char*>(header), sizeof header) + payload;
}

TEST_P(ForeignBytes, BytesOutsideTheScrambledRangesPassUnchanged) {
    std::string payload;
    for (unsigned byte = 0x40; byte < 0x80; ++byte) payload += static_cast<char>(byte);
    payload += "\x01\x07";
    EXPECT_TRUE(codec_test::unscrambles_to(GetParam(), with_header(GetParam(), payload), payload));
}

INSTANTIATE_TEST_SUITE_P(AllProfiles, ForeignBytes, ::testing::ValuesIn(codec_test::kAllCodecs),
                         codec_test::codec_name);

}  // namespace
