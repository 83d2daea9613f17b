// The SSSE3 kernel: 16 bytes at a time, tables as 16-entry byte shuffles.
#include "codec/kernel_bulk.h"
#include "codec/kernel_short.h"

#if VELNOTRA_X86

#include <immintrin.h>

#define VELNOTRA_KERNEL_TARGET VELNOTRA_TARGET_SSSE3
#include "codec/kernel_loop.h"
#include "codec/x86/shuffle_block.h"

namespace velnotra {
namespace {

struct Ssse3Ops {
    using Vec = __m128i;
    static constexpr std::size_t kWidth = 16;
    static constexpr bool kCheapSelect = false;

    VELNOTRA_KERNEL_TARGET static Vec load(const unsigned char* p) noexcept {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    }
    VELNOTRA_KERNEL_TARGET static void store(unsigned char* p, Vec v) noexcept {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
    }
    VELNOTRA_KERNEL_TARGET static Vec load_halves(const unsigned char* p,
                                                  const unsigned char* q) noexcept {
        return _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)),
                                  _mm_loadl_epi64(reinterpret_cast<const __m128i*>(q)));
    }
    VELNOTRA_KERNEL_TARGET static void store_halves(unsigned char* p, unsigned char* q,
                                                    Vec v) noexcept {
        _mm_storel_epi64(reinterpret_cast<__m128i*>(p), v);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(q), _mm_unpackhi_epi64(v, v));
    }
    VELNOTRA_KERNEL_TARGET static Vec row(const std::uint8_t* p) noexcept {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    }
    VELNOTRA_KERNEL_TARGET static Vec splat(std::uint8_t byte) noexcept {
        return _mm_set1_epi8(static_cast<char>(byte));
    }
    VELNOTRA_KERNEL_TARGET static Vec bit_and(Vec a, Vec b) noexcept { return _mm_and_si128(a, b); }
    VELNOTRA_KERNEL_TARGET static Vec bit_or(Vec a, Vec b) noexcept { return _mm_or_si128(a, b); }
    VELNOTRA_KERNEL_TARGET static Vec bit_xor(Vec a, Vec b) noexcept { return _mm_xor_si128(a, b); }
    VELNOTRA_KERNEL_TARGET static Vec add(Vec a, Vec b) noexcept { return _mm_add_epi8(a, b); }
    VELNOTRA_KERNEL_TARGET static Vec sub(Vec a, Vec b) noexcept { return _mm_sub_epi8(a, b); }
    VELNOTRA_KERNEL_TARGET static Vec max_u8(Vec a, Vec b) noexcept { return _mm_max_epu8(a, b); }
    VELNOTRA_KERNEL_TARGET static Vec equal(Vec a, Vec b) noexcept { return _mm_cmpeq_epi8(a, b); }
    template <int kBits>
    VELNOTRA_KERNEL_TARGET static Vec shift_left(Vec v) noexcept {
        return _mm_slli_epi16(v, kBits);
    }
    VELNOTRA_KERNEL_TARGET static Vec shift_right_4(Vec v) noexcept { return _mm_srli_epi16(v, 4); }
    VELNOTRA_KERNEL_TARGET static Vec shuffle(Vec table, Vec index) noexcept {
        return _mm_shuffle_epi8(table, index);
    }
    // No byte blend before SSE4.1: masks and their complements.
    VELNOTRA_KERNEL_TARGET static Vec select(Vec a, Vec b, Vec mask) noexcept {
        return _mm_or_si128(_mm_andnot_si128(mask, a), _mm_and_si128(mask, b));
    }
    VELNOTRA_KERNEL_TARGET static Vec select_top(Vec a, Vec b, Vec m) noexcept {
        return select(a, b, _mm_cmplt_epi8(m, _mm_setzero_si128()));
    }
    VELNOTRA_KERNEL_TARGET static std::uint64_t top_bits(Vec v) noexcept {
        return static_cast<std::uint32_t>(_mm_movemask_epi8(v));
    }
    // Byte j takes bit j: each byte picks its byte of the mask, then its bit.
    VELNOTRA_KERNEL_TARGET static Vec expand(std::uint64_t bits) noexcept {
        const Vec spread =
            _mm_shuffle_epi8(_mm_set1_epi16(static_cast<short>(static_cast<std::uint16_t>(bits))),
                             _mm_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1));
        const Vec bit = _mm_set1_epi64x(static_cast<long long>(0x8040201008040201u));
        return _mm_cmpeq_epi8(_mm_and_si128(spread, bit), bit);
    }
};

}  // namespace

VELNOTRA_TARGET_SSSE3 VELNOTRA_REALIGN_STACK std::size_t ssse3_scramble_bulk(
    const CodecTables& tables, const unsigned char* in, std::size_t limit,
    unsigned char* out) noexcept {
    if (ShortSingles<Ssse3Ops, CodecDirection::kScramble>::run(tables, in, limit, out))
        return limit;
    const ShuffleBlock<Ssse3Ops, CodecDirection::kScramble> block(tables);
    return vector_bulk(block, tables, in, limit, out);
}

VELNOTRA_TARGET_SSSE3 VELNOTRA_REALIGN_STACK std::size_t ssse3_unscramble_bulk(
    const CodecTables& tables, const unsigned char* in, std::size_t limit,
    unsigned char* out) noexcept {
    if (ShortSingles<Ssse3Ops, CodecDirection::kUnscramble>::run(tables, in, limit, out))
        return limit;
    const ShuffleBlock<Ssse3Ops, CodecDirection::kUnscramble> block(tables);
    return vector_bulk(block, tables, in, limit, out);
}

VELNOTRA_TARGET_SSSE3 VELNOTRA_REALIGN_STACK SinglesResult
ssse3_unscramble_singles(const CodecTables& tables, const unsigned char* payload, std::size_t count,
                         unsigned char* out) noexcept {
    return unscramble_singles_loading_first<Ssse3Ops>(tables, payload, count, out);
}

}  // namespace velnotra

#endif  // VELNOTRA_X86
