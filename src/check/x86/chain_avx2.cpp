// The chained seven-bit transform 32 bytes at a time (AVX2), with 16-byte
// blocks for short texts and the last bytes; called only once the processor
// is known to have AVX2.
#include "base/platform.h"
#include "check/x86/chain_vector.h"

#if VELNOTRA_X86

#define VELNOTRA_KERNEL_TARGET VELNOTRA_TARGET_AVX2
#include "check/x86/chain_blocks_impl.h"

namespace velnotra {
namespace {

struct Bytes32 {
    using Vector = __m256i;
    static constexpr std::size_t kWidth = 32;
    static constexpr std::size_t kUnroll = 2;

    VELNOTRA_KERNEL_TARGET static Vector load(const unsigned char* p) noexcept {
        return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    }
    VELNOTRA_KERNEL_TARGET static void store(unsigned char* p, Vector value) noexcept {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), value);
    }
    VELNOTRA_KERNEL_TARGET static Vector splat(unsigned char byte) noexcept {
        return _mm256_set1_epi8(static_cast<char>(byte));
    }
    VELNOTRA_KERNEL_TARGET static Vector and_(Vector a, Vector b) noexcept {
        return _mm256_and_si256(a, b);
    }
    VELNOTRA_KERNEL_TARGET static Vector xor_(Vector a, Vector b) noexcept {
        return _mm256_xor_si256(a, b);
    }
    VELNOTRA_KERNEL_TARGET static Vector add(Vector a, Vector b) noexcept {
        return _mm256_add_epi8(a, b);
    }
    template <int k>
    VELNOTRA_KERNEL_TARGET static Vector shift_right_16(Vector value) noexcept {
        return _mm256_srli_epi16(value, k);
    }
    // alignr works within 128-bit lanes, so it is given the 16 bytes before
    // each lane of current.
    template <int k>
    VELNOTRA_KERNEL_TARGET static Vector shift_in(Vector current, Vector previous) noexcept {
        const __m256i before = _mm256_permute2x128_si256(previous, current, 0x21);
        return _mm256_alignr_epi8(current, before, 16 - k);
    }
    VELNOTRA_KERNEL_TARGET static Vector initial() noexcept {
        return _mm256_inserti128_si256(_mm256_setzero_si256(), Bytes16::initial(), 1);
    }
    VELNOTRA_KERNEL_TARGET static void separate_short(const unsigned char* text, unsigned char* out,
                                                      std::size_t size) noexcept {
        separate<Bytes16>(text, out, size);
    }
    // The last 16 to 31 bytes: one 16-byte block on the upper halves of the
    // carry, then single steps.
    VELNOTRA_KERNEL_TARGET static void finish_in_place(
        unsigned char* text, std::size_t i, std::size_t size,
        const InPlaceCarry<Bytes32>& carry) noexcept {
        if (i + 16 <= size) {
            InPlaceCarry<Bytes16> half{_mm256_extracti128_si256(carry.terms, 1),
                                       _mm256_extracti128_si256(carry.pairs, 1),
                                       _mm256_extracti128_si256(carry.quads, 1)};
            Bytes16::store(text + i, in_place_block<Bytes16>(Bytes16::load(text + i), half));
            i += 16;
        }
        chain_seven_bit_steps(text, text, i, size);
    }
};

}  // namespace

void chain_seven_bit_avx2(const unsigned char* text, unsigned char* out,
                          std::size_t size) noexcept {
    chain_blocks<Bytes32>(text, out, size);
}

}  // namespace velnotra

#endif
