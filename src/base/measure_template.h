// The terminator search in vector blocks, for one vector width, to be
// inlined into a kernel that runs under that width's target.  Include it once
// per width, after defining
//
//     VELNOTRA_MEASURE_BITS    128, 256 or 512
//     VELNOTRA_MEASURE_TARGET  the target attribute of the including kernel
//                              (base/platform.h), which must hold the width's
//                              instructions: SSE2, AVX2, or AVX-512 BW
//
// Include it at file scope.  It defines, in an unnamed namespace inside
// namespace velnotra,
//
//     std::size_t measure_blocks_<bits>(const unsigned char* text, std::size_t limit)
//         the smaller of limit and the number of bytes before the terminator;
//     template <unsigned blocks>
//     std::size_t measure_in_page_<bits>(const unsigned char* text)
//         the same with limit blocks * W + 1 (W the width in bytes), for a
//         text whose first blocks * W + 1 bytes lie in one page;
//
// and undefines both macros.  Each file gets copies of its own, compiled for
// its own target: a shared inline function would let the linker keep one
// target's code for all of them.
//
// measure_blocks_<bits> reads blocks of W bytes at W-aligned addresses, as C
// libraries' own strlen does: an aligned block never straddles a page, and a
// block is read only while no terminator has turned up before it, so no page
// beyond the terminator's is ever touched.  Bytes of the first block before
// the text and bytes after the terminator are read but decide nothing; no
// block starts at or beyond text + limit.  measure_in_page_<bits> reads
// unaligned blocks inside the page it is given.  Both read outside the
// text's own object, so neither they nor the helpers that load are
// instrumented (VELNOTRA_READS_AROUND_TEXT): a sanitizer does not inline an
// instrumented function into one that is not.
#include <cstddef>
#include <cstdint>

#include <immintrin.h>

#include "base/platform.h"

#if !defined(VELNOTRA_MEASURE_BITS) || !defined(VELNOTRA_MEASURE_TARGET)
#error "define VELNOTRA_MEASURE_BITS before including this header, and VELNOTRA_MEASURE_TARGET"
#endif

#define VELNOTRA_MEASURE_JOIN2(name, bits) name##_##bits
#define VELNOTRA_MEASURE_JOIN(name, bits) VELNOTRA_MEASURE_JOIN2(name, bits)
#define VELNOTRA_MEASURE_NAME(name) VELNOTRA_MEASURE_JOIN(name, VELNOTRA_MEASURE_BITS)

namespace velnotra {
namespace {

#if VELNOTRA_MEASURE_BITS == 128

// Zeros: one bit for each zero byte of a block.
using VELNOTRA_MEASURE_NAME(Zeros) = unsigned;

VELNOTRA_MEASURE_TARGET inline unsigned VELNOTRA_MEASURE_NAME(zeros_of)(__m128i bytes) noexcept {
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_setzero_si128())));
}
VELNOTRA_MEASURE_TARGET VELNOTRA_READS_AROUND_TEXT inline unsigned VELNOTRA_MEASURE_NAME(zeros_at)(
    const unsigned char* at) noexcept {
    return VELNOTRA_MEASURE_NAME(zeros_of)(_mm_load_si128(reinterpret_cast<const __m128i*>(at)));
}
VELNOTRA_MEASURE_TARGET VELNOTRA_READS_AROUND_TEXT inline unsigned VELNOTRA_MEASURE_NAME(
    zeros_unaligned_at)(const unsigned char* at) noexcept {
    return VELNOTRA_MEASURE_NAME(zeros_of)(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)));
}

#elif VELNOTRA_MEASURE_BITS == 256

using VELNOTRA_MEASURE_NAME(Zeros) = unsigned;

VELNOTRA_MEASURE_TARGET inline unsigned VELNOTRA_MEASURE_NAME(zeros_of)(__m256i bytes) noexcept {
    return static_cast<unsigned>(
        _mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes, _mm256_setzero_si256())));
}
VELNOTRA_MEASURE_TARGET VELNOTRA_READS_AROUND_TEXT inline unsigned VELNOTRA_MEASURE_NAME(zeros_at)(
    const unsigned char* at) noexcept {
    return VELNOTRA_MEASURE_NAME(zeros_of)(_mm256_load_si256(reinterpret_cast<const __m256i*>(at)));
}
VELNOTRA_MEASURE_TARGET VELNOTRA_READS_AROUND_TEXT inline unsigned VELNOTRA_MEASURE_NAME(
    zeros_unaligned_at)(const unsigned char* at) noexcept {
    return VELNOTRA_MEASURE_NAME(zeros_of)(
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at)));
}

#elif VELNOTRA_MEASURE_BITS == 512 && defined(__x86_64__)

using VELNOTRA_MEASURE_NAME(Zeros) = std::uint64_t;

VELNOTRA_MEASURE_TARGET inline std::uint64_t VELNOTRA_MEASURE_NAME(zeros_of)(
    __m512i bytes) noexcept {
    return _cvtmask64_u64(_mm512_testn_epi8_mask(bytes, bytes));
}
VELNOTRA_MEASURE_TARGET VELNOTRA_READS_AROUND_TEXT inline std::uint64_t VELNOTRA_MEASURE_NAME(
    zeros_at)(const unsigned char* at) noexcept {
    return VELNOTRA_MEASURE_NAME(zeros_of)(_mm512_load_si512(at));
}
// The zero-masked load with every byte selected: the unmasked one starts
// from a vector that GCC 12 reports as possibly uninitialised.
VELNOTRA_MEASURE_TARGET VELNOTRA_READS_AROUND_TEXT inline std::uint64_t VELNOTRA_MEASURE_NAME(
    zeros_unaligned_at)(const unsigned char* at) noexcept {
    return VELNOTRA_MEASURE_NAME(zeros_of)(_mm512_maskz_loadu_epi8(~__mmask64{0}, at));
}

#elif VELNOTRA_MEASURE_BITS == 512

// In 32-bit code a 64-bit mask would go through memory in two halves: a
// block is tested whole in a mask register, and the zero's position is
// found in the block's two halves once it has one.
struct VELNOTRA_MEASURE_NAME(Zeros) {
    __mmask64 any;
    __m512i bytes;
};

VELNOTRA_MEASURE_TARGET inline VELNOTRA_MEASURE_NAME(Zeros)
    VELNOTRA_MEASURE_NAME(zeros_of)(__m512i bytes) noexcept {
    return {_mm512_testn_epi8_mask(bytes, bytes), bytes};
}
VELNOTRA_MEASURE_TARGET VELNOTRA_READS_AROUND_TEXT inline VELNOTRA_MEASURE_NAME(Zeros)
    VELNOTRA_MEASURE_NAME(zeros_at)(const unsigned char* at) noexcept {
    return VELNOTRA_MEASURE_NAME(zeros_of)(_mm512_load_si512(at));
}
VELNOTRA_MEASURE_TARGET VELNOTRA_READS_AROUND_TEXT inline VELNOTRA_MEASURE_NAME(Zeros)
    VELNOTRA_MEASURE_NAME(zeros_unaligned_at)(const unsigned char* at) noexcept {
    return VELNOTRA_MEASURE_NAME(zeros_of)(_mm512_maskz_loadu_epi8(~__mmask64{0}, at));
}
VELNOTRA_MEASURE_TARGET inline bool VELNOTRA_MEASURE_NAME(any_zero)(VELNOTRA_MEASURE_NAME(Zeros)
                                                                        zeros) noexcept {
    return !_kortestz_mask64_u8(zeros.any, zeros.any);
}
VELNOTRA_MEASURE_TARGET inline std::size_t VELNOTRA_MEASURE_NAME(first_zero)(
    VELNOTRA_MEASURE_NAME(Zeros) zeros) noexcept {
    const __m256i zero = _mm256_setzero_si256();
    const auto low = static_cast<unsigned>(_mm256_movemask_epi8(
        _mm256_cmpeq_epi8(_mm512_maskz_extracti64x4_epi64(0xFF, zeros.bytes, 0), zero)));
    if (low != 0) return static_cast<std::size_t>(__builtin_ctz(low));
    const auto high = static_cast<unsigned>(_mm256_movemask_epi8(
        _mm256_cmpeq_epi8(_mm512_maskz_extracti64x4_epi64(0xFF, zeros.bytes, 1), zero)));
    return 32 + static_cast<std::size_t>(__builtin_ctz(high));
}
// The first block from byte `skip` on: the bytes before it are not loaded
// and count as non-zero.  Its positions count from the block's start.
VELNOTRA_MEASURE_TARGET VELNOTRA_READS_AROUND_TEXT inline VELNOTRA_MEASURE_NAME(Zeros)
    VELNOTRA_MEASURE_NAME(zeros_from)(const unsigned char* block, unsigned skip) noexcept {
    const __m512i offsets = _mm512_set_epi64(
        0x3F3E3D3C3B3A3938, 0x3736353433323130, 0x2F2E2D2C2B2A2928, 0x2726252423222120,
        0x1F1E1D1C1B1A1918, 0x1716151413121110, 0x0F0E0D0C0B0A0908, 0x0706050403020100);
    const __mmask64 in_text =
        _mm512_cmpge_epu8_mask(offsets, _mm512_set1_epi8(static_cast<char>(skip)));
    return VELNOTRA_MEASURE_NAME(zeros_of)(
        _mm512_mask_loadu_epi8(_mm512_set1_epi8(-1), in_text, block));
}
constexpr bool VELNOTRA_MEASURE_NAME(kFirstCountsFromBlock) = true;

#else
#error "VELNOTRA_MEASURE_BITS must be 128, 256 or 512"
#endif

#if VELNOTRA_MEASURE_BITS != 512 || defined(__x86_64__)

inline bool VELNOTRA_MEASURE_NAME(any_zero)(VELNOTRA_MEASURE_NAME(Zeros) zeros) noexcept {
    return zeros != 0;
}
inline std::size_t VELNOTRA_MEASURE_NAME(first_zero)(VELNOTRA_MEASURE_NAME(Zeros) zeros) noexcept {
    // A 64-bit count in 32-bit code would be a library call.
    if constexpr (sizeof(zeros) > sizeof(unsigned)) {
        return static_cast<std::size_t>(__builtin_ctzll(zeros));
    } else {
        return static_cast<std::size_t>(__builtin_ctz(zeros));
    }
}
// The first block from byte `skip` on, its positions counting from there.
VELNOTRA_MEASURE_TARGET VELNOTRA_READS_AROUND_TEXT inline VELNOTRA_MEASURE_NAME(Zeros)
    VELNOTRA_MEASURE_NAME(zeros_from)(const unsigned char* block, unsigned skip) noexcept {
    return VELNOTRA_MEASURE_NAME(zeros_at)(block) >> skip;
}
constexpr bool VELNOTRA_MEASURE_NAME(kFirstCountsFromBlock) = false;

#endif

VELNOTRA_MEASURE_TARGET VELNOTRA_READS_AROUND_TEXT inline std::size_t VELNOTRA_MEASURE_NAME(
    measure_blocks)(const unsigned char* text, std::size_t limit) noexcept {
    constexpr std::size_t kWidth = VELNOTRA_MEASURE_BITS / 8;
    const auto skip = static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(text) & (kWidth - 1));
    const unsigned char* block = text - skip;
    const auto first = VELNOTRA_MEASURE_NAME(zeros_from)(block, skip);
    if (VELNOTRA_MEASURE_NAME(any_zero)(first)) {
        // Counted from the text's start, the position is known to lie below
        // the width, and a constant limit of at least the width folds away.
        const std::size_t at = VELNOTRA_MEASURE_NAME(kFirstCountsFromBlock)
                                   ? VELNOTRA_MEASURE_NAME(first_zero)(first) - skip
                                   : VELNOTRA_MEASURE_NAME(first_zero)(first);
        return at < limit ? at : limit;
    }
    for (std::size_t scanned = kWidth - skip; scanned < limit; scanned += kWidth) {
        block += kWidth;
        const auto zeros = VELNOTRA_MEASURE_NAME(zeros_at)(block);
        if (VELNOTRA_MEASURE_NAME(any_zero)(zeros)) {
            const std::size_t at = scanned + VELNOTRA_MEASURE_NAME(first_zero)(zeros);
            return at < limit ? at : limit;
        }
    }
    return limit;
}

template <unsigned blocks>
VELNOTRA_MEASURE_TARGET VELNOTRA_READS_AROUND_TEXT inline std::size_t VELNOTRA_MEASURE_NAME(
    measure_in_page)(const unsigned char* text) noexcept {
    constexpr std::size_t kWidth = VELNOTRA_MEASURE_BITS / 8;
#pragma GCC unroll 4
    for (unsigned i = 0; i < blocks; ++i) {
        const auto zeros = VELNOTRA_MEASURE_NAME(zeros_unaligned_at)(text + kWidth * i);
        if (VELNOTRA_MEASURE_NAME(any_zero)(zeros))
            return kWidth * i + VELNOTRA_MEASURE_NAME(first_zero)(zeros);
    }
    return text[blocks * kWidth] == 0 ? blocks * kWidth : blocks * kWidth + 1;
}

}  // namespace
}  // namespace velnotra

#undef VELNOTRA_MEASURE_NAME
#undef VELNOTRA_MEASURE_JOIN
#undef VELNOTRA_MEASURE_JOIN2
#undef VELNOTRA_MEASURE_BITS
#undef VELNOTRA_MEASURE_TARGET
