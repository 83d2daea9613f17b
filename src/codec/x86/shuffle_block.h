// A block of the SSSE3 and AVX2 kernels: 16-entry byte shuffles for every
// table, byte masks for the classes.
//
// Included after codec/kernel_loop.h by a kernel file that defines Ops, its
// vector operations (all VELNOTRA_KERNEL_TARGET):
//
//   Vec, kWidth               the vector type and its width in bytes
//   load(p), store(p, v)      unaligned
//   row(p)                    16 table bytes at p in every 16-byte lane
//   splat(byte)
//   bit_and, bit_or, bit_xor, add, sub (bytewise), max_u8, equal
//   shift_left<n>(v), shift_right_4(v)   within 16-bit lanes
//   shuffle(table, index)     per lane; an index with bit 7 set gives 0
//   select(a, b, mask)        b where mask bytes (0x00 or 0xFF) are set
//   select_top(a, b, m)       b where bit 7 of the byte of m is set
//   top_bits(v)               bit 7 of every byte, as a mask
//   expand(bits)              0xFF in the bytes whose bits are set
//   kCheapSelect              whether select is one instruction: the byte
//                             map is then a tree of selects, otherwise a
//                             chain of shuffles of row differences
#pragma once

#ifndef VELNOTRA_KERNEL_TARGET
#error "define VELNOTRA_KERNEL_TARGET before including codec/shuffle_block.h"
#endif

#include <cstddef>
#include <cstdint>

#include "codec/codec_tables.h"
#include "codec/x86/shuffle_short.h"

namespace velnotra {
namespace {

// Lead bytes of a length above k, for k = 1..5.
inline constexpr std::uint8_t kLeadAboveByte[kLongestSequence] = {0, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC};

template <class Ops, CodecDirection kDirection>
class ShuffleBlock {
    using Vec = typename Ops::Vec;
    static constexpr bool kScramble = kDirection == CodecDirection::kScramble;

  public:
    static constexpr std::size_t kWidth = Ops::kWidth;
    static constexpr bool kPartial = false;

    VELNOTRA_KERNEL_TARGET explicit ShuffleBlock(const CodecTables& tables) noexcept {
        load_start_rows<Ops, kDirection>(tables, rows_);
        rotate_low_ = Ops::row(tables.rotate_low);
        rotate_high_ = Ops::row(tables.rotate_high);
        lead_xor_high_ = Ops::row(tables.lead_xor_high);
        lead_xor_f_ = Ops::row(tables.lead_xor_f);
        for (std::size_t k = 0; k < kLongestSequence; ++k) {
            position_xor_[k] = Ops::splat(tables.position_xor[k]);
            lead_above_[k] = Ops::splat(kLeadAboveByte[k]);
        }
        low_nibble_ = Ops::splat(0x0F);
    }

    VELNOTRA_KERNEL_TARGET std::uint64_t run(const unsigned char* in, unsigned char* out,
                                             std::uint64_t behind) const noexcept {
        const Vec bytes = Ops::load(in);
        const Vec back5 = Ops::load(in - 5);
        // No lead byte in the block or in the five bytes before it.
        if (Ops::top_bits(kScramble ? Ops::bit_or(bytes, back5)
                                    : Ops::bit_or(lead_marks(bytes), lead_marks(back5))) == 0) {
            Ops::store(out, starts(bytes));
            return 0;
        }
        // The test of the bytes first: random bytes fail it every time,
        // while what lies behind changes from block to block.
        const bool no_long_leads =
            Ops::top_bits(at_least(Ops::max_u8(bytes, back5), lead_above_[3])) == 0;
        if (no_long_leads && behind == 0 && short_sequences(in, bytes, out)) return 0;
        Vec at[kLongestSequence] = {
            bytes, Ops::load(in - 1), Ops::load(in - 2), Ops::load(in - 3), Ops::load(in - 4),
            back5};
        for (std::size_t k = 1; k < kLongestSequence; ++k) {
            at[k] = at_least(at[k], lead_above_[k]);
            if (behind != 0) at[k] = Ops::bit_and(at[k], Ops::expand(~behind_clears(behind, k)));
        }
        const Vec leads = at_least(bytes, lead_above_[1]);
        Vec continuation = any_position(at);
        std::uint64_t misread = Ops::top_bits(Ops::bit_and(leads, continuation));
        if (misread != 0) {
            // A block's masks fit 32 bits, which the 32-bit build settles in
            // one register each.
            static_assert(kWidth <= 32);
            std::uint32_t by_length[kLongestSequence] = {};
            std::uint32_t at_bits[kLongestSequence] = {};
            for (std::size_t k = 1; k < kLongestSequence; ++k) {
                by_length[k] =
                    static_cast<std::uint32_t>(Ops::top_bits(at_least(bytes, lead_above_[k])));
                at_bits[k] = static_cast<std::uint32_t>(Ops::top_bits(at[k]));
            }
            misread = settle_misread_leads(by_length, at_bits);
            for (std::size_t k = 1; k < kLongestSequence; ++k) at[k] = Ops::expand(at_bits[k]);
            continuation = any_position(at);
        }
        Ops::store(out, translated<kBehind>(bytes, at, continuation));
        return misread >> (kWidth - kBehind);
    }

  private:
    // A block in which every sequence is of two or three bytes and none
    // holds a lead byte among its continuation bytes, with none misread
    // behind it: the text of most languages.  No byte from five before the
    // block on is 0xF0 or above (the caller has found that), so only the
    // first two positions can occur and each byte's class comes from two
    // look-backs; without a lead byte among them, nothing needs settling.
    // Translates and stores such a block; returns false, having written
    // nothing, for any other.
    VELNOTRA_KERNEL_TARGET bool short_sequences(const unsigned char* in, Vec bytes,
                                                unsigned char* out) const noexcept {
        const Vec at[3] = {bytes, at_least(Ops::load(in - 1), lead_above_[1]),
                           at_least(Ops::load(in - 2), lead_above_[2])};
        const Vec continuation = Ops::bit_or(at[1], at[2]);
        if (Ops::top_bits(Ops::bit_and(at_least(bytes, lead_above_[1]), continuation)) != 0)
            return false;
        Ops::store(out, translated<2>(bytes, at, continuation));
        return true;
    }

    // Every byte by its class, where at[k] holds position k (k = 1 to kLast,
    // the highest that occurs in the block).
    template <std::size_t kLast>
    VELNOTRA_KERNEL_TARGET Vec translated(Vec bytes, const Vec (&at)[kLast + 1],
                                          Vec continuation) const noexcept {
        const Vec low = Ops::bit_and(bytes, low_nibble_);
        const Vec high = Ops::bit_and(Ops::shift_right_4(bytes), low_nibble_);
        const Vec rotated =
            Ops::bit_xor(Ops::shuffle(rotate_low_, low), Ops::shuffle(rotate_high_, high));
        // The XOR of each byte: by its lead byte's length, or by its position.
        // Lead bytes from 0xF0 up need their low nibble too, and occur only
        // where longer sequences can.
        Vec mix = Ops::shuffle(lead_xor_high_, high);
        if (kLast > 2) {
            const Vec long_leads = at_least(bytes, lead_above_[3]);
            mix = Ops::bit_or(mix, Ops::bit_and(long_leads, Ops::shuffle(lead_xor_f_, low)));
        }
        for (std::size_t k = 1; k <= kLast; ++k) mix = Ops::select(mix, position_xor_[k], at[k]);

        const Vec base = Ops::select(starts(bytes), rotated, continuation);
        return Ops::bit_xor(base, mix);
    }

    VELNOTRA_KERNEL_TARGET static Vec any_position(const Vec (&at)[kLongestSequence]) noexcept {
        return Ops::bit_or(Ops::bit_or(Ops::bit_or(at[1], at[2]), Ops::bit_or(at[3], at[4])),
                           at[5]);
    }

    VELNOTRA_KERNEL_TARGET Vec at_least(Vec bytes, Vec bound) const noexcept {
        return Ops::equal(Ops::max_u8(bytes, bound), bytes);
    }

    // Bit 7 set for the bytes 0xC0 and above.
    VELNOTRA_KERNEL_TARGET static Vec lead_marks(Vec bytes) noexcept {
        return Ops::bit_and(bytes, Ops::add(bytes, bytes));
    }

    // byte_map for bytes outside any sequence (codec/x86/shuffle_short.h).
    VELNOTRA_KERNEL_TARGET Vec starts(Vec bytes) const noexcept {
        return map_start_bytes<Ops, kDirection>(rows_, low_nibble_, bytes);
    }

    Vec rows_[8];
    Vec rotate_low_;
    Vec rotate_high_;
    Vec lead_xor_high_;
    Vec lead_xor_f_;
    Vec position_xor_[kLongestSequence];
    Vec lead_above_[kLongestSequence];
    Vec low_nibble_;
};

}  // namespace
}  // namespace velnotra
