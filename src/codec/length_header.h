// The four-byte, self-keyed length header of the length-header profiles:
// an 18-bit payload count hidden under a six-bit key carried in byte 3.
// Every byte of a written header lies in 0x80..0xBF.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "state/module_state.h"

namespace velnotra {

inline constexpr std::size_t kLengthHeaderSize = 4;
inline constexpr std::int32_t kLengthHeaderMaxCount = 0x3FFFF;

// The mask a key hides the count under: the key rotated right by one bit
// within six bits.
constexpr std::uint8_t length_header_mask(std::uint8_t key) noexcept {
    return static_cast<std::uint8_t>(((key >> 1) | ((key & 1u) << 5)) & 0x3Fu);
}

// Writes the header for count under the given key (3..63) into out[0..3];
// only the low 18 bits of count are stored.  Returns the fourth byte.
// Inline, as one word made in a register and stored whole: the scramblers
// write a header on every call.
inline std::uint8_t write_length_header(std::int32_t count, std::uint8_t key,
                                        unsigned char* out) noexcept {
    const auto bits = static_cast<std::uint32_t>(count);
    const std::uint32_t spread =
        (bits & 0x3Fu) | ((bits << 2) & 0x3F00u) | ((bits << 4) & 0x3F0000u);
    const std::uint32_t masks = length_header_mask(key) * 0x010101u;
    const std::uint32_t word =
        ((spread ^ masks) & 0x3F3F3Fu) | 0x808080u | (std::uint32_t{key} | 0x80u) << 24;
    const unsigned char bytes[kLengthHeaderSize] = {
        static_cast<unsigned char>(word), static_cast<unsigned char>(word >> 8),
        static_cast<unsigned char>(word >> 16), static_cast<unsigned char>(word >> 24)};
    std::memcpy(out, bytes, kLengthHeaderSize);
    return bytes[3];
}

// The key a draw of the thread's generator (0..32767) stands for: 3..63.
constexpr std::uint8_t length_header_key(std::uint32_t draw) noexcept {
    return static_cast<std::uint8_t>(3u + draw % 61u);
}

// Writes the header for count with a key drawn from the calling thread's
// generator (one draw).  Returns the fourth byte, 0x83..0xBF.
inline std::uint8_t write_length_header(std::int32_t count, unsigned char* out) noexcept {
    return write_length_header(count, length_header_key(draw_thread_random()), out);
}

// Reads the count a header carries.  Headers are not rejected: bytes outside
// 0x80..0xBF keep their high bits, so an ill-formed header may read as any
// value up to 0xFFFFF.  Inline: every length-header unscrambler starts here.
inline std::int32_t read_length_header(const unsigned char* header) noexcept {
    const std::uint8_t key = header[3] & 0x7Fu;
    const auto mask = static_cast<std::uint32_t>(length_header_mask(key) | 0x80u);
    // Each term is the whole 8-bit XOR: stray high bits are kept, not masked.
    const std::uint32_t low = header[0] ^ mask;
    const std::uint32_t mid = header[1] ^ mask;
    const std::uint32_t high = header[2] ^ mask;
    return static_cast<std::int32_t>((high << 12) | (mid << 6) | low);
}

}  // namespace velnotra
