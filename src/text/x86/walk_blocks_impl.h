// The block walk, written once for both vector widths.  Included only by
// walk_sse2.cpp and walk_avx2.cpp, each of which defines
// VELNOTRA_KERNEL_TARGET (its target attribute) first; everything here has
// internal linkage, so each keeps its own copy and nothing of it is shared
// with code that runs on every processor.
//
// The walk counts a character per lead byte and jumps over the bytes the
// lead claims without looking at them.  Where every claimed byte is a
// continuation byte and every continuation byte is claimed, the places the
// walk reaches are exactly the bytes that are not continuation bytes, so a
// block of such bytes is counted at once: its length less its continuation
// bytes.  A byte is claimed when the byte one before it is C0 or above, two
// before E0 or above, or three before F0 or above.  Leads of F8 and above
// (five- and six-byte leads, FE and FF) are left to the plain walk.
//
// Blocks follow each other at fixed strides from a place the walk reaches,
// each checked with the bytes before it, so a character may run from one
// block into the next.  Nothing before from can claim a byte: the walk stands
// at from, so the first block is checked as if zero bytes preceded it.
#pragma once

#ifndef VELNOTRA_KERNEL_TARGET
#error "define VELNOTRA_KERNEL_TARGET before including text/x86/walk_blocks_impl.h"
#endif

#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "text/x86/walk_blocks.h"

namespace velnotra {
namespace detail {
namespace {

// The length a lead byte below F8 announces.
VELNOTRA_KERNEL_TARGET inline std::size_t announced_length(unsigned char byte) noexcept {
    return byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
}

// How far past at the character that holds byte at - 1 reaches, for bytes
// from first to at - 1 that passed the block check (bytes before first are
// no part of the walk).
VELNOTRA_KERNEL_TARGET inline std::size_t reach_past(const unsigned char* text, std::size_t first,
                                                     std::size_t at) noexcept {
    std::size_t reach = 0;
    for (std::size_t back = 1; back <= 3 && at >= back && at - back >= first; ++back) {
        const std::size_t length = announced_length(text[at - back]);
        if (length > back && length - back > reach) reach = length - back;
    }
    return reach;
}

// Byte classes of 16 bytes as bit masks, bit j for byte j.
struct ByteClasses {
    std::uint32_t continuation;  // 80..BF
    std::uint32_t lead2;         // C0 and above
    std::uint32_t lead3;         // E0 and above
    std::uint32_t lead4;         // F0 and above
    std::uint32_t unhandled;     // F8 and above

    VELNOTRA_KERNEL_TARGET ByteClasses shifted_down(unsigned by) const noexcept {
        return {continuation >> by, lead2 >> by, lead3 >> by, lead4 >> by, unhandled >> by};
    }
};

VELNOTRA_KERNEL_TARGET inline std::uint32_t byte_mask(__m128i bytes) noexcept {
    return static_cast<std::uint32_t>(_mm_movemask_epi8(bytes));
}

VELNOTRA_KERNEL_TARGET inline ByteClasses classify_16(const unsigned char* bytes) noexcept {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
    // Signed, 80..BF are -128..-65 and C0..FF are -64..-1.
    const std::uint32_t high = byte_mask(v);
    const std::uint32_t continuation = byte_mask(_mm_cmplt_epi8(v, _mm_set1_epi8(-64)));
    return {continuation, high & ~continuation,
            high & byte_mask(_mm_cmpgt_epi8(v, _mm_set1_epi8(-33))),
            high & byte_mask(_mm_cmpgt_epi8(v, _mm_set1_epi8(-17))),
            high & byte_mask(_mm_cmpgt_epi8(v, _mm_set1_epi8(-9)))};
}

// The walk over blocks of at most 16 bytes, each starting at a place the walk
// reaches, until end: for the last bytes of a text and after a main block
// that did not pass.  Each block waits for the one before, which is fine for
// the few it takes.  The last block of a text of 16 bytes or more is read as
// the 16 bytes that end at end, of which the ones before the block are
// dropped; a text below 16 bytes is left to the plain walk.
template <typename Popcount>
VELNOTRA_KERNEL_TARGET BlockWalk walk_short_blocks(const unsigned char* text, std::size_t at,
                                                   std::size_t end, std::size_t characters,
                                                   std::size_t max_characters,
                                                   Popcount popcount) noexcept {
    while (at < end) {
        const std::size_t left = end - at;
        std::size_t size = 16;
        ByteClasses classes;
        if (left >= 16) {
            classes = classify_16(text + at);
        } else if (end >= 16) {
            size = left;
            classes = classify_16(text + end - 16).shifted_down(static_cast<unsigned>(16 - left));
        } else {
            break;
        }
        const std::uint32_t within = (std::uint32_t{1} << size) - 1;
        const std::uint32_t claimed =
            (classes.lead2 << 1) | (classes.lead3 << 2) | (classes.lead4 << 3);
        const std::uint32_t mismatch =
            ((claimed ^ classes.continuation) | classes.unhandled) & within;
        if (mismatch != 0)
            return {at, characters, at + static_cast<std::size_t>(__builtin_ctz(mismatch))};
        const std::size_t taken = size - popcount(classes.continuation & within);
        if (max_characters - characters < taken) break;
        characters += taken;
        // The last character may claim bytes past the block: they are
        // stepped over unread, as the walk does.
        at += size + popcount(claimed >> size);
    }
    return {at, characters, end};
}

// Zero bytes, then bytes of all ones: loading kKeepFrom + 64 - n gives a
// mask that clears the first n bytes of a block.
alignas(64) constexpr unsigned char kKeepFrom[128] = {
    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,
    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,
    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,
    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

// Checks a block of 64 bytes whose first bytes follow previous: returns
// false when a byte is claimed but no continuation byte, or the other way
// round, or F8 or above; otherwise stores its continuation bytes in
// continuations.  Ops supplies the vectors:
//   Vector, kWidth (bytes per vector), load, zero, and_, or_, xor_,
//   shifted<N>(current, previous): the bytes N places before each byte,
//   saturating_sub(v, byte), is_continuation(v), high_bits(v): bit 7 of
//   every byte as a mask, continuation_count(masks), popcount(uint32).
template <typename Ops, std::size_t kVectors>
VELNOTRA_KERNEL_TARGET bool check_block(const typename Ops::Vector (&v)[kVectors],
                                        typename Ops::Vector previous,
                                        typename Ops::Vector (&continuations)[kVectors]) noexcept {
    using Vector = typename Ops::Vector;
    // Bit 7 of each byte of errors: claimed and continuation differ, or the
    // byte is F8 or above.  Bit 7 of a saturating difference tells whether
    // the byte before is C0 or above, two before E0 or above, three before
    // F0 or above.
    Vector errors = Ops::zero();
#pragma GCC unroll 4
    for (std::size_t k = 0; k < kVectors; ++k) {
        const Vector before = k == 0 ? previous : v[k - 1];
        const Vector claimed =
            Ops::or_(Ops::or_(Ops::saturating_sub(Ops::template shifted<1>(v[k], before), 0x40),
                              Ops::saturating_sub(Ops::template shifted<2>(v[k], before), 0x60)),
                     Ops::saturating_sub(Ops::template shifted<3>(v[k], before), 0x70));
        continuations[k] = Ops::is_continuation(v[k]);
        errors = Ops::or_(errors, Ops::or_(Ops::xor_(claimed, continuations[k]),
                                           Ops::saturating_sub(v[k], 0x78)));
    }
    return Ops::high_bits(errors) == 0;
}

// The main walk over blocks of 64 bytes.
template <typename Ops>
VELNOTRA_KERNEL_TARGET BlockWalk walk_blocks(const unsigned char* text, std::size_t from,
                                             std::size_t end, std::size_t max_characters) noexcept {
    using Vector = typename Ops::Vector;
    constexpr std::size_t kBlock = 64;
    constexpr std::size_t kVectors = kBlock / Ops::kWidth;

    std::size_t at = from;
    std::size_t characters = 0;
    Vector previous = Ops::zero();
    // The last three bytes of previous claim nothing in the next block.
    bool previous_claims_none = true;

    while (end - at >= kBlock) {
        Vector v[kVectors];
        Vector any = Ops::zero();
#pragma GCC unroll 4
        for (std::size_t k = 0; k < kVectors; ++k) {
            v[k] = Ops::load(text + at + k * Ops::kWidth);
            any = Ops::or_(any, v[k]);
        }
        std::size_t taken = kBlock;
        if (!previous_claims_none || Ops::high_bits(any) != 0) {
            Vector continuations[kVectors];
            if (!check_block<Ops>(v, previous, continuations)) break;
            taken = kBlock - Ops::continuation_count(continuations);
        }
        if (max_characters - characters < taken) break;
        characters += taken;
        at += kBlock;
        previous = v[kVectors - 1];
        previous_claims_none = (Ops::high_bits(previous) >> (Ops::kWidth - 3)) == 0;
    }

    // The place the walk reaches: past the character that the last block
    // taken may have left running into the next.
    if (at != from && !previous_claims_none) at += reach_past(text, from, at);

    // Fewer than 64 bytes left: the 64 bytes that end at end are checked as
    // one more block, those before the walk's place cleared to zero bytes,
    // which claim nothing and are not counted.
    if (at < end && end - at < kBlock && end >= kBlock) {
        const std::size_t base = end - kBlock;
        const std::size_t cleared = at - base;
        Vector v[kVectors];
#pragma GCC unroll 4
        for (std::size_t k = 0; k < kVectors; ++k) {
            v[k] = Ops::and_(Ops::load(text + base + k * Ops::kWidth),
                             Ops::load(kKeepFrom + kBlock - cleared + k * Ops::kWidth));
        }
        Vector continuations[kVectors];
        if (check_block<Ops>(v, Ops::zero(), continuations)) {
            const std::size_t taken = kBlock - cleared - Ops::continuation_count(continuations);
            if (max_characters - characters >= taken)
                return {end + reach_past(text, at, end), characters + taken, end};
        }
    }
    return walk_short_blocks(text, at, end, characters, max_characters, Ops::popcount);
}

}  // namespace
}  // namespace detail
}  // namespace velnotra
