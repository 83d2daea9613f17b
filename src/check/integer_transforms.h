// Three fixed transforms of a signed 32-bit integer.  Each splits its
// argument a by a modulus K of its own into q = a / K and r = a rem K, takes
// two small numbers from q and r, and returns the product of q and r, each
// lessened by a term built from the small numbers, plus a weighted term.
//
// Arithmetic: division truncates toward zero and a remainder has the sign of
// its dividend (C++'s / and %; every divisor is a positive constant above 1,
// so even INT32_MIN / K is in range).  Sums and products wrap modulo 2^32:
// they are formed on uint32_t and read back by int32_from_bits, never as
// signed overflow.
#pragma once

#include <cstdint>

#include "base/wrapping_int32.h"

namespace velnotra {

// Split moduli are primes, so that the splits do not line up with the powers
// of two and ten that round arguments are made of, and they differ between
// the transforms, so that no two split an argument at the same point.
//
// Cross weights are large odd constants taken from the golden ratio (the
// multipliers of Fibonacci hashing, rounded to odd): odd, so multiplying by
// one is one-to-one modulo 2^32 and loses nothing of the small numbers; near
// a golden fraction of the 32-bit range, so that consecutive small numbers
// land far apart over the whole range.  Results of almost every argument
// therefore wrap, which is why the arithmetic is defined modulo 2^32.

// r0355695: q and r are lessened by d = W x + y and e = W y + x, where x and
// y are q and r in units of RDigitDivisor.
//
// 46337 is the largest prime not above sqrt(2^31): q and r of any argument
// span the same range, about +-46340.
inline constexpr std::int32_t RSplitModulus = 46337;
// 251, the largest prime below 2^8; far below RSplitModulus, so x and y reach
// +-184 and 251 is the smallest argument with a non-zero result.
inline constexpr std::int32_t RDigitDivisor = 251;
// 2^32 / phi^2 = 1640531526.5, rounded to odd.
inline constexpr std::int32_t RCrossWeight = 0x61C88647;

// m0985186: q is lessened by v = r rem MDigitModulus, r by u = q rem
// MDigitModulus, and MCrossWeight (u + v) is added.
//
// 65521, the largest prime below 2^16: r holds about the low 16 bits of the
// argument and q the other 15, a split unlike r0355695's.
inline constexpr std::int32_t MSplitModulus = 65521;
// 97, the largest prime below 100: u and v reach +-96.
inline constexpr std::int32_t MDigitModulus = 97;
// 2^31 / phi = 1327217884.75, rounded to odd.
inline constexpr std::int32_t MCrossWeight = 0x4F1BBCDD;

// n0481908: q and r are folded modulo NFoldModulus and divided by
// NDigitDivisor into x and y; q is lessened by y, r by x, and
// NCrossWeight (x + y) is added.
//
// 32749, the largest prime below 2^15: q reaches +-65574.
inline constexpr std::int32_t NSplitModulus = 32749;
// 4093, the largest prime below 2^12: well below both q's and r's range, so
// the fold changes both.
inline constexpr std::int32_t NFoldModulus = 4093;
// 61, the largest prime below 2^6: x and y reach +-67.
inline constexpr std::int32_t NDigitDivisor = 61;
// 2^32 / phi^3 = 1013904242.99, rounded to odd.
inline constexpr std::int32_t NCrossWeight = 0x3C6EF373;

static_assert(RDigitDivisor > 1 && RDigitDivisor < RSplitModulus);
static_assert(MDigitModulus > 1 && MDigitModulus < MSplitModulus);
static_assert(NDigitDivisor > 1 && NDigitDivisor < NFoldModulus && NFoldModulus < NSplitModulus);
static_assert(RCrossWeight % 2 == 1 && MCrossWeight % 2 == 1 && NCrossWeight % 2 == 1);

namespace transform_detail {

struct Split {
    std::int32_t q;
    std::int32_t r;
};

constexpr Split split(std::int32_t a, std::int32_t modulus) noexcept {
    return {a / modulus, a % modulus};
}

// (q - q_term) * (r - r_term) + added, modulo 2^32.  uint32_t does not
// promote to int where int has 32 bits, so these products wrap as unsigned.
constexpr std::int32_t lessened_product(std::int32_t q, std::uint32_t q_term, std::int32_t r,
                                        std::uint32_t r_term, std::uint32_t added) noexcept {
    const std::uint32_t product = (int32_bits(q) - q_term) * (int32_bits(r) - r_term);
    return int32_from_bits(product + added);
}

}  // namespace transform_detail

// r0355695: (q - d) (r - e) + d + e.
constexpr std::int32_t r_transform(std::int32_t a) noexcept {
    const transform_detail::Split s = transform_detail::split(a, RSplitModulus);
    const std::uint32_t x = int32_bits(s.q / RDigitDivisor);
    const std::uint32_t y = int32_bits(s.r / RDigitDivisor);
    const std::uint32_t weight = int32_bits(RCrossWeight);
    const std::uint32_t d = weight * x + y;
    const std::uint32_t e = weight * y + x;
    return transform_detail::lessened_product(s.q, d, s.r, e, d + e);
}

// m0985186: (q - v) (r - u) + MCrossWeight (u + v).
constexpr std::int32_t m_transform(std::int32_t a) noexcept {
    const transform_detail::Split s = transform_detail::split(a, MSplitModulus);
    const std::uint32_t u = int32_bits(s.q % MDigitModulus);
    const std::uint32_t v = int32_bits(s.r % MDigitModulus);
    return transform_detail::lessened_product(s.q, v, s.r, u, int32_bits(MCrossWeight) * (u + v));
}

// n0481908: (q - y) (r - x) + NCrossWeight (x + y).
constexpr std::int32_t n_transform(std::int32_t a) noexcept {
    const transform_detail::Split s = transform_detail::split(a, NSplitModulus);
    const std::uint32_t x = int32_bits((s.q % NFoldModulus) / NDigitDivisor);
    const std::uint32_t y = int32_bits((s.r % NFoldModulus) / NDigitDivisor);
    return transform_detail::lessened_product(s.q, y, s.r, x, int32_bits(NCrossWeight) * (x + y));
}

// The rules that follow from the definitions with these constants.
static_assert(r_transform(0) == 0 && m_transform(0) == 0 && n_transform(0) == 0);
static_assert(r_transform(RDigitDivisor - 1) == 0 && r_transform(1 - RDigitDivisor) == 0,
              "below both RDigitDivisor and RSplitModulus every small number is 0");
static_assert(r_transform(RDigitDivisor) ==
              int32_from_bits(2u * int32_bits(RCrossWeight) + 1u - int32_bits(RDigitDivisor)));
static_assert(r_transform(-RDigitDivisor) == -RDigitDivisor - 1);
static_assert(m_transform(-1) == -(1 + MCrossWeight), "-1 rem K is -1, not K - 1");
static_assert(m_transform(MDigitModulus) == 0 && m_transform(-MDigitModulus) == 0);
static_assert(n_transform(NDigitDivisor) ==
              int32_from_bits(int32_bits(NCrossWeight) - int32_bits(NDigitDivisor)));

}  // namespace velnotra
