// Signed 32-bit arithmetic that wraps modulo 2^32.  Signed overflow is
// undefined, so wrapped sums and products are formed on the unsigned bits and
// only the result is read back as a signed value.
#pragma once

#include <cstdint>

namespace velnotra {

// The two's-complement bits of a signed value (a conversion the language
// defines as reduction modulo 2^32).
constexpr std::uint32_t int32_bits(std::int32_t value) noexcept {
    return static_cast<std::uint32_t>(value);
}

// The signed value whose two's-complement bits these are.  Spelled out
// because converting an out-of-range unsigned value to a signed type is
// implementation-defined before C++20; every step here stays in range.
constexpr std::int32_t int32_from_bits(std::uint32_t bits) noexcept {
    if (bits <= 0x7FFFFFFFu) return static_cast<std::int32_t>(bits);
    return static_cast<std::int32_t>(bits - 0x80000000u) - 0x7FFFFFFF - 1;
}

static_assert(int32_from_bits(0xFFFFFFFFu) == -1);
static_assert(int32_from_bits(0x80000000u) == INT32_MIN);
static_assert(int32_from_bits(int32_bits(INT32_MIN)) == INT32_MIN);
static_assert(int32_from_bits(0x7FFFFFFFu) == INT32_MAX);

}  // namespace velnotra
