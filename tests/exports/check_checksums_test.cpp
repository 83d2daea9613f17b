// Checksums of a text: CRC-16/CCITT-FALSE, the library's 32-bit CRC and the
// check nibble that the start call multiplies by.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "guarded_buffer.h"
#include "velnotra.h"

namespace {

using velnotra_test::GuardedBuffer;

// The bitwise definition of both CRCs, most significant bit first, no
// reflection, no final XOR: the test's own model of what the exports return.
template <typename Register>
Register crc_bitwise(Register polynomial, Register initial, const std::string& bytes) {
    constexpr int kTop = 8 * sizeof(Register) - 1;
    Register reg = initial;
    for (unsigned char byte : bytes) {
        for (int bit = 7; bit >= 0; --bit) {
            const bool differ = ((reg >> kTop) & 1u) != ((byte >> bit) & 1u);
            reg = static_cast<Register>(reg << 1);
            if (differ) reg = static_cast<Register>(reg ^ polynomial);
        }
    }
    return reg;
}

// The library's 32-bit CRC polynomial and CRC-16/CCITT-FALSE.
constexpr std::uint32_t kCrc32Polynomial = 0x1EDC6F41;

std::uint32_t crc32_bitwise(const std::string& bytes) {
    return crc_bitwise<std::uint32_t>(kCrc32Polynomial, 0xFFFFFFFFu, bytes);
}

std::uint16_t crc16_bitwise(const std::string& bytes) {
    return crc_bitwise<std::uint16_t>(0x1021, 0xFFFF, bytes);
}

std::int32_t as_int32(std::uint32_t bits) {
    std::int32_t value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// The stored check value as the start call sees it: 1 times the value.  Run
// on a thread of its own, since the start call reseeds its thread.
std::int32_t stored_check_value() {
    std::int32_t value = -1;
    std::thread([&] { value = o0505139(1); }).join();
    return value;
}

// A read-only text whose terminator is the last readable byte.
GuardedBuffer read_only_text(const std::string& bytes) {
    GuardedBuffer text = GuardedBuffer::text(bytes);
    text.make_read_only();
    return text;
}

struct CheckCase {
    std::string bytes;
    std::uint16_t crc16;
    std::uint32_t crc32;
    std::int32_t nibble;
};

// CRC-16 and nibble values are the published ones; the 32-bit CRC values
// were computed with an independent arbitrary-precision implementation.
const CheckCase kCheckCases[] = {
    {"", 0xFFFF, 0xFFFFFFFF, 15},        {"123456789", 0x29B1, 0xFABBF0EA, 2},
    {"a", 0x9D77, 0x7C0EAB90, 14},       {"abc", 0x514A, 0xD3D19F6D, 9},
    {"\xC3\xA9", 0x7ACB, 0x422F2F99, 3}, {"\x80", 0x7078, 0xB5F497FA, 15},
    {"\xFF", 0xFF00, 0xFFFFFF00, 0},
};

TEST(Checksums, CheckValuesThroughTheExports) {
    for (const CheckCase& c : kCheckCases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        GuardedBuffer text = read_only_text(c.bytes);
        EXPECT_EQ(s0996369(text.data()), c.crc16);
        EXPECT_EQ(i0424204(text.data()), as_int32(c.crc32));
        EXPECT_EQ(x0279087(text.data()), c.nibble);
        EXPECT_EQ(stored_check_value(), c.nibble);
    }
}

TEST(Checksums, BytesAfterTheTerminatorNeverCount) {
    GuardedBuffer text = GuardedBuffer::with_bytes(std::string("ab\0cd\0", 6));
    text.make_read_only();
    EXPECT_EQ(s0996369(text.data()), 0x69F0);
    EXPECT_EQ(i0424204(text.data()), 0x4D9B12DF);
    EXPECT_EQ(x0279087(text.data()), 12);
}

// Run on bit-reversed bytes, with the register bit-reversed and inverted at
// the end, the same polynomial is the reflected CRC-32C, whose published
// check value ties the exported CRC to its polynomial.
TEST(Checksums, Crc32IsTheCastagnoliPolynomialMostSignificantBitFirst) {
    auto reverse = [](std::uint32_t value, int width) {
        std::uint32_t out = 0;
        for (int i = 0; i < width; ++i) out |= ((value >> i) & 1u) << (width - 1 - i);
        return out;
    };
    std::string reflected;
    for (char c : std::string("123456789"))
        reflected.push_back(static_cast<char>(reverse(static_cast<unsigned char>(c), 8)));
    GuardedBuffer text = read_only_text(reflected);
    const auto crc = static_cast<std::uint32_t>(i0424204(text.data()));
    EXPECT_EQ(reverse(crc, 32) ^ 0xFFFFFFFFu, 0xE3069283u);
}

// The register after a text t followed by the four bytes of a word w is
// Z^32(crc(t) ^ w), Z being one step on a zero bit.  Z can be undone because
// the polynomial has its x^0 term, so four bytes can steer any text to any
// check value, -1 among them.
TEST(Checksums, Crc32OfMinusOneIsAnOrdinaryValue) {
    auto undo_zero_step = [](std::uint32_t reg) {
        if ((reg & 1u) == 0) return reg >> 1;
        return ((reg ^ kCrc32Polynomial) >> 1) | 0x80000000u;
    };
    std::uint32_t before_steps = 0xFFFFFFFFu;
    for (int i = 0; i < 32; ++i) before_steps = undo_zero_step(before_steps);

    int forged = 0;
    for (int attempt = 0; attempt < 50 && forged < 5; ++attempt) {
        std::string bytes = "check value -1, attempt " + std::to_string(attempt) + ": ";
        const std::uint32_t word = before_steps ^ crc32_bitwise(bytes);
        bool has_zero = false;
        for (int shift = 24; shift >= 0; shift -= 8) {
            const auto byte = static_cast<unsigned char>(word >> shift);
            has_zero = has_zero || byte == 0;
            bytes.push_back(static_cast<char>(byte));
        }
        if (has_zero) continue;
        GuardedBuffer text = read_only_text(bytes);
        EXPECT_EQ(i0424204(text.data()), -1) << attempt;
        ++forged;
    }
    EXPECT_EQ(forged, 5);
}

TEST(Checksums, CheckNibbleIsFifteenMinusTheLowFourBitsOfTheByteSum) {
    struct Case {
        std::string bytes;
        std::int32_t nibble;
    };
    const Case cases[] = {
        {"cba", 9},                     // the nibble of "abc": order does not count
        {std::string(16, '\x10'), 15},  // sum 256
        {std::string(16, '\x01'), 15},  // sum 16
        {std::string(17, '\x01'), 14},  // sum 17
        {"\xFF\x01", 15},               // 256: bytes count as 0..255, or as signed, alike
        {"\x8F", 0},                    // 143
        {std::string(300, '\xFE'), 7},  // 76200: a sum far beyond one byte
    };
    for (const Case& c : cases) {
        GuardedBuffer text = read_only_text(c.bytes);
        EXPECT_EQ(x0279087(text.data()), c.nibble) << testing::PrintToString(c.bytes);
        EXPECT_EQ(stored_check_value(), c.nibble);
    }
}

TEST(Checksums, EveryCheckNibbleCallReplacesTheStoredValue) {
    GuardedBuffer abc = read_only_text("abc");
    GuardedBuffer empty = read_only_text("");
    int32_t on_other_thread = -1;
    std::thread([&] { on_other_thread = x0279087(abc.data()); }).join();
    EXPECT_EQ(on_other_thread, 9);
    EXPECT_EQ(stored_check_value(), 9);
    EXPECT_EQ(x0279087(empty.data()), 15);
    EXPECT_EQ(stored_check_value(), 15);
}

// The exports on random texts read exactly up to their terminator.
TEST(Checksums, ExportsAgreeWithTheReferenceOnRandomTexts) {
    std::mt19937 random(7);
    std::uniform_int_distribution<int> byte(1, 255);
    for (std::size_t size = 0; size <= 300; ++size) {
        std::string bytes(size, '\0');
        unsigned sum = 0;
        for (char& c : bytes) {
            c = static_cast<char>(byte(random));
            sum += static_cast<unsigned char>(c);
        }
        GuardedBuffer text = read_only_text(bytes);
        ASSERT_EQ(s0996369(text.data()), crc16_bitwise(bytes)) << size;
        ASSERT_EQ(i0424204(text.data()), as_int32(crc32_bitwise(bytes))) << size;
        ASSERT_EQ(x0279087(text.data()), static_cast<std::int32_t>(15 - (sum & 15u))) << size;
    }
}

}  // namespace
