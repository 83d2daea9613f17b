// The chained seven-bit transform on 16 and 32 bytes at a time.
//
// Separate buffers: out[i] = ((p >> 1) ^ (c << 1)) & 0x7F with p the input
// byte before c, so every block is two loads (the bytes and the bytes one
// position earlier) and a few lane-wise operations.  Byte shifts come from
// 16-bit shifts: p >> 1 takes bit 0 of the neighbouring byte into bit 7,
// c + c is c << 1 without crossing bytes, and the final mask clears bit 7.
//
// In place, p is the previous output byte, out[i] = (out[i-1] >> 1) ^ d[i]
// with d[i] = (c << 1) & 0x7F.  Unrolled, out[i] is the XOR of d[i - k] >> k
// for k = 0 to 6 (seven-bit values vanish after seven shifts), with
// ChainInitialByte standing in as d[-1]: every output depends on the seven
// input bytes up to it only.  A block computes that sum in three doubling
// steps (terms 0-1, 0-3, 0-7), each taking its earlier terms from the
// previous block's intermediate vectors, which stay in registers because
// the previous input bytes are already overwritten.
//
// Every load lies inside text[0, size) and every store inside out[0, size).
#include "check/x86/chain_sse2_avx2.h"

#if VELNOTRA_X86

#include <immintrin.h>

#include "check/chain_transform.h"

namespace velnotra {

namespace {

// ---- 16 bytes ------------------------------------------------------------

VELNOTRA_TARGET_SSE2 inline __m128i load_16(const unsigned char* p) noexcept {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

VELNOTRA_TARGET_SSE2 inline void store_16(unsigned char* p, __m128i value) noexcept {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), value);
}

// A vector whose last byte is ChainInitialByte: the block before the first.
VELNOTRA_TARGET_SSE2 inline __m128i initial_block_16() noexcept {
    return _mm_slli_si128(_mm_cvtsi32_si128(ChainInitialByte), 15);
}

// The 16 bytes ending k bytes before the end of current: the last k bytes of
// previous, then the first 16 - k of current.
template <int k>
VELNOTRA_TARGET_SSE2 inline __m128i shift_in_16(__m128i current, __m128i previous) noexcept {
    return _mm_or_si128(_mm_slli_si128(current, k), _mm_srli_si128(previous, 16 - k));
}

// Every byte shifted right by k.
template <int k>
VELNOTRA_TARGET_SSE2 inline __m128i shift_bytes_right_16(__m128i value) noexcept {
    return _mm_and_si128(_mm_srli_epi16(value, k), _mm_set1_epi8(static_cast<char>(0xFF >> k)));
}

VELNOTRA_TARGET_SSE2 inline __m128i chain_16(__m128i previous, __m128i current) noexcept {
    return _mm_and_si128(_mm_xor_si128(_mm_srli_epi16(previous, 1), _mm_add_epi8(current, current)),
                         _mm_set1_epi8(0x7F));
}

VELNOTRA_TARGET_SSE2 inline void separate_16(const unsigned char* text, unsigned char* out,
                                             std::size_t size) noexcept {
    if (size < 16) {
        chain_seven_bit_steps(text, out, 0, size);
        return;
    }
    const __m128i first = load_16(text);
    store_16(out, chain_16(shift_in_16<1>(first, initial_block_16()), first));
    std::size_t i = 16;
    for (; i + 16 <= size; i += 16)
        store_16(out + i, chain_16(load_16(text + i - 1), load_16(text + i)));
    // The last bytes as one more block ending at the end: it rewrites some
    // bytes with the values they already hold.
    if (i < size) {
        const std::size_t last = size - 16;
        store_16(out + last, chain_16(load_16(text + last - 1), load_16(text + last)));
    }
}

// The state carried from one in-place block to the next: the terms d, the
// two-term sums and the four-term sums of the previous 16 positions.
struct InPlaceCarry16 {
    __m128i terms;
    __m128i pairs;
    __m128i quads;
};

VELNOTRA_TARGET_SSE2 inline __m128i in_place_block_16(__m128i text_block,
                                                      InPlaceCarry16& carry) noexcept {
    const __m128i terms = _mm_and_si128(_mm_add_epi8(text_block, text_block), _mm_set1_epi8(0x7F));
    const __m128i pairs =
        _mm_xor_si128(terms, shift_bytes_right_16<1>(shift_in_16<1>(terms, carry.terms)));
    const __m128i quads =
        _mm_xor_si128(pairs, shift_bytes_right_16<2>(shift_in_16<2>(pairs, carry.pairs)));
    const __m128i all =
        _mm_xor_si128(quads, shift_bytes_right_16<4>(shift_in_16<4>(quads, carry.quads)));
    carry = {terms, pairs, quads};
    return all;
}

VELNOTRA_TARGET_SSE2 inline void in_place_16(unsigned char* text, std::size_t size) noexcept {
    // Before the text, d[-1] = ChainInitialByte and every earlier term is
    // zero, so all three sums of position -1 are ChainInitialByte.
    const __m128i initial = initial_block_16();
    InPlaceCarry16 carry{initial, initial, initial};
    std::size_t i = 0;
    for (; i + 16 <= size; i += 16) store_16(text + i, in_place_block_16(load_16(text + i), carry));
    chain_seven_bit_steps(text, text, i, size);
}

// ---- 32 bytes ------------------------------------------------------------

VELNOTRA_TARGET_AVX2 inline __m256i load_32(const unsigned char* p) noexcept {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

VELNOTRA_TARGET_AVX2 inline void store_32(unsigned char* p, __m256i value) noexcept {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), value);
}

VELNOTRA_TARGET_AVX2 inline __m256i initial_block_32() noexcept {
    return _mm256_inserti128_si256(_mm256_setzero_si256(), initial_block_16(), 1);
}

// As shift_in_16 on 32 bytes; alignr works within 128-bit lanes, so it is
// given the 16 bytes before each lane of current.
template <int k>
VELNOTRA_TARGET_AVX2 inline __m256i shift_in_32(__m256i current, __m256i previous) noexcept {
    const __m256i before = _mm256_permute2x128_si256(previous, current, 0x21);
    return _mm256_alignr_epi8(current, before, 16 - k);
}

template <int k>
VELNOTRA_TARGET_AVX2 inline __m256i shift_bytes_right_32(__m256i value) noexcept {
    return _mm256_and_si256(_mm256_srli_epi16(value, k),
                            _mm256_set1_epi8(static_cast<char>(0xFF >> k)));
}

VELNOTRA_TARGET_AVX2 inline __m256i chain_32(__m256i previous, __m256i current) noexcept {
    return _mm256_and_si256(
        _mm256_xor_si256(_mm256_srli_epi16(previous, 1), _mm256_add_epi8(current, current)),
        _mm256_set1_epi8(0x7F));
}

VELNOTRA_TARGET_AVX2 inline void separate_32(const unsigned char* text, unsigned char* out,
                                             std::size_t size) noexcept {
    if (size < 32) {
        separate_16(text, out, size);
        return;
    }
    const __m256i first = load_32(text);
    store_32(out, chain_32(shift_in_32<1>(first, initial_block_32()), first));
    std::size_t i = 32;
    for (; i + 64 <= size; i += 64) {
        store_32(out + i, chain_32(load_32(text + i - 1), load_32(text + i)));
        store_32(out + i + 32, chain_32(load_32(text + i + 31), load_32(text + i + 32)));
    }
    if (i + 32 <= size) {
        store_32(out + i, chain_32(load_32(text + i - 1), load_32(text + i)));
        i += 32;
    }
    if (i < size) {
        const std::size_t last = size - 32;
        store_32(out + last, chain_32(load_32(text + last - 1), load_32(text + last)));
    }
}

struct InPlaceCarry32 {
    __m256i terms;
    __m256i pairs;
    __m256i quads;
};

VELNOTRA_TARGET_AVX2 inline __m256i in_place_block_32(__m256i text_block,
                                                      InPlaceCarry32& carry) noexcept {
    const __m256i terms =
        _mm256_and_si256(_mm256_add_epi8(text_block, text_block), _mm256_set1_epi8(0x7F));
    const __m256i pairs =
        _mm256_xor_si256(terms, shift_bytes_right_32<1>(shift_in_32<1>(terms, carry.terms)));
    const __m256i quads =
        _mm256_xor_si256(pairs, shift_bytes_right_32<2>(shift_in_32<2>(pairs, carry.pairs)));
    const __m256i all =
        _mm256_xor_si256(quads, shift_bytes_right_32<4>(shift_in_32<4>(quads, carry.quads)));
    carry = {terms, pairs, quads};
    return all;
}

VELNOTRA_TARGET_AVX2 inline void in_place_32(unsigned char* text, std::size_t size) noexcept {
    const __m256i initial = initial_block_32();
    InPlaceCarry32 carry{initial, initial, initial};
    std::size_t i = 0;
    for (; i + 32 <= size; i += 32) store_32(text + i, in_place_block_32(load_32(text + i), carry));
    // The last 16 to 31 bytes: one 16-byte block on the upper halves of
    // the carry, then single steps.
    if (i + 16 <= size) {
        InPlaceCarry16 half{_mm256_extracti128_si256(carry.terms, 1),
                            _mm256_extracti128_si256(carry.pairs, 1),
                            _mm256_extracti128_si256(carry.quads, 1)};
        store_16(text + i, in_place_block_16(load_16(text + i), half));
        i += 16;
    }
    chain_seven_bit_steps(text, text, i, size);
}

}  // namespace

void chain_seven_bit_sse2(const unsigned char* text, unsigned char* out,
                          std::size_t size) noexcept {
    // out == text exactly is the in-place case; the contract admits no other
    // overlap.
    if (out == text) {
        in_place_16(out, size);
    } else {
        separate_16(text, out, size);
    }
}

void chain_seven_bit_avx2(const unsigned char* text, unsigned char* out,
                          std::size_t size) noexcept {
    if (out == text) {
        in_place_32(out, size);
    } else {
        separate_32(text, out, size);
    }
}

}  // namespace velnotra

#endif
