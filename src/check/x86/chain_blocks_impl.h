// The chained seven-bit transform in blocks of one vector, written once for
// both widths.  Included only by chain_sse2.cpp and chain_avx2.cpp, each of
// which defines VELNOTRA_KERNEL_TARGET (its target attribute) first;
// everything here has internal linkage, so each keeps its own copy.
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
#pragma once

#ifndef VELNOTRA_KERNEL_TARGET
#error "define VELNOTRA_KERNEL_TARGET before including check/x86/chain_blocks_impl.h"
#endif

#include <immintrin.h>

#include <cstddef>

#include "check/chain_transform.h"

namespace velnotra {
namespace {

// What the blocks need from a vector width, Ops:
//   Vector, kWidth (bytes), kUnroll (blocks per step of the separate loop),
//   load, store, splat(byte), and_, xor_, add (byte-wise),
//   shift_right_16<k>(v): every 16-bit lane shifted right by k,
//   shift_in<k>(current, previous): the kWidth bytes that end k bytes before
//   the end of current (the last k bytes of previous, then current),
//   initial(): a vector whose last byte is ChainInitialByte,
//   separate_short(text, out, size): the transform of fewer than kWidth bytes,
//   finish_in_place(text, i, size, carry): the bytes from i on, in place.

// Every byte shifted right by k.
template <typename Ops, int k>
VELNOTRA_KERNEL_TARGET inline typename Ops::Vector shift_bytes_right(
    typename Ops::Vector value) noexcept {
    return Ops::and_(Ops::template shift_right_16<k>(value),
                     Ops::splat(static_cast<unsigned char>(0xFF >> k)));
}

template <typename Ops>
VELNOTRA_KERNEL_TARGET inline typename Ops::Vector chain_block(
    typename Ops::Vector previous, typename Ops::Vector current) noexcept {
    return Ops::and_(
        Ops::xor_(Ops::template shift_right_16<1>(previous), Ops::add(current, current)),
        Ops::splat(0x7F));
}

template <typename Ops>
VELNOTRA_KERNEL_TARGET inline void separate(const unsigned char* text, unsigned char* out,
                                            std::size_t size) noexcept {
    constexpr std::size_t kWidth = Ops::kWidth;
    constexpr std::size_t kStep = kWidth * Ops::kUnroll;
    if (size < kWidth) {
        Ops::separate_short(text, out, size);
        return;
    }
    const typename Ops::Vector first = Ops::load(text);
    Ops::store(out, chain_block<Ops>(Ops::template shift_in<1>(first, Ops::initial()), first));
    std::size_t i = kWidth;
    for (; i + kStep <= size; i += kStep) {
#pragma GCC unroll 2
        for (std::size_t at = i; at < i + kStep; at += kWidth)
            Ops::store(out + at, chain_block<Ops>(Ops::load(text + at - 1), Ops::load(text + at)));
    }
    if (kStep > kWidth && i + kWidth <= size) {
        Ops::store(out + i, chain_block<Ops>(Ops::load(text + i - 1), Ops::load(text + i)));
        i += kWidth;
    }
    // The last bytes as one more block ending at the end: it rewrites some
    // bytes with the values they already hold.
    if (i < size) {
        const std::size_t last = size - kWidth;
        Ops::store(out + last,
                   chain_block<Ops>(Ops::load(text + last - 1), Ops::load(text + last)));
    }
}

// The state carried from one in-place block to the next: the terms d, the
// two-term sums and the four-term sums of the previous kWidth positions.
template <typename Ops>
struct InPlaceCarry {
    typename Ops::Vector terms;
    typename Ops::Vector pairs;
    typename Ops::Vector quads;
};

template <typename Ops>
VELNOTRA_KERNEL_TARGET inline typename Ops::Vector in_place_block(
    typename Ops::Vector text_block, InPlaceCarry<Ops>& carry) noexcept {
    using Vector = typename Ops::Vector;
    const Vector terms = Ops::and_(Ops::add(text_block, text_block), Ops::splat(0x7F));
    const Vector pairs =
        Ops::xor_(terms, shift_bytes_right<Ops, 1>(Ops::template shift_in<1>(terms, carry.terms)));
    const Vector quads =
        Ops::xor_(pairs, shift_bytes_right<Ops, 2>(Ops::template shift_in<2>(pairs, carry.pairs)));
    const Vector all =
        Ops::xor_(quads, shift_bytes_right<Ops, 4>(Ops::template shift_in<4>(quads, carry.quads)));
    carry = {terms, pairs, quads};
    return all;
}

template <typename Ops>
VELNOTRA_KERNEL_TARGET inline void in_place(unsigned char* text, std::size_t size) noexcept {
    // Before the text, d[-1] = ChainInitialByte and every earlier term is
    // zero, so all three sums of position -1 are ChainInitialByte.
    const typename Ops::Vector initial = Ops::initial();
    InPlaceCarry<Ops> carry{initial, initial, initial};
    std::size_t i = 0;
    for (; i + Ops::kWidth <= size; i += Ops::kWidth)
        Ops::store(text + i, in_place_block<Ops>(Ops::load(text + i), carry));
    Ops::finish_in_place(text, i, size, carry);
}

// out == text exactly is the in-place case; the contract admits no other
// overlap.
template <typename Ops>
VELNOTRA_KERNEL_TARGET inline void chain_blocks(const unsigned char* text, unsigned char* out,
                                                std::size_t size) noexcept {
    if (out == text) {
        in_place<Ops>(out, size);
    } else {
        separate<Ops>(text, out, size);
    }
}

// 16 bytes at a time (SSE2).
struct Bytes16 {
    using Vector = __m128i;
    static constexpr std::size_t kWidth = 16;
    static constexpr std::size_t kUnroll = 1;

    VELNOTRA_KERNEL_TARGET static Vector load(const unsigned char* p) noexcept {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    }
    VELNOTRA_KERNEL_TARGET static void store(unsigned char* p, Vector value) noexcept {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), value);
    }
    VELNOTRA_KERNEL_TARGET static Vector splat(unsigned char byte) noexcept {
        return _mm_set1_epi8(static_cast<char>(byte));
    }
    VELNOTRA_KERNEL_TARGET static Vector and_(Vector a, Vector b) noexcept {
        return _mm_and_si128(a, b);
    }
    VELNOTRA_KERNEL_TARGET static Vector xor_(Vector a, Vector b) noexcept {
        return _mm_xor_si128(a, b);
    }
    VELNOTRA_KERNEL_TARGET static Vector add(Vector a, Vector b) noexcept {
        return _mm_add_epi8(a, b);
    }
    template <int k>
    VELNOTRA_KERNEL_TARGET static Vector shift_right_16(Vector value) noexcept {
        return _mm_srli_epi16(value, k);
    }
    template <int k>
    VELNOTRA_KERNEL_TARGET static Vector shift_in(Vector current, Vector previous) noexcept {
        return _mm_or_si128(_mm_slli_si128(current, k), _mm_srli_si128(previous, 16 - k));
    }
    VELNOTRA_KERNEL_TARGET static Vector initial() noexcept {
        return _mm_slli_si128(_mm_cvtsi32_si128(ChainInitialByte), 15);
    }
    VELNOTRA_KERNEL_TARGET static void separate_short(const unsigned char* text, unsigned char* out,
                                                      std::size_t size) noexcept {
        chain_seven_bit_steps(text, out, 0, size);
    }
    VELNOTRA_KERNEL_TARGET static void finish_in_place(unsigned char* text, std::size_t i,
                                                       std::size_t size,
                                                       const InPlaceCarry<Bytes16>&) noexcept {
        chain_seven_bit_steps(text, text, i, size);
    }
};

}  // namespace
}  // namespace velnotra
