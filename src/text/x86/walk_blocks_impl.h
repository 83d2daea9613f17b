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
// before E0 or above, or three before F0 or above.  A block that fails this
// check (a claimed byte that is no continuation byte, a lead of F8 and above)
// is settled on bit masks instead: which of its bytes the walk reaches,
// whatever they are (settle_block).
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

#include "text/utf8.h"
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

// The longest character the walk knows: FC and FD claim five bytes.
inline constexpr std::size_t kLongestClaim = 6;

// Bit 7 of a saturating difference with 0x80 - b tells a byte of b or above:
// C0, E0, F0, F8, FC and FE.
inline constexpr int kLeadBelow[] = {0x40, 0x60, 0x70, 0x78, 0x7C, 0x7E};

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

// Checks a block of 64 bytes whose first bytes follow previous: bit 7 is set
// in each byte of the result that is claimed but no continuation byte, or
// the other way round, or F8 or above; its continuation bytes go to
// continuations.  Ops supplies the vectors:
//   Vector, kWidth (bytes per vector), load, zero, and_, or_, xor_,
//   shifted<N>(current, previous): the bytes N places before each byte,
//   saturating_sub(v, byte), is_continuation(v), high_bits(v): bit 7 of
//   every byte as a mask, any_high(v) and any_high_in_last_3(v): whether
//   bit 7 is set in any byte, or in any of the last three, continuation_count(masks),
//   popcount(uint32).
template <typename Ops, std::size_t kVectors>
VELNOTRA_KERNEL_TARGET typename Ops::Vector block_errors(
    const typename Ops::Vector (&v)[kVectors], typename Ops::Vector previous,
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
    return errors;
}

// block_errors as a verdict: whether the block passes.
template <typename Ops, std::size_t kVectors>
VELNOTRA_KERNEL_TARGET bool check_block(const typename Ops::Vector (&v)[kVectors],
                                        typename Ops::Vector previous,
                                        typename Ops::Vector (&continuations)[kVectors]) noexcept {
    return !Ops::any_high(block_errors<Ops>(v, previous, continuations));
}

// A block of 64 bytes as bit masks, bit j for byte j: at_least[k] holds the
// bytes that begin a character of k bytes or more (k = 2..6) when the walk
// reaches them.  FE and FF are characters of one byte.  Returns the bytes of
// F8 and above, which the check never passes.
// Always inlined: the settled loop and the last block both call it, and a
// call would take the masks out of registers in the loop.
template <typename Ops, std::size_t kVectors>
[[gnu::always_inline]] VELNOTRA_KERNEL_TARGET inline std::uint64_t classify_block(
    const typename Ops::Vector (&v)[kVectors],
    std::uint64_t (&at_least)[kLongestClaim + 1]) noexcept {
    std::uint64_t from[6] = {};
#pragma GCC unroll 4
    for (std::size_t k = 0; k < kVectors; ++k) {
#pragma GCC unroll 6
        for (std::size_t c = 0; c < 6; ++c)
            from[c] |= std::uint64_t{Ops::high_bits(Ops::saturating_sub(v[k], kLeadBelow[c]))}
                       << (k * Ops::kWidth);
    }
    at_least[0] = at_least[1] = ~std::uint64_t{0};
    for (std::size_t length = 2; length <= kLongestClaim; ++length)
        at_least[length] = from[length - 2] & ~from[5];
    return from[3];
}

// The bytes that the characters beginning at the bytes of leads claim, and
// those that carry (bits 0 to 4) says a character from before the block
// claims.
VELNOTRA_KERNEL_TARGET inline std::uint64_t claimed_by(
    const std::uint64_t (&at_least)[kLongestClaim + 1], std::uint64_t leads,
    std::uint64_t carry) noexcept {
    std::uint64_t claimed = carry;
    for (std::size_t length = 2; length <= kLongestClaim; ++length)
        claimed |= (leads & at_least[length]) << (length - 1);
    return claimed;
}

// Settles which bytes of a block the walk reaches, given the bytes that a
// character from before it claims (carry).  A byte is reached when nothing
// reached claims it; a lead byte that nothing claims is reached for certain,
// and whatever it claims is not, so dropping those leads and claiming again
// settles the block in as many rounds as claimed leads follow one another.
// Returns the bytes claimed (the others are reached) and leaves in leads the
// lead bytes the walk reaches.
VELNOTRA_KERNEL_TARGET inline std::uint64_t settle_block(
    const std::uint64_t (&at_least)[kLongestClaim + 1], std::uint64_t carry,
    std::uint64_t& leads) noexcept {
    leads = at_least[2] & ~carry;
    std::uint64_t claimed = claimed_by(at_least, leads, carry);
    while ((leads & claimed) != 0) {
        leads &= ~claimed_by(at_least, leads & ~claimed, carry);
        claimed = claimed_by(at_least, leads, carry);
    }
    return claimed;
}

// The bytes of the next block that the last character of a settled block
// claims, as carry bits, given the 64 bytes of the block and the leads
// settle_block left.  Only the last lead the walk reaches can claim past
// the block: one before it that did would claim it.
VELNOTRA_KERNEL_TARGET inline std::uint64_t spill_of(const unsigned char* bytes,
                                                     std::uint64_t leads) noexcept {
    const auto last = static_cast<std::size_t>(63 - __builtin_clzll(leads | 1));
    const std::size_t reach = last + Utf8SequenceLength[bytes[last]];
    return reach > 64 ? (std::uint64_t{1} << (reach - 64)) - 1 : 0;
}

// settle_block for a block of which carry, the claims of a character from
// before it, holds the first bytes (bits 0 to 4, none above a clear bit),
// and the carry for the next block.  The block is settled as if nothing
// claimed into it: where that walk reaches the first byte carry leaves, the
// two walks coincide from there on.  So only the rare block where it does
// not waits for the block before it, and the blocks of a text are settled
// side by side rather than one after the other.
VELNOTRA_KERNEL_TARGET inline std::uint64_t settle_block_after(
    const std::uint64_t (&at_least)[kLongestClaim + 1], const unsigned char* bytes,
    std::uint64_t& carry) noexcept {
    std::uint64_t leads;
    std::uint64_t claimed = settle_block(at_least, 0, leads);
    if ((claimed & (carry + 1)) != 0) {
        claimed = settle_block(at_least, carry, leads);
    } else {
        claimed |= carry;
    }
    carry = spill_of(bytes, leads);
    return claimed;
}

// The characters of the 64-byte block at bytes, loaded in v, settled; carry
// goes in for this block and comes out for the next.  well_formed tells
// whether the check would have passed the block: no lead byte claimed, none
// of F8 and above.
template <typename Ops, std::size_t kVectors>
VELNOTRA_KERNEL_TARGET inline std::size_t settled_characters(
    const typename Ops::Vector (&v)[kVectors], const unsigned char* bytes, std::uint64_t& carry,
    bool& well_formed) noexcept {
    static_assert(kVectors * Ops::kWidth == 64);
    std::uint64_t at_least[kLongestClaim + 1];
    const std::uint64_t unhandled = classify_block<Ops>(v, at_least);
    const std::uint64_t leads = at_least[2] & ~carry;
    const std::uint64_t claimed = settle_block_after(at_least, bytes, carry);
    well_formed = unhandled == 0 && (leads & claimed) == 0;
    return 64 - Ops::popcount(static_cast<std::uint32_t>(claimed)) -
           Ops::popcount(static_cast<std::uint32_t>(claimed >> 32));
}

// Settled blocks in a row that must be well-formed before the check takes
// over again: in malformed text most blocks hold a fault, and a check that
// fails on every other block costs more than settling them.
inline constexpr std::size_t kCleanBlocks = 4;

// The settled loop over blocks sorted and settled beforehand
// (settle_classified_blocks_avx2): only a block that the walk enters where
// its own settling does not is settled again, with the carry.
template <typename Popcount64>
VELNOTRA_KERNEL_TARGET SettledEnd settle_classified(const ClassifiedBatch& batch, std::size_t count,
                                                    const unsigned char* text,
                                                    std::size_t max_characters, SettledRun& run,
                                                    Popcount64 popcount64) noexcept {
    SettledRun walk = run;
    SettledEnd ended = SettledEnd::batch;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint64_t carry = walk.carry;
        std::uint64_t claimed = batch.claimed[i];
        std::uint64_t spill = batch.spill[i];
        if ((claimed & (carry + 1)) != 0) {
            std::uint64_t at_least[kLongestClaim + 1];
            at_least[0] = at_least[1] = ~std::uint64_t{0};
            for (std::size_t length = 2; length <= kLongestClaim; ++length)
                at_least[length] = batch.at_least[length - 2][i];
            std::uint64_t leads;
            claimed = settle_block(at_least, carry, leads);
            spill = spill_of(text + walk.at, leads);
        } else {
            claimed |= carry;
        }
        const std::size_t taken = 64 - popcount64(claimed);
        if (max_characters - walk.characters < taken) {
            walk.claimed = claimed;
            ended = SettledEnd::stopped;
            break;
        }
        const bool well_formed =
            batch.unhandled[i] == 0 && (batch.at_least[0][i] & ~carry & claimed) == 0;
        walk.characters += taken;
        walk.at += 64;
        walk.carry = spill;
        walk.clean = well_formed && spill == 0 ? walk.clean + 1 : 0;
        if (walk.clean == kCleanBlocks) {
            ended = SettledEnd::hand_back;
            break;
        }
    }
    run = walk;
    return ended;
}

// The claims of `reach` bytes past a block boundary as carry bits.
VELNOTRA_KERNEL_TARGET inline std::uint64_t carry_of_reach(std::size_t reach) noexcept {
    return (std::uint64_t{1} << reach) - 1;
}

// The index of set bit n (from 0) of bits, which has more than n set bits.
template <typename Popcount>
VELNOTRA_KERNEL_TARGET std::size_t nth_set_bit(std::uint64_t bits, std::size_t n,
                                               Popcount popcount) noexcept {
    auto word = static_cast<std::uint32_t>(bits);
    std::size_t base = 0;
    const std::size_t low = popcount(word);
    if (n >= low) {
        n -= low;
        word = static_cast<std::uint32_t>(bits >> 32);
        base = 32;
    }
    for (; n > 0; --n) word &= word - 1;
    return base + static_cast<std::size_t>(__builtin_ctz(word));
}

// at_least (classify_block) of 16 bytes, the first drop of them dropped.
VELNOTRA_KERNEL_TARGET inline void classify_16_at_least(
    const unsigned char* bytes, unsigned drop,
    std::uint64_t (&at_least)[kLongestClaim + 1]) noexcept {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
    std::uint64_t from[6];
    for (std::size_t c = 0; c < 6; ++c)
        from[c] =
            byte_mask(_mm_subs_epu8(v, _mm_set1_epi8(static_cast<char>(kLeadBelow[c])))) >> drop;
    at_least[0] = at_least[1] = ~std::uint64_t{0};
    for (std::size_t length = 2; length <= kLongestClaim; ++length)
        at_least[length] = from[length - 2] & ~from[5];
}

// The walk over blocks of at most 16 bytes, each starting at a place the walk
// reaches, until end: for the last bytes of a text.  A block of well-formed
// characters passes the check; any other is settled (settle_block).  Each
// block waits for the one before, which is fine for the few it takes.  The
// last block of a text of 16 bytes or more is read as the 16 bytes that end
// at end, of which the ones before the block are dropped; a text below 16
// bytes is left to the plain walk.
template <typename Popcount>
VELNOTRA_KERNEL_TARGET BlockWalk walk_short_blocks(const unsigned char* text, std::size_t at,
                                                   std::size_t end, std::size_t characters,
                                                   std::size_t max_characters,
                                                   Popcount popcount) noexcept {
    while (at < end) {
        const std::size_t left = end - at;
        std::size_t size = 16;
        const unsigned char* bytes = text + at;
        unsigned drop = 0;
        if (left < 16) {
            if (end < 16) break;
            size = left;
            bytes = text + end - 16;
            drop = static_cast<unsigned>(16 - left);
        }
        const ByteClasses classes = classify_16(bytes).shifted_down(drop);
        const std::uint32_t within = (std::uint32_t{1} << size) - 1;
        // 32-bit masks: the claims of 16 bytes end within 21 bits.
        std::uint32_t claimed = (classes.lead2 << 1) | (classes.lead3 << 2) | (classes.lead4 << 3);
        if ((((claimed ^ classes.continuation) | classes.unhandled) & within) != 0) {
            std::uint64_t at_least[kLongestClaim + 1];
            classify_16_at_least(bytes, drop, at_least);
            std::uint64_t leads;
            claimed = static_cast<std::uint32_t>(settle_block(at_least, 0, leads));
        }
        const std::uint32_t reached = ~claimed & within;
        const std::size_t taken = popcount(reached);
        if (max_characters - characters < taken)
            return {at + nth_set_bit(reached, max_characters - characters, popcount),
                    max_characters, end};
        characters += taken;
        // The last character may claim bytes past the block: they are
        // stepped over unread, as the walk does.
        at += size + static_cast<std::size_t>(__builtin_ctz(~(claimed >> size)));
    }
    return {at, characters, end};
}

// The main walk over blocks of 64 bytes.  ASCII blocks that nothing claims
// into are taken at once, well-formed ones by the check.  From a block the
// check rejects on, blocks are settled on bit masks, whatever their bytes,
// until kCleanBlocks in a row are well-formed and the last leaves nothing
// claimed in the next; then the check takes over again.  So malformed text and random bytes stay in
// blocks too, and the checked loop stays as lean as for well-formed text alone.
//
// With kSettleFirst, the walk starts at a block the caller's check
// rejected, which it settles without checking it again.
template <typename Ops, bool kSettleFirst = false>
VELNOTRA_KERNEL_TARGET BlockWalk walk_blocks(const unsigned char* text, std::size_t from,
                                             std::size_t end, std::size_t max_characters) noexcept {
    using Vector = typename Ops::Vector;
    constexpr std::size_t kBlock = 64;
    constexpr std::size_t kVectors = kBlock / Ops::kWidth;

    std::size_t at = from;
    std::size_t characters = 0;
    // What the bytes before the block at `at` claim in it: in the checked
    // loop, the claims of the last bytes of previous (none when
    // previous_claims_none) and carry 0; in the settled loop, carry holds
    // the claimed bytes (bits 0 to 4).  Nothing before from claims anything.
    Vector previous = Ops::zero();
    bool previous_claims_none = true;
    std::uint64_t carry = 0;
    bool stopped = false;  // max_characters reached
    bool settle_first = kSettleFirst;

    while (!stopped && end - at >= kBlock) {
        bool rejected = settle_first;
        settle_first = false;
        while (!rejected && end - at >= kBlock) {
            Vector v[kVectors];
            Vector any = Ops::zero();
#pragma GCC unroll 4
            for (std::size_t k = 0; k < kVectors; ++k) {
                v[k] = Ops::load(text + at + k * Ops::kWidth);
                any = Ops::or_(any, v[k]);
            }
            std::size_t taken = kBlock;
            if (!previous_claims_none || Ops::any_high(any)) {
                Vector continuations[kVectors];
                if (!check_block<Ops>(v, previous, continuations)) {
                    rejected = true;
                    break;
                }
                taken = kBlock - Ops::continuation_count(continuations);
            }
            if (max_characters - characters < taken) {
                stopped = true;
                break;
            }
            characters += taken;
            at += kBlock;
            previous = v[kVectors - 1];
            previous_claims_none = !Ops::any_high_in_last_3(previous);
        }
        if (!rejected) break;

        // The claims of the blocks the check took, as carry bits.
        carry = previous_claims_none ? 0 : carry_of_reach(reach_past(text, from, at));
        previous = Ops::zero();
        previous_claims_none = true;
        bool well_formed = false;
        std::size_t clean = 0;  // well-formed blocks in a row, nothing claimed past them
        while (end - at >= kBlock) {
            Vector v[kVectors];
#pragma GCC unroll 4
            for (std::size_t k = 0; k < kVectors; ++k)
                v[k] = Ops::load(text + at + k * Ops::kWidth);
            std::uint64_t next_carry = carry;
            const std::size_t taken =
                settled_characters<Ops>(v, text + at, next_carry, well_formed);
            if (max_characters - characters < taken) {
                stopped = true;
                break;
            }
            characters += taken;
            at += kBlock;
            carry = next_carry;
            clean = well_formed && carry == 0 ? clean + 1 : 0;
            if (clean == kCleanBlocks) break;
        }
        if (carry != 0) break;
    }

    // The place the walk reaches: past the character that the last block
    // taken may have left running into the next.
    if (carry != 0) {
        at += 32 - static_cast<std::size_t>(__builtin_clz(static_cast<unsigned>(carry)));
    } else if (at != from && !previous_claims_none) {
        at += reach_past(text, from, at);
    }

    // Fewer than 64 bytes left: the 64 bytes that end at end are one more
    // block, those before the walk's place cleared to zero bytes, which claim
    // nothing and are not counted.  The check takes it when it is
    // well-formed and the walk may take all its characters; otherwise it is
    // settled.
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
        std::uint64_t at_least[kLongestClaim + 1];
        classify_block<Ops>(v, at_least);
        std::uint64_t leads;
        const std::uint64_t claimed = settle_block(at_least, 0, leads);
        const std::uint64_t spill = spill_of(text + base, leads);
        const std::uint64_t reached = ~claimed & ~carry_of_reach(cleared);
        const std::size_t taken = Ops::popcount(static_cast<std::uint32_t>(reached)) +
                                  Ops::popcount(static_cast<std::uint32_t>(reached >> 32));
        if (max_characters - characters < taken)
            return {base + nth_set_bit(reached, max_characters - characters, Ops::popcount),
                    max_characters, end};
        const std::size_t past =
            spill == 0 ? 0
                       : 32 - static_cast<std::size_t>(__builtin_clz(static_cast<unsigned>(spill)));
        return {end + past, characters + taken, end};
    }
    return walk_short_blocks(text, at, end, characters, max_characters, Ops::popcount);
}

}  // namespace
}  // namespace detail
}  // namespace velnotra
