// The chained seven-bit transform.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "guarded_buffer.h"
#include "text_bytes.h"
#include "velnotra.h"

namespace {

using velnotra_test::GuardedBuffer;

using velnotra_test::hex;

// The library's ChainInitialByte: it stands in for the byte before the first.
constexpr unsigned kChainInitialByte = 0x5A;

// The output byte for previous byte p and current byte c, bit by bit: bit 0
// is bit 1 of p, bit k (1 to 6) is bit k + 1 of p XOR bit k - 1 of c, bit 7
// is 0.
unsigned char chain_bits(unsigned p, unsigned c) {
    unsigned out = (p >> 1) & 1u;
    for (int k = 1; k <= 6; ++k) out |= (((p >> (k + 1)) ^ (c >> (k - 1))) & 1u) << k;
    return static_cast<unsigned char>(out);
}

GuardedBuffer read_only_text(const std::string& bytes) {
    GuardedBuffer text = GuardedBuffer::text(bytes);
    text.make_read_only();
    return text;
}

struct ChainCase {
    std::string text;
    std::string out;       // separate buffers
    std::string in_place;  // out is the text
};

// out[0] mixes with ChainInitialByte (0x5A); the bytes after it depend on the
// text alone.
const ChainCase kChainCases[] = {
    {"a", "\x6F", "\x6F"},
    {"ab", "\x6F\x74", "\x6F\x73"},
    {"abc", "\x6F\x74\x77", "\x6F\x73\x7F"},
    {"hello world", "\x7D\x7E\x6A\x6E\x68\x77\x7E\x65\x53\x61\x7E",
     "\x7D\x74\x62\x69\x6A\x75\x54\x74\x5E\x77\x73"},
    {std::string("\xA8\x2A"), std::string("\x7D\x00", 2), "\x7D\x6A"},
    // Bits 6 and 7 of the last byte drop out: 42 and C2 give the same output.
    {"AB", "\x2F\x24", "\x2F\x13"},
    {"A\xC2", "\x2F\x24", "\x2F\x13"},
};

TEST(ChainTransform, WritesExactlyOneByteForEachTextByte) {
    for (const ChainCase& c : kChainCases) {
        SCOPED_TRACE(hex(c.text));
        GuardedBuffer text = read_only_text(c.text);
        GuardedBuffer out(c.text.size());  // a byte more would fault
        EXPECT_EQ(x0995497(text.data(), out.data()), static_cast<std::int32_t>(c.text.size()));
        EXPECT_EQ(hex(out.str()), hex(c.out));

        // No terminator: the byte after the output keeps what the host put there.
        std::vector<char> wide(c.text.size() + 1, '\xAA');
        x0995497(text.data(), wide.data());
        EXPECT_EQ(static_cast<unsigned char>(wide.back()), 0xAA);
    }
}

TEST(ChainTransform, EmptyTextWritesNothing) {
    GuardedBuffer text = read_only_text("");
    GuardedBuffer out(0);  // any write faults
    EXPECT_EQ(x0995497(text.data(), out.data()), 0);
}

TEST(ChainTransform, InPlaceMixesWithThePreviousOutputByte) {
    for (const ChainCase& c : kChainCases) {
        GuardedBuffer text = GuardedBuffer::text(c.text);  // terminator is the last byte
        EXPECT_EQ(x0995497(text.data(), text.data()), static_cast<std::int32_t>(c.text.size()));
        EXPECT_EQ(hex(text.str()), hex(c.in_place + std::string(1, '\0'))) << hex(c.text);
    }
}

// Every pair of bytes against the bitwise description, and every first byte
// against ChainInitialByte: all outputs lie below 0x80, and the first output
// byte is never zero.
TEST(ChainTransform, EveryByteFollowsTheBitRule) {
    GuardedBuffer text = GuardedBuffer::text("pc");
    for (unsigned p = 1; p < 256; ++p) {
        for (unsigned c = 1; c < 256; ++c) {
            text.bytes()[0] = static_cast<unsigned char>(p);
            text.bytes()[1] = static_cast<unsigned char>(c);
            unsigned char out[2];
            ASSERT_EQ(x0995497(text.data(), reinterpret_cast<char*>(out)), 2);
            ASSERT_EQ(out[1], chain_bits(p, c)) << p << " " << c;
            ASSERT_EQ(out[0], chain_bits(kChainInitialByte, p)) << p;
            ASSERT_LT(out[0] | out[1], 0x80);
            ASSERT_NE(out[0], 0) << p;
        }
    }
}

// Long random texts, in both modes, against the description written out here.
TEST(ChainTransform, LongTextsInBothModes) {
    std::mt19937 random(4242);
    std::uniform_int_distribution<int> byte(1, 255);
    for (std::size_t size : {1u, 2u, 3u, 15u, 16u, 17u, 255u, 4096u, 70000u}) {
        std::string bytes(size, '\0');
        for (char& c : bytes) c = static_cast<char>(byte(random));
        std::string separate(size, '\0'), in_place = bytes;
        unsigned previous = kChainInitialByte;
        unsigned previous_out = kChainInitialByte;
        for (std::size_t i = 0; i < size; ++i) {
            const unsigned c = static_cast<unsigned char>(bytes[i]);
            separate[i] = static_cast<char>(chain_bits(previous, c));
            in_place[i] = static_cast<char>(chain_bits(previous_out, c));
            previous = c;
            previous_out = static_cast<unsigned char>(in_place[i]);
        }

        GuardedBuffer text = read_only_text(bytes);
        GuardedBuffer out(size);
        ASSERT_EQ(x0995497(text.data(), out.data()), static_cast<std::int32_t>(size));
        ASSERT_EQ(out.str(), separate) << size;

        GuardedBuffer writable = GuardedBuffer::text(bytes);
        ASSERT_EQ(x0995497(writable.data(), writable.data()), static_cast<std::int32_t>(size));
        ASSERT_EQ(writable.str(), in_place + std::string(1, '\0')) << size;
    }
}

}  // namespace
