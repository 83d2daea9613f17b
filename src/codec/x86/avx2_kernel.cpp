// The AVX2 kernel: 32 bytes at a time, tables as 16-entry byte shuffles.
#include "codec/kernel_bulk.h"
#include "codec/kernel_short.h"

#if VELNOTRA_X86

#include <immintrin.h>

#define VELNOTRA_KERNEL_TARGET VELNOTRA_TARGET_AVX2
#include "codec/kernel_loop.h"
#include "codec/x86/shuffle_block.h"

namespace velnotra {
namespace {

struct Avx2Ops {
    using Vec = __m256i;
    static constexpr std::size_t kWidth = 32;
    static constexpr bool kCheapSelect = true;

    VELNOTRA_KERNEL_TARGET static Vec load(const unsigned char* p) noexcept {
        return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    }
    VELNOTRA_KERNEL_TARGET static void store(unsigned char* p, Vec v) noexcept {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
    }
    VELNOTRA_KERNEL_TARGET static Vec load_halves(const unsigned char* p,
                                                  const unsigned char* q) noexcept {
        return _mm256_inserti128_si256(
            _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))),
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(q)), 1);
    }
    VELNOTRA_KERNEL_TARGET static void store_halves(unsigned char* p, unsigned char* q,
                                                    Vec v) noexcept {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm256_castsi256_si128(v));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(q), _mm256_extracti128_si256(v, 1));
    }
    VELNOTRA_KERNEL_TARGET static Vec row(const std::uint8_t* p) noexcept {
        return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
    }
    VELNOTRA_KERNEL_TARGET static Vec splat(std::uint8_t byte) noexcept {
        return _mm256_set1_epi8(static_cast<char>(byte));
    }
    VELNOTRA_KERNEL_TARGET static Vec bit_and(Vec a, Vec b) noexcept {
        return _mm256_and_si256(a, b);
    }
    VELNOTRA_KERNEL_TARGET static Vec bit_or(Vec a, Vec b) noexcept {
        return _mm256_or_si256(a, b);
    }
    VELNOTRA_KERNEL_TARGET static Vec bit_xor(Vec a, Vec b) noexcept {
        return _mm256_xor_si256(a, b);
    }
    VELNOTRA_KERNEL_TARGET static Vec add(Vec a, Vec b) noexcept { return _mm256_add_epi8(a, b); }
    VELNOTRA_KERNEL_TARGET static Vec sub(Vec a, Vec b) noexcept { return _mm256_sub_epi8(a, b); }
    VELNOTRA_KERNEL_TARGET static Vec max_u8(Vec a, Vec b) noexcept {
        return _mm256_max_epu8(a, b);
    }
    VELNOTRA_KERNEL_TARGET static Vec equal(Vec a, Vec b) noexcept {
        return _mm256_cmpeq_epi8(a, b);
    }
    template <int kBits>
    VELNOTRA_KERNEL_TARGET static Vec shift_left(Vec v) noexcept {
        return _mm256_slli_epi16(v, kBits);
    }
    VELNOTRA_KERNEL_TARGET static Vec shift_right_4(Vec v) noexcept {
        return _mm256_srli_epi16(v, 4);
    }
    VELNOTRA_KERNEL_TARGET static Vec shuffle(Vec table, Vec index) noexcept {
        return _mm256_shuffle_epi8(table, index);
    }
    VELNOTRA_KERNEL_TARGET static Vec select(Vec a, Vec b, Vec mask) noexcept {
        return _mm256_blendv_epi8(a, b, mask);
    }
    VELNOTRA_KERNEL_TARGET static Vec select_top(Vec a, Vec b, Vec m) noexcept {
        return _mm256_blendv_epi8(a, b, m);
    }
    VELNOTRA_KERNEL_TARGET static std::uint64_t top_bits(Vec v) noexcept {
        return static_cast<std::uint32_t>(_mm256_movemask_epi8(v));
    }
    // Byte j takes bit j: each lane picks its two bytes of the mask, each
    // byte its bit.
    VELNOTRA_KERNEL_TARGET static Vec expand(std::uint64_t bits) noexcept {
        const Vec spread = _mm256_shuffle_epi8(
            _mm256_set1_epi32(static_cast<int>(static_cast<std::uint32_t>(bits))),
            _mm256_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2,
                             3, 3, 3, 3, 3, 3, 3, 3));
        const Vec bit = _mm256_set1_epi64x(static_cast<long long>(0x8040201008040201u));
        return _mm256_cmpeq_epi8(_mm256_and_si256(spread, bit), bit);
    }
};

}  // namespace

VELNOTRA_TARGET_AVX2 VELNOTRA_REALIGN_STACK std::size_t avx2_scramble_bulk(
    const CodecTables& tables, const unsigned char* in, std::size_t limit,
    unsigned char* out) noexcept {
    if (ShortSingles<Avx2Ops, CodecDirection::kScramble>::run(tables, in, limit, out)) return limit;
    const ShuffleBlock<Avx2Ops, CodecDirection::kScramble> block(tables);
    return vector_bulk(block, tables, in, limit, out);
}

VELNOTRA_TARGET_AVX2 VELNOTRA_REALIGN_STACK std::size_t avx2_unscramble_bulk(
    const CodecTables& tables, const unsigned char* in, std::size_t limit,
    unsigned char* out) noexcept {
    if (ShortSingles<Avx2Ops, CodecDirection::kUnscramble>::run(tables, in, limit, out))
        return limit;
    const ShuffleBlock<Avx2Ops, CodecDirection::kUnscramble> block(tables);
    return vector_bulk(block, tables, in, limit, out);
}

VELNOTRA_TARGET_AVX2 VELNOTRA_REALIGN_STACK SinglesResult
avx2_unscramble_singles(const CodecTables& tables, const unsigned char* payload, std::size_t count,
                        unsigned char* out) noexcept {
    return unscramble_singles_loading_first<Avx2Ops>(tables, payload, count, out);
}

}  // namespace velnotra

#endif  // VELNOTRA_X86
