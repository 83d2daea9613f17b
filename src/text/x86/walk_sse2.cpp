// The block walk with 16-byte vectors (SSE2), for x86 processors without
// AVX2; compiled for SSE2 even for 32-bit x86 (a target attribute), and called only once
// the processor is known to have it.
#include "base/platform.h"

#if VELNOTRA_X86

#define VELNOTRA_KERNEL_TARGET VELNOTRA_TARGET_SSE2
#include "text/x86/walk_blocks_impl.h"

namespace velnotra {
namespace detail {
namespace {

struct Sse2 {
    using Vector = __m128i;
    static constexpr std::size_t kWidth = 16;

    VELNOTRA_KERNEL_TARGET static Vector load(const unsigned char* bytes) noexcept {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
    }
    VELNOTRA_KERNEL_TARGET static Vector zero() noexcept { return _mm_setzero_si128(); }
    template <int N>
    VELNOTRA_KERNEL_TARGET static Vector shifted(Vector current, Vector previous) noexcept {
        return _mm_or_si128(_mm_slli_si128(current, N), _mm_srli_si128(previous, 16 - N));
    }
    VELNOTRA_KERNEL_TARGET static Vector saturating_sub(Vector v, int byte) noexcept {
        return _mm_subs_epu8(v, _mm_set1_epi8(static_cast<char>(byte)));
    }
    VELNOTRA_KERNEL_TARGET static Vector and_(Vector a, Vector b) noexcept {
        return _mm_and_si128(a, b);
    }
    VELNOTRA_KERNEL_TARGET static Vector or_(Vector a, Vector b) noexcept {
        return _mm_or_si128(a, b);
    }
    VELNOTRA_KERNEL_TARGET static Vector xor_(Vector a, Vector b) noexcept {
        return _mm_xor_si128(a, b);
    }
    VELNOTRA_KERNEL_TARGET static Vector is_continuation(Vector v) noexcept {
        return _mm_cmplt_epi8(v, _mm_set1_epi8(-64));
    }
    VELNOTRA_KERNEL_TARGET static std::uint32_t high_bits(Vector v) noexcept {
        return byte_mask(v);
    }
    VELNOTRA_KERNEL_TARGET static bool any_high(Vector v) noexcept { return byte_mask(v) != 0; }
    VELNOTRA_KERNEL_TARGET static bool any_high_in_last_3(Vector v) noexcept {
        return (byte_mask(v) >> 13) != 0;
    }
    // Each continuation byte is -1 in its mask: subtracting the masks counts
    // them per byte, and the sums of absolute differences add those up.
    VELNOTRA_KERNEL_TARGET static std::size_t continuation_count(
        const Vector (&masks)[4]) noexcept {
        const Vector zero = _mm_setzero_si128();
        Vector counts = _mm_sub_epi8(_mm_sub_epi8(zero, masks[0]), masks[1]);
        counts = _mm_sub_epi8(_mm_sub_epi8(counts, masks[2]), masks[3]);
        const Vector sums = _mm_sad_epu8(counts, zero);
        return static_cast<std::size_t>(_mm_cvtsi128_si32(sums)) +
               static_cast<std::size_t>(_mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
    }
    // Processors with SSE2 alone need not have POPCNT.
    VELNOTRA_KERNEL_TARGET static std::size_t popcount(std::uint32_t bits) noexcept {
        bits = bits - ((bits >> 1) & 0x55555555u);
        bits = (bits & 0x33333333u) + ((bits >> 2) & 0x33333333u);
        bits = (bits + (bits >> 4)) & 0x0F0F0F0Fu;
        return static_cast<std::size_t>((bits * 0x01010101u) >> 24);
    }
};

}  // namespace

VELNOTRA_KERNEL_TARGET BlockWalk walk_blocks_sse2(const unsigned char* text, std::size_t from,
                                                  std::size_t end,
                                                  std::size_t max_characters) noexcept {
    return walk_blocks<Sse2>(text, from, end, max_characters);
}

}  // namespace detail
}  // namespace velnotra

#endif
