// The block walk with 32-byte vectors (AVX2, with POPCNT); compiled for
// those instruction sets and called only once the processor is known to
// have them.
#include "base/platform.h"

#if VELNOTRA_X86

#define VELNOTRA_KERNEL_TARGET VELNOTRA_TARGET_AVX2_POPCNT
#include "text/x86/walk_blocks_impl.h"

namespace velnotra {
namespace detail {
namespace {

struct Avx2 {
    using Vector = __m256i;
    static constexpr std::size_t kWidth = 32;

    VELNOTRA_KERNEL_TARGET static Vector load(const unsigned char* bytes) noexcept {
        return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes));
    }
    VELNOTRA_KERNEL_TARGET static Vector zero() noexcept { return _mm256_setzero_si256(); }
    // The lanes are joined first: the upper half of previous below the
    // lower half of current.
    template <int N>
    VELNOTRA_KERNEL_TARGET static Vector shifted(Vector current, Vector previous) noexcept {
        return _mm256_alignr_epi8(current, _mm256_permute2x128_si256(previous, current, 0x21),
                                  16 - N);
    }
    VELNOTRA_KERNEL_TARGET static Vector saturating_sub(Vector v, int byte) noexcept {
        return _mm256_subs_epu8(v, _mm256_set1_epi8(static_cast<char>(byte)));
    }
    VELNOTRA_KERNEL_TARGET static Vector and_(Vector a, Vector b) noexcept {
        return _mm256_and_si256(a, b);
    }
    VELNOTRA_KERNEL_TARGET static Vector or_(Vector a, Vector b) noexcept {
        return _mm256_or_si256(a, b);
    }
    VELNOTRA_KERNEL_TARGET static Vector xor_(Vector a, Vector b) noexcept {
        return _mm256_xor_si256(a, b);
    }
    VELNOTRA_KERNEL_TARGET static Vector is_continuation(Vector v) noexcept {
        return _mm256_cmpgt_epi8(_mm256_set1_epi8(-64), v);
    }
    VELNOTRA_KERNEL_TARGET static std::uint32_t high_bits(Vector v) noexcept {
        return static_cast<std::uint32_t>(_mm256_movemask_epi8(v));
    }
    // Tested without moving a mask out of the vector unit.
    VELNOTRA_KERNEL_TARGET static bool any_high(Vector v) noexcept {
        return _mm256_testz_si256(v, _mm256_set1_epi8(static_cast<char>(0x80))) == 0;
    }
    VELNOTRA_KERNEL_TARGET static bool any_high_in_last_3(Vector v) noexcept {
        const Vector last_3 =
            _mm256_setr_epi64x(0, 0, 0, static_cast<long long>(0x8080800000000000ull));
        return _mm256_testz_si256(v, last_3) == 0;
    }
    VELNOTRA_KERNEL_TARGET static std::size_t continuation_count(
        const Vector (&masks)[2]) noexcept {
        return popcount(high_bits(masks[0])) + popcount(high_bits(masks[1]));
    }
    VELNOTRA_KERNEL_TARGET static std::size_t popcount(std::uint32_t bits) noexcept {
        return static_cast<std::size_t>(__builtin_popcount(bits));
    }
};

}  // namespace

VELNOTRA_KERNEL_TARGET BlockWalk walk_blocks_avx2(const unsigned char* text, std::size_t from,
                                                  std::size_t end,
                                                  std::size_t max_characters) noexcept {
    return walk_blocks<Avx2>(text, from, end, max_characters);
}

VELNOTRA_KERNEL_TARGET BlockWalk walk_rejected_blocks_avx2(const unsigned char* text,
                                                           std::size_t from, std::size_t end,
                                                           std::size_t max_characters) noexcept {
    return walk_blocks<Avx2, true>(text, from, end, max_characters);
}

VELNOTRA_KERNEL_TARGET SettledEnd settle_classified_blocks_avx2(const ClassifiedBatch& batch,
                                                                std::size_t count,
                                                                const unsigned char* text,
                                                                std::size_t max_characters,
                                                                SettledRun& run) noexcept {
    return settle_classified(batch, count, text, max_characters, run, [](std::uint64_t bits) {
        return static_cast<std::size_t>(__builtin_popcountll(bits));
    });
}

}  // namespace detail
}  // namespace velnotra

#endif
