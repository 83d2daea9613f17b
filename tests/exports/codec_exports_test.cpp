// The exported scrambler and unscrambler pairs on texts long enough for
// every kernel's vector loops, through the shared library as a host calls
// it.  The suite runs this program at every processor-feature level, so the
// pinned digests hold each level's kernels to the same bytes.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "guarded_buffer.h"
#include "utf8_text.h"
#include "velnotra.h"

namespace {

using velnotra_test::GuardedBuffer;

// Valid UTF-8 of exactly size bytes from the raw output of the generator
// (whose sequence the standard fixes), so every build sees the same texts.
std::string portable_utf8(std::mt19937& random, std::size_t size) {
    static constexpr std::uint32_t first[] = {0x01, 0x80, 0x800, 0x10000};
    static constexpr std::uint32_t span[] = {0x7F, 0x780, 0xF800, 0x100000};
    std::string text;
    while (text.size() < size) {
        const std::size_t room = size - text.size();
        const std::size_t length = 1 + random() % (room < 4 ? room : 4);
        std::uint32_t code_point = first[length - 1] + random() % span[length - 1];
        if (code_point >= 0xD800 && code_point <= 0xDFFF) code_point = 'x';
        text += velnotra_test::encode_utf8(code_point);
    }
    return text;
}

std::uint64_t fnv1a(std::uint64_t hash, const char* bytes, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) {
        hash ^= static_cast<unsigned char>(bytes[i]);
        hash *= 0x100000001B3u;
    }
    return hash;
}

struct ExportedPair {
    const char* name;
    std::int32_t (*scramble)(const char*, char*) VELNOTRA_NOEXCEPT;
    std::int32_t (*unscramble)(const char*, char*) VELNOTRA_NOEXCEPT;
    std::size_t header;    // bytes before the payload
    std::size_t longest;   // the longest text the header carries whole
    std::uint64_t digest;  // of every payload below
};

const ExportedPair kPairs[] = {
    {"profile3", v0943163, n0347722, 1, 127, 0xD272816C3938D8B7u},
    {"profile1", l0516232, k0250851, 1, 127, 0x4BEC1CFC4D4971D5u},
    {"profile4", x0798707, v0850872, 4, 4099, 0x1123000691488781u},
};

// Every length up to 300, then longer ones in uneven steps.
bool next_size(std::size_t& size, std::size_t longest) {
    size += size < 300 ? 1 : 97;
    return size <= longest;
}

class ExportedCodec : public ::testing::TestWithParam<ExportedPair> {};

TEST_P(ExportedCodec, RoundTripsWithinExactBoundsAndPinnedBytes) {
    const ExportedPair& pair = GetParam();
    std::mt19937 random(20241224);
    std::uint64_t digest = 0xCBF29CE484222325u;
    for (std::size_t size = 0; next_size(size, pair.longest);) {
        const std::string text = portable_utf8(random, size);
        const GuardedBuffer plain = GuardedBuffer::text(text);
        // Exactly header + n bytes: a byte written past them faults.
        GuardedBuffer scrambled(pair.header + size);
        ASSERT_EQ(pair.scramble(plain.data(), scrambled.data()), 0) << size;
        // A length header's key is drawn afresh each call; the payload is fixed.
        digest = fnv1a(digest, scrambled.data() + pair.header, size);
        const GuardedBuffer input = GuardedBuffer::text(scrambled.str());
        GuardedBuffer back(size);
        ASSERT_EQ(pair.unscramble(input.data(), back.data()), 0) << size;
        ASSERT_EQ(back.str(), text) << size;
    }
    EXPECT_EQ(digest, pair.digest) << std::hex << "0x" << digest;
}

INSTANTIATE_TEST_SUITE_P(Pairs, ExportedCodec, ::testing::ValuesIn(kPairs),
                         [](const ::testing::TestParamInfo<ExportedPair>& pair) {
                             return std::string(pair.param.name);
                         });

}  // namespace
