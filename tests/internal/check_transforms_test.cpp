// The three integer transforms, checked against a reference on 64-bit
// integers and against values computed independently with exact integers.
// The sanitizer build runs these with signed overflow made fatal: nearly every
// argument's exact result lies outside 32 bits.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "check/integer_transforms.h"
#include "velnotra.h"

namespace {

using velnotra::MCrossWeight;
using velnotra::MDigitModulus;
using velnotra::MSplitModulus;
using velnotra::NCrossWeight;
using velnotra::NDigitDivisor;
using velnotra::NFoldModulus;
using velnotra::NSplitModulus;
using velnotra::RCrossWeight;
using velnotra::RDigitDivisor;
using velnotra::RSplitModulus;

std::uint32_t low32(std::int64_t value) {
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(value));
}

std::int32_t as_int32(std::uint32_t bits) {
    std::int32_t value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Exact 64-bit factors multiplied modulo 2^32.  The factors of r0355695's
// product reach about 2^38, so their exact product would not fit 64 bits;
// the low 32 bits of a product depend only on those of its factors.
std::uint32_t product32(std::int64_t a, std::int64_t b) {
    return static_cast<std::uint32_t>(std::uint64_t{low32(a)} * low32(b));
}

// The two parts of a transform's result, each modulo 2^32: the product of the
// lessened quotient and remainder, and the added terms.  Everything before
// the product is exact in 64 bits (64-bit / and % truncate like the 32-bit
// ones).
struct Parts {
    std::uint32_t product;
    std::uint32_t added;
    std::int32_t result() const { return as_int32(product + added); }
};

Parts r_reference(std::int64_t a) {
    const std::int64_t q = a / RSplitModulus, r = a % RSplitModulus;
    const std::int64_t x = q / RDigitDivisor, y = r / RDigitDivisor;
    const std::int64_t d = std::int64_t{RCrossWeight} * x + y;
    const std::int64_t e = std::int64_t{RCrossWeight} * y + x;
    return {product32(q - d, r - e), low32(d + e)};
}

Parts m_reference(std::int64_t a) {
    const std::int64_t q = a / MSplitModulus, r = a % MSplitModulus;
    const std::int64_t u = q % MDigitModulus, v = r % MDigitModulus;
    return {product32(q - v, r - u), low32(std::int64_t{MCrossWeight} * (u + v))};
}

Parts n_reference(std::int64_t a) {
    const std::int64_t q = a / NSplitModulus, r = a % NSplitModulus;
    const std::int64_t x = (q % NFoldModulus) / NDigitDivisor;
    const std::int64_t y = (r % NFoldModulus) / NDigitDivisor;
    return {product32(q - y, r - x), low32(std::int64_t{NCrossWeight} * (x + y))};
}

struct Transform {
    const char* name;
    std::int32_t (*exported)(std::int32_t);
    Parts (*reference)(std::int64_t);
};

std::int32_t call_r(std::int32_t a) {
    return r0355695(a);
}
std::int32_t call_m(std::int32_t a) {
    return m0985186(a);
}
std::int32_t call_n(std::int32_t a) {
    return n0481908(a);
}

const Transform kTransforms[] = {
    {"r0355695", call_r, r_reference},
    {"m0985186", call_m, m_reference},
    {"n0481908", call_n, n_reference},
};

// Arguments near every boundary of the arithmetic and a spread of others.
std::vector<std::int32_t> test_arguments() {
    std::vector<std::int32_t> arguments;
    for (std::int32_t a = -3000; a <= 3000; ++a) arguments.push_back(a);
    for (std::int32_t i = 0; i < 2000; ++i) {
        arguments.push_back(INT32_MIN + i);
        arguments.push_back(INT32_MAX - i);
    }
    // Around multiples of each modulus, the smallest and the largest.
    for (std::int32_t k : {RSplitModulus, MSplitModulus, NSplitModulus, NFoldModulus}) {
        const std::int32_t top = INT32_MAX / k;
        for (std::int32_t m : {-top, 1 - top, -2, -1, 1, 2, top - 1, top}) {
            for (std::int32_t step : {-1, 0, 1}) arguments.push_back(k * m + step);
        }
    }
    std::mt19937 random(90210);
    std::uniform_int_distribution<std::int32_t> any(INT32_MIN, INT32_MAX);
    for (int i = 0; i < 200000; ++i) arguments.push_back(any(random));
    return arguments;
}

TEST(IntegerTransforms, IndependentlyComputedValues) {
    struct Case {
        std::int32_t a;
        std::int32_t r, m, n;
    };
    // Computed with exact (unbounded) integers and reduced modulo 2^32 only at
    // the end.
    const Case cases[] = {
        {0, 0, 0, 0},
        {1, 0, 1327217884, 0},
        {-1, 0, -1327217886, 0},
        {-7, 0, -700590652, 0},
        {250, 0, 1309743528, -239351324},
        {251, -1013904492, -1658006190, -239351328},
        {-251, -252, 1657977576, 239349320},
        {4093, -452088912, -552741728, 0},
        {46337, 0, 53352048, -183119137},
        {-46337, 0, -59653880, 182575617},
        {65521, 1010806252, 1327217884, 46},
        {-65521, 758117164, -1327217886, 46},
        {123456789, 835962770, 1780731998, 618390562},
        {-123456789, 2075878594, -1726342910, -425339556},
        {INT32_MAX, -203526638, 1719951086, -670845612},
        {INT32_MIN, 1265595020, -903685961, 765321895},
        {INT32_MIN + 1, -1819328206, 423532022, 765256332},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(r0355695(c.a), c.r) << c.a;
        EXPECT_EQ(m0985186(c.a), c.m) << c.a;
        EXPECT_EQ(n0481908(c.a), c.n) << c.a;
        EXPECT_EQ(r_reference(c.a).result(), c.r) << c.a;
        EXPECT_EQ(m_reference(c.a).result(), c.m) << c.a;
        EXPECT_EQ(n_reference(c.a).result(), c.n) << c.a;
    }
}

TEST(IntegerTransforms, ExportsMatchTheReference) {
    const std::vector<std::int32_t> arguments = test_arguments();
    for (const Transform& t : kTransforms) {
        for (std::int32_t a : arguments)
            ASSERT_EQ(t.exported(a), t.reference(a).result()) << t.name << "(" << a << ")";
    }
}

// Negating a negates q, r and every small number: the product keeps its
// value and the added terms change sign, so f(a) + f(-a) is twice the
// product and f(a) - f(-a) twice the added terms, modulo 2^32.
TEST(IntegerTransforms, NegationKeepsTheProductAndNegatesTheAddedTerms) {
    const std::vector<std::int32_t> arguments = test_arguments();
    for (const Transform& t : kTransforms) {
        for (std::int32_t a : arguments) {
            if (a == INT32_MIN) continue;
            const Parts parts = t.reference(a);
            const auto plus = static_cast<std::uint32_t>(t.exported(a));
            const auto minus = static_cast<std::uint32_t>(t.exported(-a));
            ASSERT_EQ(plus + minus, 2u * parts.product) << t.name << "(" << a << ")";
            ASSERT_EQ(plus - minus, 2u * parts.added) << t.name << "(" << a << ")";
        }
    }
}

TEST(RTransform, SmallArgumentsAndTheDigitDivisor) {
    static_assert(RDigitDivisor < RSplitModulus);
    for (std::int32_t a = 1 - RDigitDivisor; a < RDigitDivisor; ++a) ASSERT_EQ(r0355695(a), 0) << a;
    // q = 0 and r = D: x = 0, y = 1, so d = 1 and e = W.
    EXPECT_EQ(r0355695(RDigitDivisor), as_int32(2u * static_cast<std::uint32_t>(RCrossWeight) + 1u -
                                                static_cast<std::uint32_t>(RDigitDivisor)));
    EXPECT_EQ(r0355695(-RDigitDivisor), -RDigitDivisor - 1);
}

// Below the split modulus q = 0 and r = a: the result is v (W - a).
TEST(MTransform, ArgumentsBelowTheSplitModulus) {
    for (std::int32_t a = 1 - MSplitModulus; a < MSplitModulus; ++a) {
        const std::int64_t v = a % MDigitModulus;
        ASSERT_EQ(m0985186(a), as_int32(product32(v, std::int64_t{MCrossWeight} - a))) << a;
        if (v == 0) {
            ASSERT_EQ(m0985186(a), 0) << a;
        }
    }
    // -1 rem K is -1, not K - 1.
    EXPECT_EQ(m0985186(-1), -(1 + MCrossWeight));
}

// Below the split modulus q = 0 and r = a: the result is y (W - a).
TEST(NTransform, ArgumentsBelowTheSplitModulus) {
    for (std::int32_t a = 1 - NSplitModulus; a < NSplitModulus; ++a) {
        const std::int64_t y = (a % NFoldModulus) / NDigitDivisor;
        ASSERT_EQ(n0481908(a), as_int32(product32(y, std::int64_t{NCrossWeight} - a))) << a;
    }
}

}  // namespace
