// The loop every kernel shares: byte tables and eight-byte words on the
// scalar side, blocks of vector width on the vector side.
//
// Each kernel file defines VELNOTRA_KERNEL_TARGET (its target attribute, or
// nothing) before it includes this header, and gets its own copy of all of it
// in an unnamed namespace: code compiled for one instruction set must never
// be shared with a file compiled for another.
//
// A block of vector width can be classified on its own when the bytes before
// it are known: byte j of the block is the continuation byte at position k of
// a sequence exactly when byte j - k is a lead byte of a length above k.  That
// holds as long as no lead byte is itself taken as a continuation byte (a
// lead byte followed too early by another lead byte, which only text that is
// not UTF-8 holds).  So a block is classified by comparisons, each byte
// translated by its class, and the block checked for such misread lead bytes;
// where there are any, its classes are settled on bit masks
// (settle_misread_leads) before it is translated, and the misread lead bytes
// among its last five bytes are handed to the next block.
#pragma once

#ifndef VELNOTRA_KERNEL_TARGET
#error "define VELNOTRA_KERNEL_TARGET before including codec/kernel_loop.h"
#endif

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "codec/codec_tables.h"

namespace velnotra {
namespace {

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "the word forms take byte 0 as the lowest byte of a word");

inline constexpr std::uint64_t kEveryByte = 0x0101010101010101u;
inline constexpr std::uint64_t kTopBitOfEveryByte = 0x8080808080808080u;
inline constexpr std::uint64_t kTopTwoBitsOfEveryByte = 0xC0C0C0C0C0C0C0C0u;

// Room the scalar loop needs from its position on: a lead byte and the word
// of eight bytes after it, or a word of eight bytes outside any sequence.
inline constexpr std::size_t kScalarRoom = 9;

VELNOTRA_KERNEL_TARGET inline std::uint64_t load_word(const unsigned char* bytes) noexcept {
    std::uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

VELNOTRA_KERNEL_TARGET inline void store_word(unsigned char* bytes, std::uint64_t word) noexcept {
    std::memcpy(bytes, &word, sizeof word);
}

// Bit 7 of every byte of word that is a lead byte (0xC0 and above).
VELNOTRA_KERNEL_TARGET inline std::uint64_t lead_bytes_of(std::uint64_t word) noexcept {
    return word & (word << 1) & kTopBitOfEveryByte;
}

// What the scalar loop needs besides the tables: the continuation operation
// on eight bytes at once, as shifts and masks.
struct WordForms {
    const CodecTables* tables;
    std::uint64_t position_xor;  // X[1] to X[5] in bytes 0 to 4
    std::uint64_t shifted_left_part;
    std::uint64_t shifted_right_part;
    unsigned left;
};

VELNOTRA_KERNEL_TARGET inline WordForms make_word_forms(const CodecTables& tables) noexcept {
    WordForms forms{};
    forms.tables = &tables;
    for (std::size_t position = 1; position < kLongestSequence; ++position)
        forms.position_xor |= std::uint64_t{tables.position_xor[position]} << (8 * (position - 1));
    forms.left = tables.rotate_left;
    const unsigned low_bits = (1u << forms.left) - 1u;
    forms.shifted_left_part = kEveryByte * (0x3Fu & ~low_bits);
    forms.shifted_right_part = kEveryByte * low_bits;
    return forms;
}

// rotate_map applied to each byte of word.
VELNOTRA_KERNEL_TARGET inline std::uint64_t rotate_word(std::uint64_t word,
                                                        const WordForms& forms) noexcept {
    return (word & kTopTwoBitsOfEveryByte) | ((word << forms.left) & forms.shifted_left_part) |
           ((word >> (6 - forms.left)) & forms.shifted_right_part);
}

// Whole sequences from the boundary i on, until a boundary at stop or later
// whose five bytes before it hold no lead byte taken as a continuation byte,
// or until fewer than kScalarRoom bytes are left before limit.  Writes up to
// eight bytes past a sequence (never past limit); what follows rewrites them.
// Returns the boundary where it stopped.
VELNOTRA_KERNEL_TARGET inline std::size_t scalar_run(const WordForms& forms,
                                                     const unsigned char* in, std::size_t i,
                                                     std::size_t& stop, std::size_t limit,
                                                     unsigned char* out) noexcept {
    const std::uint8_t* byte_map = forms.tables->byte_map;
    while (i < stop && limit - i >= kScalarRoom) {
        const std::uint64_t word = load_word(in + i);
        if (lead_bytes_of(word) == 0) {
            // Runs of bytes outside any sequence, eight or sixteen at a time.
            const bool sixteen = limit - i >= 16 && lead_bytes_of(load_word(in + i + 8)) == 0;
            const std::size_t run = sixteen ? 16 : 8;
            for (std::size_t j = 0; j < run; ++j) out[i + j] = byte_map[in[i + j]];
            i += run;
            continue;
        }
        // One character, without a branch on its class: the word after it
        // is written as continuation bytes even for a single byte, and the
        // next character rewrites what is not.
        const unsigned byte = in[i];
        out[i] = byte_map[byte];
        const std::size_t length = kSequenceLengths.length[byte];
        const std::uint64_t following = load_word(in + i + 1);
        store_word(out + i + 1, rotate_word(following, forms) ^ forms.position_xor);
        const std::uint64_t claimed = following & ((std::uint64_t{1} << (8 * (length - 1))) - 1);
        if (lead_bytes_of(claimed) != 0 && stop < i + length + kLongestSequence - 1)
            stop = i + length + kLongestSequence - 1;
        i += length;
    }
    return i;
}

// --- blocks of vector width
//
// A block's classes are bit masks, bit j for byte j of the block:
//   at[k]     byte j is the continuation byte at position k (k = 1..5): byte
//             j - k is a lead byte of a length above k;
//   leads     byte j is 0xC0 or above.
// "behind" carries what a block needs to know of the five bytes before it:
// bit t is set when byte t - 5 (relative to the block) is a lead byte taken
// as a continuation byte, which must not be read as covering anything.

inline constexpr unsigned kBehind = kLongestSequence - 1;

// The bits of at[k] below k that come from bytes behind the block, cleared
// where those bytes are misread lead bytes.
VELNOTRA_KERNEL_TARGET inline std::uint64_t behind_clears(std::uint64_t behind,
                                                          std::size_t k) noexcept {
    return (behind >> (kBehind - k)) & ((std::uint64_t{1} << k) - 1);
}

// The lowest set bit of a nonzero mask, and its width (0 for none).  The
// 32-bit build scans the two halves of a 64-bit mask: its compiler would
// call a library routine for a 64-bit scan.
VELNOTRA_KERNEL_TARGET inline unsigned lowest_bit(std::uint32_t bits) noexcept {
    return static_cast<unsigned>(__builtin_ctz(bits));
}

VELNOTRA_KERNEL_TARGET inline unsigned bit_width(std::uint32_t bits) noexcept {
    return bits == 0 ? 0u : 32u - static_cast<unsigned>(__builtin_clz(bits));
}

VELNOTRA_KERNEL_TARGET inline unsigned lowest_bit(std::uint64_t bits) noexcept {
#if defined(__x86_64__)
    return static_cast<unsigned>(__builtin_ctzll(bits));
#else
    const auto low = static_cast<std::uint32_t>(bits);
    return low != 0 ? lowest_bit(low) : 32u + lowest_bit(static_cast<std::uint32_t>(bits >> 32));
#endif
}

VELNOTRA_KERNEL_TARGET inline unsigned bit_width(std::uint64_t bits) noexcept {
#if defined(__x86_64__)
    return bits == 0 ? 0u : 64u - static_cast<unsigned>(__builtin_clzll(bits));
#else
    const auto high = static_cast<std::uint32_t>(bits >> 32);
    return high != 0 ? 32u + bit_width(high) : bit_width(static_cast<std::uint32_t>(bits));
#endif
}

// The lead bytes among leads that the walk in order finds to be taken as
// continuation bytes, for the few whose class is still in doubt: those that
// cover or are covered by another.  Each is a lead byte unless the last one
// found to be one, or the sequence from behind the block, still covers it.
template <class Mask>
VELNOTRA_KERNEL_TARGET inline Mask walk_doubtful_leads(const Mask (&by_length)[kLongestSequence],
                                                       Mask leads, Mask covered,
                                                       Mask covered_from_behind) noexcept {
    const Mask covered_leads = leads & covered;
    Mask doubt = covered_leads;
    for (std::size_t k = 1; k < kLongestSequence; ++k)
        doubt |= by_length[k] & leads & static_cast<Mask>(covered_leads >> k);
    // The sequence from behind covers a prefix of the block.
    unsigned end = bit_width(covered_from_behind);
    Mask misread = 0;
    for (Mask left = doubt; left != 0; left &= static_cast<Mask>(left - 1)) {
        const unsigned position = lowest_bit(left);
        unsigned length = 2;
        for (std::size_t k = 2; k < kLongestSequence; ++k)
            length += static_cast<unsigned>(by_length[k] >> position) & 1u;
        const bool lead = position >= end;
        misread |= static_cast<Mask>(Mask{!lead} << position);
        end = lead ? position + length : end;
    }
    return misread;
}

// One round of settling: a lead byte that nothing covers is a lead byte for
// certain, and the lead bytes that it covers, or that the sequence from
// behind the block covers, are misread for certain.  at[k] holds the
// classes with every lead byte among leads taken as one, correct below
// bit k (from behind the block).  Drops those misread lead bytes from
// leads and what they cover from at, and returns them.
template <class Mask>
VELNOTRA_KERNEL_TARGET inline Mask drop_surely_misread(Mask& leads,
                                                       Mask (&at)[kLongestSequence]) noexcept {
    Mask covered = 0;
    for (std::size_t k = 1; k < kLongestSequence; ++k) covered |= at[k];
    const Mask sure = leads & static_cast<Mask>(~covered);
    Mask sure_cover = 0;
    for (std::size_t k = 1; k < kLongestSequence; ++k)
        sure_cover |= at[k] & static_cast<Mask>((sure << k) | ((Mask{1} << k) - 1));
    const Mask misread = leads & sure_cover;
    for (std::size_t k = 1; k < kLongestSequence; ++k) at[k] &= static_cast<Mask>(~(misread << k));
    leads &= static_cast<Mask>(~misread);
    return misread;
}

// The lead bytes that a block still holds in doubt after that round, when
// any lead byte among leads is still covered: walks them (see
// walk_doubtful_leads), drops what the misread ones cover from at and
// returns them.
template <class Mask>
VELNOTRA_KERNEL_TARGET inline Mask settle_doubtful_leads(const Mask (&by_length)[kLongestSequence],
                                                         Mask leads,
                                                         Mask (&at)[kLongestSequence]) noexcept {
    Mask covered = 0;
    Mask covered_from_behind = 0;
    for (std::size_t k = 1; k < kLongestSequence; ++k) {
        covered |= at[k];
        covered_from_behind |= at[k] & static_cast<Mask>((Mask{1} << k) - 1);
    }
    if ((leads & covered) == 0) return 0;
    const Mask misread = walk_doubtful_leads(by_length, leads, covered, covered_from_behind);
    for (std::size_t k = 1; k < kLongestSequence; ++k) at[k] &= static_cast<Mask>(~(misread << k));
    return misread;
}

// Settles which lead bytes of a block are taken as continuation bytes.
// by_length[k] holds the lead bytes of a length above k (by_length[1] all
// of them), at[k] the classes as the block found them with every lead byte
// taken as one, correct below bit k.  One round settles the blocks where no
// misread lead byte follows another; what is left in doubt then is walked.
// Leaves the settled classes in at and returns the misread lead bytes.
// Mask holds a block's bytes, in as few registers as the build has for it.
template <class Mask>
VELNOTRA_KERNEL_TARGET inline Mask settle_misread_leads(const Mask (&by_length)[kLongestSequence],
                                                        Mask (&at)[kLongestSequence]) noexcept {
    Mask leads = by_length[1];
    const Mask misread = drop_surely_misread(leads, at);
    return misread | settle_doubtful_leads(by_length, leads, at);
}

// The start of the sequence that byte i belongs to, given the misread lead
// bytes among the five before it.
VELNOTRA_KERNEL_TARGET inline std::size_t sequence_start(const unsigned char* in, std::size_t i,
                                                         std::uint64_t behind) noexcept {
    for (std::size_t back = 1; back < kLongestSequence && back <= i; ++back) {
        if ((behind >> (kBehind - back)) & 1u) continue;
        if (kSequenceLengths.length[in[i - back]] > back) return i - back;
    }
    return i;
}

// The bulk function of a vector kernel.  Block has kWidth and
// run(in, out, behind): translates bytes 0 to kWidth - 1, reading back to
// in[-5], stores all kWidth results and returns the "behind" of the next
// block.  With kPartial, also run_first(in, out, count) for the first count
// (1 to kWidth) bytes, which reads nothing before in,
// run_whole_blocks(in, out, i, end, behind) for the whole blocks from i on,
// which returns where they stop and updates behind, and
// run_partial(in, out, count, behind) for the last count (1 to kWidth - 1)
// bytes; run_first and run_partial read and write nothing past count.
template <class Block>
VELNOTRA_KERNEL_TARGET inline std::size_t vector_bulk(const Block& block, const CodecTables& tables,
                                                      const unsigned char* in, std::size_t limit,
                                                      unsigned char* out) noexcept {
    std::size_t i = 0;
    std::uint64_t behind = 0;
    if constexpr (Block::kPartial) {
        // Blocks of any size: a first one that looks back at nothing, whole
        // ones, and a last one.
        if (limit == 0) return 0;
        i = limit < Block::kWidth ? limit : Block::kWidth;
        behind = block.run_first(in, out, i);
    } else {
        // A block looks back five bytes: the first of them go the scalar way,
        // which stops where none of the five before it is a misread lead byte.
        std::size_t stop = kBehind;
        i = scalar_run(make_word_forms(tables), in, 0, stop, limit, out);
        if (i < stop) return i;  // too short for a block
    }
    if constexpr (Block::kPartial) {
        i = block.run_whole_blocks(in, out, i, limit, behind);
        if (i < limit) {
            behind = block.run_partial(in + i, out + i, limit - i, behind);
            i = limit;
        }
    } else {
        while (limit - i >= Block::kWidth) {
            behind = block.run(in + i, out + i, behind);
            i += Block::kWidth;
        }
    }
    return sequence_start(in, i, behind);
}

}  // namespace
}  // namespace velnotra
