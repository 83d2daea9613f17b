// CRCs of byte strings, most significant bit first, unreflected, no final XOR.
//
// Each CRC has two forms: a *_bitwise reference that follows the definition
// one bit at a time, and the form the library calls, which runs the fastest
// kernel of this processor (check/crc_kernels.h: slicing tables, carry-less
// multiply folding).  Every kernel gives the reference's bits; the tests hold
// each one to the reference.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>

namespace velnotra {

// The bitwise rule both CRCs share: for every bit of every byte, from bit 7
// down to bit 0, shift the register left by one and XOR in the polynomial
// when the bit shifted out differs from the data bit.  The register width is
// that of Register; the polynomial's top term is implicit.
template <typename Register>
constexpr Register crc_msb_first_bitwise(Register polynomial, Register initial,
                                         const unsigned char* data, std::size_t size) noexcept {
    static_assert(
        std::numeric_limits<Register>::is_integer && !std::numeric_limits<Register>::is_signed,
        "a CRC register is an unsigned integer");
    constexpr Register top_bit =
        static_cast<Register>(Register{1} << (std::numeric_limits<Register>::digits - 1));
    Register reg = initial;
    for (std::size_t i = 0; i < size; ++i) {
        for (int bit = 7; bit >= 0; --bit) {
            const bool top = (reg & top_bit) != 0;
            const bool in = ((unsigned{data[i]} >> bit) & 1u) != 0;
            reg = static_cast<Register>(reg << 1);
            if (top != in) reg = static_cast<Register>(reg ^ polynomial);
        }
    }
    return reg;
}

// CRC-16/CCITT-FALSE: polynomial 0x1021, initial value 0xFFFF.
inline constexpr std::uint16_t kCrc16CcittPolynomial = 0x1021;
inline constexpr std::uint16_t kCrc16CcittInitial = 0xFFFF;

// CRC-16/CCITT-FALSE computed bit by bit; this is the definition every
// faster form is checked against.
std::uint16_t crc16_ccitt_false_bitwise(const unsigned char* data, std::size_t size) noexcept;

// The CRC-16/CCITT-FALSE the library uses.
std::uint16_t crc16_ccitt_false(const unsigned char* data, std::size_t size) noexcept;
// The same over the bytes of a NUL-terminated text before its terminator,
// measured and checksummed in one pass where the kernel has one.
std::uint16_t crc16_ccitt_false_text(const unsigned char* text) noexcept;

// The library's 32-bit CRC: the rule above on 32 bits, initial value
// 0xFFFFFFFF, no reflection and no final XOR.
//
// Crc32Polynomial is Castagnoli's CRC-32C polynomial 0x1EDC6F41 (the one of
// iSCSI and SCTP), in most-significant-bit-first notation with the x^32 term
// left implicit and the x^0 term present.  It was picked for its Hamming
// distance on short messages, which is what this library checksums: every
// error of up to 7 flipped bits is detected in texts up to 177 bits (22
// bytes), every error of up to 5 bits up to 5243 bits (655 bytes), and since
// the polynomial has the factor x + 1, every error with an odd number of
// flipped bits at any length.  The x^0 term makes every burst of up to 32
// bits detectable.  The register conventions differ from those of the
// standard CRC-32C check (which is reflected, with a final XOR), so the
// values are the library's own, not CRC-32C values.
inline constexpr std::uint32_t Crc32Polynomial = 0x1EDC6F41;
inline constexpr std::uint32_t kCrc32Initial = 0xFFFFFFFF;
static_assert((Crc32Polynomial & 1u) != 0, "the polynomial keeps its x^0 term");

// The 32-bit CRC computed bit by bit: the reference for faster forms.
std::uint32_t crc32_bitwise(const unsigned char* data, std::size_t size) noexcept;

// The 32-bit CRC the library uses.
std::uint32_t crc32(const unsigned char* data, std::size_t size) noexcept;
// The same over a NUL-terminated text, as crc16_ccitt_false_text.
std::uint32_t crc32_text(const unsigned char* text) noexcept;

}  // namespace velnotra
