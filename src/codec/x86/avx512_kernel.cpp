// The AVX-512 kernel (BW and VBMI): 64 bytes at a time.  The 256-entry byte
// map is two 128-entry byte permutations, the rotation one 64-entry
// permutation, and the classes of a block are bit masks, or in 64-bit builds
// bit 7 of vector bytes for the check for well-formed text and the round of
// settling, which the vector units run faster than the mask registers.
#include "codec/kernel_bulk.h"
#include "codec/kernel_short.h"

#if VELNOTRA_X86

#include <immintrin.h>

#include <cstring>

#define VELNOTRA_KERNEL_TARGET VELNOTRA_TARGET_AVX512_VBMI
#include "codec/kernel_loop.h"

#define VELNOTRA_MEASURE_BITS 512
#define VELNOTRA_MEASURE_TARGET VELNOTRA_KERNEL_TARGET
#include "base/measure_template.h"

// The 64-bit build takes the first and last blocks of a text both in the
// loop over whole blocks and in short_blocks, and inlines them in each: as
// calls they would keep the block's state in memory.
#if defined(__x86_64__)
#define VELNOTRA_EDGE_BLOCK __attribute__((always_inline))
#else
#define VELNOTRA_EDGE_BLOCK
#endif

namespace velnotra {
namespace {

// Lead bytes of a length above k, for k = 1..5: what a byte k places back
// must be to make a byte a continuation byte at position k.
constexpr char kLeadAbove[kLongestSequence] = {0,
                                               static_cast<char>(0xC0),
                                               static_cast<char>(0xE0),
                                               static_cast<char>(0xF0),
                                               static_cast<char>(0xF8),
                                               static_cast<char>(0xFC)};

// The unmasked permutation starts from an undefined vector, which GCC 12
// reports as possibly uninitialised; with every byte selected it is the same
// instruction.
constexpr __mmask64 kAllBytes = ~__mmask64{0};

// Byte j holds j: the indices of the shifts that make the first block's
// look-backs.
alignas(64) constexpr unsigned char kBytePositions[64] = {
    0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21,
    22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43,
    44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63};

// For byte j of a vector, the byte of a 64-bit mask that holds bit j, and
// the bit within that byte.
alignas(64) constexpr unsigned char kByteOfBit[64] = {
    0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3,
    4, 4, 4, 4, 4, 4, 4, 4, 5, 5, 5, 5, 5, 5, 5, 5, 6, 6, 6, 6, 6, 6, 6, 6, 7, 7, 7, 7, 7, 7, 7, 7};
#if defined(__x86_64__)
// Rows of 0x40, 0x60, 0x70, 0x78 and 0x7C: what lifts the lead bytes of a
// length above k, for k = 1..5 (from 0xC0, 0xE0, 0xF0, 0xF8 and 0xFC), up
// to bit 7 by a saturating subtraction.
struct BelowLead {
    alignas(64) unsigned char rows[kLongestSequence - 1][64];
};

constexpr BelowLead make_below_lead() noexcept {
    BelowLead table{};
    for (std::size_t k = 0; k + 1 < kLongestSequence; ++k) {
        for (std::size_t j = 0; j < 64; ++j)
            table.rows[k][j] =
                static_cast<unsigned char>(static_cast<unsigned char>(kLeadAbove[k + 1]) - 0x80);
    }
    return table;
}

// Byte 2^(k - 1) holds k, for k = 1..5, the others 0: a position from the
// bit that stands for it.
alignas(64) constexpr unsigned char kPositionOfBit[64] = {0, 1, 2, 0, 3, 0, 0, 0, 4,
                                                          0, 0, 0, 0, 0, 0, 0, 5};

alignas(64) constexpr BelowLead kBelowLead = make_below_lead();
#endif
constexpr long long kBitOfByte = static_cast<long long>(0x8040201008040201u);

#if defined(__x86_64__)
// The tables of the walks along a block's sequences in chunks of eight bytes
// (Avx512Block::run_by_chains).
struct ChainTables {
    // The length of the sequence a byte starts, by its top six bits.
    alignas(64) unsigned char length[64];
    // Byte j's bit within its chunk.
    alignas(64) unsigned char bit_in_chunk[64];
    // The chunk byte j is in; also, as row r of the walks from entries 0 to
    // 5 (bytes 8r to 8r + 7), that each row enters chunk 0 at byte r.
    alignas(64) unsigned char chunk_of[64];
    // The last byte of the chunk before byte j's (of the last chunk for
    // the first).
    alignas(64) unsigned char chunk_before[64];
    // 9 + byte j's offset in its chunk.
    alignas(64) unsigned char nine_past_offset[64];
    // Rows of 8, 0x80 and 0xC0 (the smallest lead byte).
    alignas(64) unsigned char eight[64];
    alignas(64) unsigned char high_bit[64];
    alignas(64) unsigned char lead[64];
    // The chunks of each row reached by one chunk on (1, 3, 5, 7), by two
    // (2, 3, 6, 7) and by four (4 to 7).
    std::uint64_t chunks_on[3];
};

constexpr ChainTables make_chain_tables() noexcept {
    ChainTables tables{};
    for (unsigned j = 0; j < 64; ++j) {
        tables.length[j] = static_cast<unsigned char>(kSequenceLengths.length[j << 2]);
        tables.bit_in_chunk[j] = static_cast<unsigned char>(1u << (j % 8));
        tables.chunk_of[j] = static_cast<unsigned char>(j / 8);
        tables.chunk_before[j] = static_cast<unsigned char>((j / 8 * 8 + 63) % 64);
        tables.nine_past_offset[j] = static_cast<unsigned char>(j % 8 + 9);
        tables.eight[j] = 8;
        tables.high_bit[j] = 0x80;
        tables.lead[j] = 0xC0;
    }
    tables.chunks_on[0] = 0x0000AAAAAAAAAAAAu;
    tables.chunks_on[1] = 0x0000CCCCCCCCCCCCu;
    tables.chunks_on[2] = 0x0000F0F0F0F0F0F0u;
    return tables;
}

alignas(64) constexpr ChainTables kChainTables = make_chain_tables();

// A constant table, read from memory through a pointer the compiler cannot
// see through: it knows the table's bytes, and would otherwise build the rows
// a block needs again in every block, two instructions each.
template <class Table>
inline const Table& in_memory(const Table& table) noexcept {
    const Table* address = &table;
    asm("" : "+r"(address));
    return *address;
}
#endif

template <CodecDirection kDirection>
class Avx512Block {
  public:
    static constexpr std::size_t kWidth = 64;
    static constexpr bool kPartial = true;

    VELNOTRA_KERNEL_TARGET explicit Avx512Block(const CodecTables& tables) noexcept
        : map_{_mm512_loadu_si512(tables.byte_map), _mm512_loadu_si512(tables.byte_map + 64),
               _mm512_loadu_si512(tables.byte_map + 128),
               _mm512_loadu_si512(tables.byte_map + 192)},
          rotate_change_(_mm512_xor_si512(_mm512_loadu_si512(tables.rotate_map),
                                          _mm512_load_si512(kBytePositions))) {
        for (std::size_t k = 0; k < kLongestSequence; ++k) {
            position_xor_[k] = _mm512_set1_epi8(static_cast<char>(tables.position_xor[k]));
            lead_above_[k] = _mm512_set1_epi8(kLeadAbove[k]);
        }
#if defined(__x86_64__)
        position_xor_bytes_ = tables.position_xor;
        continued_[0] = continued(1);
        continued_[1] = continued(2);
        xor_of_bit_ =
            _mm512_maskz_permutexvar_epi8(kAllBytes, _mm512_load_si512(kPositionOfBit),
                                          position_xor_in_every_qword(tables.position_xor));
#endif
    }

    // The whole blocks from in + i while end - i holds one, behind holding
    // what lies behind in + i; returns where they stop and leaves behind
    // for the block there.  Well-formed blocks that are not ASCII go a loop
    // of their own, as mixed text goes block after block: through run, with
    // its tests for the other ways first, they measured ten to twenty per
    // cent slower.
    VELNOTRA_KERNEL_TARGET __attribute__((always_inline)) std::size_t run_whole_blocks(
        const unsigned char* in, unsigned char* out, std::size_t i, std::size_t end,
        std::uint64_t& behind) const noexcept {
        while (end - i >= kWidth) {
#if defined(__x86_64__)
            if (behind == kWellFormedNext) {
                i = run_well_formed_blocks(in, out, i, end, behind);
                continue;
            }
#endif
            behind = run(in + i, out + i, behind);
            i += kWidth;
        }
        return i;
    }

    // A whole block after any but a well-formed one that was not ASCII.
    VELNOTRA_KERNEL_TARGET std::uint64_t run(const unsigned char* in, unsigned char* out,
                                             std::uint64_t behind) const noexcept {
        const __m512i bytes = _mm512_loadu_si512(in);
        const __m512i back5 = _mm512_loadu_si512(in - 5);
        // No lead byte in the block or in the five bytes before it: every byte
        // stands alone, one lookup each.
        if (kDirection == CodecDirection::kScramble) {
            // Text: ASCII only, bytes 0..127 in the first half of the map.
            // Laid out as the way straight through: long ASCII runs are
            // what hosts pass most.
            const __mmask64 high = _mm512_movepi8_mask(_mm512_or_si512(bytes, back5));
            if (__builtin_expect(_kortestz_mask64_u8(high, high) != 0, 1)) {
                _mm512_storeu_si512(out, _mm512_permutex2var_epi8(map_[0], bytes, map_[1]));
                return kAsciiNext;
            }
        } else {
            // Scrambled text: bytes 0..191.
            const __m512i highest = _mm512_max_epu8(bytes, back5);
            const __mmask64 leads = _mm512_cmpge_epu8_mask(highest, lead_above_[1]);
            if (__builtin_expect(_kortestz_mask64_u8(leads, leads) != 0, 1)) {
                _mm512_storeu_si512(out, scrambled_singles(bytes));
                return kAsciiNext;
            }
        }
#if defined(__x86_64__)
        // After a block that went by chains, without the tests for the
        // other ways, which fail block after block on random bytes.
        if ((behind >> kChainedShift) != 0) return run_by_chains(in, bytes, back5, behind, out);
        // After ASCII the next block is most likely well-formed, after a
        // block that went the other ways most likely not.  One block in
        // 64 tries that way all the same, which brings well-formed text
        // back to it after a fault.
        if (behind == kAsciiNext ||
            (behind == 0 && (reinterpret_cast<std::uintptr_t>(in) & 0xFC0) == 0)) {
            const std::uint64_t next =
                run_well_formed(in, bytes, _mm512_max_epu8(bytes, back5), out);
            if (__builtin_expect(next != kRefused, 1)) return next;
            behind = 0;
        }
#endif
        return run_other_ways(in, bytes, back5, behind, out);
    }

#if defined(__x86_64__)
    // The blocks from in + i on while the way for well-formed text takes
    // them and they are not ASCII, and the first block that is not such a
    // block, by the other ways; returns where they stop and leaves behind
    // for the block there.  The block before in + i went that way, and so
    // did every block taken here: only their own bytes need the test for
    // lead bytes from 0xF0, and a refused block is no ASCII block either.
    VELNOTRA_KERNEL_TARGET std::size_t run_well_formed_blocks(
        const unsigned char* in, unsigned char* out, std::size_t i, std::size_t end,
        std::uint64_t& behind) const noexcept {
        for (; end - i >= kWidth; i += kWidth) {
            const __m512i bytes = _mm512_loadu_si512(in + i);
            const std::uint64_t next = run_well_formed(in + i, bytes, bytes, out + i);
            if (__builtin_expect(next != kWellFormedNext, 0)) {
                behind =
                    next != kRefused
                        ? next
                        : run_other_ways(in + i, bytes, _mm512_loadu_si512(in + i - 5), 0, out + i);
                return i + kWidth;
            }
        }
        return i;
    }
#endif

    // A whole block that is not ASCII and that the way for well-formed
    // text did not take; in the 32-bit build, which has no such way, any
    // block that is not ASCII.
    VELNOTRA_KERNEL_TARGET std::uint64_t run_other_ways(const unsigned char* in, __m512i bytes,
                                                        __m512i back5, std::uint64_t behind,
                                                        unsigned char* out) const noexcept {
        const __m512i back1 = _mm512_loadu_si512(in - 1);
        const __m512i back2 = _mm512_loadu_si512(in - 2);
        if (no_long_leads(bytes, back5) && (behind & kMisreadBehind) == 0 &&
            short_sequences(bytes, back1, back2, out))
            return 0;
        const __m512i back[kLongestSequence] = {
            bytes, back1, back2, _mm512_loadu_si512(in - 3), _mm512_loadu_si512(in - 4), back5};
#if defined(__x86_64__)
        // One round of settling in the vector bytes settles most blocks
        // that need it; the rest, and the blocks after them while they hold
        // misread lead bytes, go by chains.
        const std::uint64_t next = (behind & kMisreadBehind) == 0
                                       ? run_covered_once<false>(back, 0, out)
                                       : run_covered_once<true>(back, behind, out);
        if (__builtin_expect(next != kRefused, 1)) return next;
        return run_by_chains(in, bytes, back5, behind, out);
#else
        const std::uint64_t misread = translate<true>(bytes, back, kAllBytes, behind, out);
        return misread >> (kWidth - kBehind);
#endif
    }

#if defined(__x86_64__)
    // A block with nothing misread behind it by the way for well-formed
    // text, if it is such a block; returns kRefused, having written
    // nothing, for any other.  highest: the bytes of the block, or where a
    // lead byte from 0xF0 may lie in the five before it, the larger of each
    // byte and the one five before it.
    VELNOTRA_KERNEL_TARGET std::uint64_t run_well_formed(const unsigned char* in, __m512i bytes,
                                                         __m512i highest,
                                                         unsigned char* out) const noexcept {
        const __m512i one_back = covers(_mm512_loadu_si512(in - 1), 1);
        const __m512i two_back = covers(_mm512_loadu_si512(in - 2), 2);
        if (!well_formed(bytes, highest, one_back, two_back)) return kRefused;
        const __mmask64 high = _mm512_movepi8_mask(bytes);
        _mm512_storeu_si512(out, translate_well_formed(bytes, high, two_back));
        return _kortestz_mask64_u8(high, high) ? kAsciiNext : kWellFormedNext;
    }

    // A block that one round of settling settles (settle_round): a lead
    // byte that another covers is misread when a lead byte that none covers
    // covers it, and each of the other such lead bytes is covered by
    // misread ones alone.  Text with a fault here and there is such text.
    // Done in bit 7 of vector bytes, which the vector units run about three
    // operations a cycle, against one a cycle on the mask registers.  The
    // misread lead bytes behind the block (behind, with kBehindMisread)
    // cover nothing, and the others behind it are sure; a lead byte that
    // only misread ones reach still counts as covered, in doubt, which at
    // worst refuses a block that settle_round would settle.  Returns
    // kRefused, having written nothing, for any other block.
    template <bool kBehindMisread>
    VELNOTRA_KERNEL_TARGET std::uint64_t run_covered_once(const __m512i (&back)[kLongestSequence],
                                                          std::uint64_t behind,
                                                          unsigned char* out) const noexcept {
        const __m512i misread_behind =
            kBehindMisread ? behind_bytes(behind) : _mm512_setzero_si512();
        __m512i cover[kLongestSequence];
        for (std::size_t k = 1; k < kLongestSequence; ++k) cover[k] = covers(back[k], k);
        const __m512i covered =
            _mm512_ternarylogic_epi32(_mm512_ternarylogic_epi32(cover[1], cover[2], cover[3], 0xFE),
                                      cover[4], cover[5], 0xFE);
        const __m512i doubted = _mm512_and_si512(covers(back[0], 1), covered);
        // Covered by a lead byte that none covers; of the bytes behind the
        // block, those not misread.
        const __m512i doubted_lane_before = lane_before(doubted, misread_behind);
        // In two chains and in a tree, which shortens the path through the
        // block: its way is known only at the end.
        __m512i surely_covered[2];
        for (std::size_t k = 1; k < kLongestSequence; ++k) {
            const __m512i by_sure = bytes_back(doubted, doubted_lane_before, k);
            __m512i& chain = surely_covered[k < 4 ? 0 : 1];
            chain = k == 1 || k == 4 ? _mm512_ternarylogic_epi32(cover[k], by_sure, by_sure, 0x30)
                                     : _mm512_ternarylogic_epi32(chain, cover[k], by_sure, 0xF4);
        }
        const __m512i misread =
            _mm512_ternarylogic_epi32(doubted, surely_covered[0], surely_covered[1], 0xE0);
        // Byte j is at position k when byte j - k covers it and is not
        // misread: bit k - 1.
        const __m512i misread_lane_before = lane_before(misread, misread_behind);
        __m512i bits[kLongestSequence];
        for (std::size_t k = 1; k < kLongestSequence; ++k) {
            const __m512i at =
                _mm512_ternarylogic_epi32(cover[k], bytes_back(misread, misread_lane_before, k),
                                          _mm512_set1_epi8(-128), 0x20);
            bits[k] = shift_bit7_down(at, 8 - k);
        }
        const __m512i position_bits = _mm512_ternarylogic_epi32(
            _mm512_ternarylogic_epi32(bits[1], bits[2], bits[3], 0xFE), bits[4], bits[5], 0xFE);
        // A lead byte in doubt that is not misread must be covered by
        // misread ones alone.
        const __mmask64 continuation = _mm512_test_epi8_mask(position_bits, position_bits);
        const __mmask64 left =
            _mm512_movepi8_mask(_mm512_ternarylogic_epi32(misread, doubted, doubted, 0x0C));
        if (!_ktestz_mask64_u8(left, continuation)) return kRefused;
        const __m512i position_xor =
            _mm512_maskz_permutexvar_epi8(kAllBytes, position_bits, xor_of_bit_);
        _mm512_storeu_si512(out, finish(back[0], position_xor, continuation));
        return _cvtmask64_u64(_kshiftri_mask64(_mm512_movepi8_mask(misread), kWidth - kBehind));
    }

    // Lane i - 1 of bytes in lane i, and in lane 0 the lane of the 16 bytes
    // behind the block, from behind_bytes: what bytes_back joins to each
    // lane.
    VELNOTRA_KERNEL_TARGET static __m512i lane_before(__m512i bytes, __m512i behind) noexcept {
        return _mm512_mask_alignr_epi64(behind, 0xFC, bytes, bytes, 6);
    }

    // Bit 7 of bytes 11 to 15 for the misread lead bytes among the five
    // behind a block (bits 0 to 4 of behind), as lane_before takes them.
    VELNOTRA_KERNEL_TARGET static __m512i behind_bytes(std::uint64_t behind) noexcept {
        return _mm512_maskz_mov_epi8(_cvtu64_mask64((behind & kMisreadBehind) << 11),
                                     _mm512_set1_epi8(-128));
    }

    // Byte j - k of bytes (of before, bytes 16 - k to 15 of the lane before
    // each lane, for the first k of a lane), k = 1..5.
    VELNOTRA_KERNEL_TARGET static __m512i bytes_back(__m512i bytes, __m512i before,
                                                     std::size_t k) noexcept {
        switch (k) {
            case 1:
                return _mm512_alignr_epi8(bytes, before, 15);
            case 2:
                return _mm512_alignr_epi8(bytes, before, 14);
            case 3:
                return _mm512_alignr_epi8(bytes, before, 13);
            case 4:
                return _mm512_alignr_epi8(bytes, before, 12);
            default:
                return _mm512_alignr_epi8(bytes, before, 11);
        }
    }

    // Bit 7 of each byte moved down by shift (3 to 7), for bytes with no
    // other bit set; the count is a constant where it is called, and the
    // shift one by an immediate.
    VELNOTRA_KERNEL_TARGET static __m512i shift_bit7_down(__m512i bytes,
                                                          std::size_t shift) noexcept {
        return _mm512_srl_epi16(bytes, _mm_cvtsi64_si128(static_cast<long long>(shift)));
    }
#endif

    // What run hands to the next block besides the misread lead bytes
    // among its last five (bits 0 to 4): when the block went by chains,
    // the first byte of the next block that its last sequence leaves, plus
    // one, in bits 8 to 10, and that sequence's position at the next
    // block's byte 0 in bits 16 to 18.
    static constexpr std::uint64_t kMisreadBehind = (1u << kBehind) - 1u;
    static constexpr unsigned kChainedShift = 8;
    // Or, alone, the way the next block is likely to go: after ASCII, the
    // way for well-formed text after the test for ASCII; after well-formed
    // text that was not ASCII, that way first, in a loop of its own
    // (run_whole_blocks).  A block that went another way hands on 0 or what
    // lies behind it, and the next block goes the other ways first.  The
    // 32-bit build, short of vector registers for the way for well-formed
    // text, has only the others, and no flags.
#if defined(__x86_64__)
    static constexpr std::uint64_t kAsciiNext = 1u << 7;
    static constexpr std::uint64_t kWellFormedNext = 1u << 6;
    // Not a state: the answer of run_well_formed and run_covered_once for
    // a block they do not take.
    static constexpr std::uint64_t kRefused = ~std::uint64_t{0};
#else
    static constexpr std::uint64_t kAsciiNext = 0;
#endif

#if defined(__x86_64__)
    // A whole block of any kind, in a fixed number of steps: where the
    // sequences start is found by following them (walk_chunks), and each
    // byte's position in its sequence from the last start before it.
    VELNOTRA_KERNEL_TARGET std::uint64_t run_by_chains(const unsigned char* in, __m512i bytes,
                                                       __m512i back5, std::uint64_t behind,
                                                       unsigned char* out) const noexcept {
        unsigned entry = static_cast<unsigned>(behind >> 8) & 7u;
        unsigned back = static_cast<unsigned>(behind >> 16) & 7u;
        if (entry-- == 0) {
            // The block before went another way.  The last lead byte behind
            // that is not misread starts the only sequence that can reach
            // into this one.
            const unsigned leads_behind = _cvtmask32_u32(static_cast<__mmask32>(
                                              _mm512_cmpge_epu8_mask(back5, lead_above_[1]))) &
                                          ~static_cast<unsigned>(behind) & 0x1Fu;
            entry = 0;
            back = 0;
            if (leads_behind != 0) {
                back = 5u - (31u - static_cast<unsigned>(__builtin_clz(leads_behind)));
                const unsigned length =
                    kSequenceLengths.length[in[-static_cast<std::ptrdiff_t>(back)]];
                entry = length > back ? length - back : 0;
            }
        }
        const ChunkWalks walks = walk_chunks(bytes);
        // Row r (bytes 8r to 8r + 7) of each, for the block entered at byte r:
        // where the walk enters each chunk, and so the bytes each chunk
        // starts sequences at and where the walk leaves the block.
        __m512i entries = _mm512_load_si512(kChainTables.chunk_of);
        const ChainTables& chains = in_memory(kChainTables);
        entries = _mm512_mask_permutexvar_epi8(entries, _cvtu64_mask64(chains.chunks_on[0]),
                                               entries, walks.next);
        entries = _mm512_mask_permutexvar_epi8(entries, _cvtu64_mask64(chains.chunks_on[1]),
                                               entries, walks.two_on);
        entries = _mm512_mask_permutexvar_epi8(entries, _cvtu64_mask64(chains.chunks_on[2]),
                                               entries, walks.four_on);
        const __m512i exits = _mm512_maskz_permutexvar_epi8(kAllBytes, entries, walks.next);
        const __m512i chunk_starts =
            _mm512_maskz_permutexvar_epi8(kAllBytes, entries, walks.starts);
        // Each byte's chunk of the row, and the chunk before.
        const __m512i row = _mm512_add_epi8(_mm512_set1_epi8(static_cast<char>(8 * entry)),
                                            _mm512_load_si512(kChainTables.chunk_of));
        const __m512i own = _mm512_maskz_permutexvar_epi8(kAllBytes, row, chunk_starts);
        const __mmask64 starts =
            _mm512_test_epi8_mask(own, _mm512_load_si512(kChainTables.bit_in_chunk));
        // Byte 0: where row entry leaves the block (through the memory a
        // stored vector would need a stack aligned for it).
        const __m512i leaving = _mm512_maskz_permutexvar_epi8(
            kAllBytes, _mm512_set1_epi8(static_cast<char>(8 * entry + 7)), exits);
        const unsigned next_entry = static_cast<unsigned>(_mm_cvtsi128_si32(
                                        _mm512_maskz_extracti32x4_epi32(0xF, leaving, 0))) &
                                    63u;
        // A byte's position in its sequence is its distance from the last
        // start at or before it: in its own chunk (one eight-byte word) if
        // there is one, else in the chunk before, which always has one.  The
        // bytes before entry continue the sequence from behind, back bytes
        // before the block.  last: 9 + the offset of the last start at or
        // before byte j in its chunk, or 0 for none.
        const __m512i own_start = _mm512_load_si512(kChainTables.nine_past_offset);
        __m512i last = _mm512_maskz_mov_epi8(starts, own_start);
        last = _mm512_max_epu8(last, _mm512_maskz_slli_epi64(0xFF, last, 8));
        last = _mm512_max_epu8(last, _mm512_maskz_slli_epi64(0xFF, last, 16));
        last = _mm512_max_epu8(last, _mm512_maskz_slli_epi64(0xFF, last, 32));
        // Where there is none, the last start of the chunk before, eight
        // bytes further back, which loses to any start of the chunk's own.
        const __m512i before =
            _mm512_sub_epi8(_mm512_maskz_permutexvar_epi8(
                                kAllBytes, _mm512_load_si512(kChainTables.chunk_before), last),
                            _mm512_load_si512(chains.eight));
        const __mmask64 from_behind = _mm512_cmplt_epu8_mask(
            _mm512_load_si512(kBytePositions), _mm512_set1_epi8(static_cast<char>(entry)));
        const __m512i position = _mm512_mask_add_epi8(
            _mm512_sub_epi8(own_start, _mm512_max_epu8(last, before)), from_behind,
            _mm512_load_si512(kBytePositions), _mm512_set1_epi8(static_cast<char>(back)));
        const __mmask64 continuation = _mm512_test_epi8_mask(position, position);
        const __m512i position_xor = _mm512_maskz_permutexvar_epi8(
            kAllBytes, position, position_xor_in_every_qword(position_xor_bytes_));
        _mm512_storeu_si512(out, finish(bytes, position_xor, continuation));
        const __mmask64 leads = _mm512_cmpge_epu8_mask(bytes, _mm512_load_si512(chains.lead));
        const __mmask64 misread_leads = _kandn_mask64(starts, leads);
        // A block without misread lead bytes hands the next one back to
        // the settling on the masks.
        if (_kortestz_mask64_u8(misread_leads, misread_leads)) return 0;
        const std::uint64_t misread =
            _cvtmask64_u64(_kshiftri_mask64(misread_leads, kWidth - kBehind));
        // The next block's byte 0 is this many bytes past the last start.
        const unsigned past_last_start = 65u - bit_width(std::uint64_t{_cvtmask64_u64(starts)});
        return misread | std::uint64_t{next_entry + 1} << kChainedShift |
               std::uint64_t{past_last_start} << 16;
    }

    // X[k] at byte k of every 64-bit lane, from the tables' position_xor:
    // what a lookup by position (0 to 7) takes the XOR from.
    VELNOTRA_KERNEL_TARGET static __m512i position_xor_in_every_qword(
        const std::uint8_t* position_xor) noexcept {
        return _mm512_maskz_broadcastq_epi64(
            0xFF, _mm_loadl_epi64(reinterpret_cast<const __m128i*>(position_xor)));
    }

    // The walks along the sequences of a block in chunks of eight bytes, from
    // every byte of a chunk at once, by doubling.
    struct ChunkWalks {
        // Where the walk from byte j leaves its chunk: the first sequence
        // start in the next chunk; and two and four chunks on.
        __m512i next;
        __m512i two_on;
        __m512i four_on;
        // The bytes of its chunk it starts sequences at.
        __m512i starts;
    };

    // After three steps of two lookups each, every byte knows the bytes its
    // walk starts sequences at within its chunk and the byte of the next
    // chunk where the walk goes on.
    VELNOTRA_KERNEL_TARGET static ChunkWalks walk_chunks(__m512i bytes) noexcept {
        const __m512i length = _mm512_maskz_permutexvar_epi8(
            kAllBytes, _mm512_srli_epi16(bytes, 2), _mm512_load_si512(kChainTables.length));
        // next: where the walk from byte j stands after its steps so far,
        // with bit 7 set once it has left its chunk.  Lane shuffles take
        // the low four bits as the byte of the 16-byte lane (where the
        // chunk lies) and bit 7 as "past the chunk": no more steps, no more
        // starts; the block's later lookups take the low six bits.
        ChunkWalks walks;
        const __m512i positions = _mm512_load_si512(kBytePositions);
        const __m512i first_step = _mm512_add_epi8(positions, length);
        // Bit 3 of a walk's byte changes where it leaves its chunk (by fewer
        // than eight bytes), and moved up to bit 7 marks it.
        walks.next = _mm512_ternarylogic_epi32(
            first_step, _mm512_slli_epi16(_mm512_xor_si512(first_step, positions), 4),
            _mm512_load_si512(in_memory(kChainTables).high_bit), 0xF8);
        walks.starts = _mm512_load_si512(kChainTables.bit_in_chunk);
        for (int step = 0; step < 3; ++step) {
            walks.starts =
                _mm512_or_si512(walks.starts, _mm512_shuffle_epi8(walks.starts, walks.next));
            walks.next = _mm512_max_epu8(walks.next, _mm512_shuffle_epi8(walks.next, walks.next));
        }
        walks.two_on = _mm512_maskz_permutexvar_epi8(kAllBytes, walks.next, walks.next);
        walks.four_on = _mm512_maskz_permutexvar_epi8(kAllBytes, walks.two_on, walks.two_on);
        return walks;
    }
#endif

    // The first count bytes (1 to kWidth) of a payload: nothing lies behind
    // them, so their look-backs are the block itself shifted, with zeros in
    // front, and no byte before in is read.
    VELNOTRA_KERNEL_TARGET VELNOTRA_EDGE_BLOCK std::uint64_t run_first(
        const unsigned char* in, unsigned char* out, std::size_t count) const noexcept {
        const __mmask64 present = first_bytes(count);
        __m512i back[kLongestSequence];
        back[0] = _mm512_maskz_loadu_epi8(present, in);
        const __m512i position = _mm512_load_si512(kBytePositions);
        for (std::size_t k = 1; k < kLongestSequence; ++k) {
            const __m512i from = _mm512_sub_epi8(position, _mm512_set1_epi8(static_cast<char>(k)));
            back[k] = _mm512_maskz_permutexvar_epi8(_knot_mask64(first_bytes(k)), from, back[0]);
        }
        const std::uint64_t misread = count == kWidth
                                          ? translate<true>(back[0], back, kAllBytes, 0, out)
                                          : translate<false>(back[0], back, present, 0, out);
        const std::uint64_t behind = behind_after(misread, count, 0);
        // A first block without misread lead bytes hands the next on as an
        // ASCII block does: to the test for ASCII, then to the way for
        // well-formed text.
        return behind != 0 ? behind : kAsciiNext;
    }

    // The last count bytes (1 to kWidth): masked loads and stores touch
    // nothing beyond.
    VELNOTRA_KERNEL_TARGET VELNOTRA_EDGE_BLOCK std::uint64_t run_partial(
        const unsigned char* in, unsigned char* out, std::size_t count,
        std::uint64_t behind) const noexcept {
        const __mmask64 present = first_bytes(count);
        __m512i back[kLongestSequence];
        back[0] = _mm512_maskz_loadu_epi8(present, in);
        for (std::size_t k = 1; k < kLongestSequence; ++k)
            back[k] = _mm512_maskz_loadu_epi8(first_bytes(count + k), in - k);
        behind &= kMisreadBehind;
        const std::uint64_t misread = translate<false>(back[0], back, present, behind, out);
        return behind_after(misread, count, behind);
    }

  private:
    // Whether no byte of the block or of the five before it is 0xF0 or
    // above.
    VELNOTRA_KERNEL_TARGET bool no_long_leads(__m512i bytes, __m512i back5) const noexcept {
        const __mmask64 long_leads =
            _mm512_cmpge_epu8_mask(_mm512_max_epu8(bytes, back5), lead_above_[3]);
        return _kortestz_mask64_u8(long_leads, long_leads) != 0;
    }

    // A whole block in which every sequence is of two or three bytes and
    // none holds a lead byte among its continuation bytes, with none misread
    // behind it: the text of most languages.  No byte from five before the
    // block on is 0xF0 or above, so only the first two positions can occur,
    // each byte's class comes from two look-backs, and no lead byte needs
    // settling.  Translates and stores such a block; returns false, having
    // written nothing, for any other.
    VELNOTRA_KERNEL_TARGET bool short_sequences(__m512i bytes, __m512i back1, __m512i back2,
                                                unsigned char* out) const noexcept {
        const __mmask64 first = _mm512_cmpge_epu8_mask(back1, lead_above_[1]);
        const __mmask64 second = _mm512_cmpge_epu8_mask(back2, lead_above_[2]);
        const __mmask64 continuation = _kor_mask64(first, second);
        const __mmask64 leads = _mm512_cmpge_epu8_mask(bytes, lead_above_[1]);
        if (!_ktestz_mask64_u8(leads, continuation)) return false;
        const __m512i position_xor = _mm512_mask_mov_epi8(
            _mm512_maskz_mov_epi8(first, position_xor_[1]), second, position_xor_[2]);
        _mm512_storeu_si512(out, finish(bytes, position_xor, continuation));
        return true;
    }

#if defined(__x86_64__)
    // Whether the block is well-formed text of sequences of at most three
    // bytes, none of them misread behind it: the bytes that continue a
    // sequence are exactly those of the continuation range (0x80..0xBF, and
    // scrambled 0x40..0x7F), and no byte of highest is 0xF0 or above.  The
    // range meets the covers in bit 7 of vector bytes, and one test of two
    // masks ends it: tests and logic on the mask registers run at about one
    // a cycle, and a block would need five of them.
    VELNOTRA_KERNEL_TARGET bool well_formed(__m512i bytes, __m512i highest, __m512i lead_one_back,
                                            __m512i lead_two_back) const noexcept {
        // A signed saturating step of 0x40 up leaves bit 7 set for 0x80..0xBF
        // alone (-128..-65 stay negative), one down leaves it clear for
        // 0x40..0x7F alone (64..127 stay positive).
        const __m512i quarter = _mm512_set1_epi8(0x40);
        // misplaced: in the range ^ (one back | two back).
        const __m512i misplaced =
            kDirection == CodecDirection::kScramble
                ? _mm512_ternarylogic_epi32(_mm512_adds_epi8(bytes, quarter), lead_one_back,
                                            lead_two_back, 0x1E)
                : _mm512_ternarylogic_epi32(_mm512_subs_epi8(bytes, quarter), lead_one_back,
                                            lead_two_back, 0xE1);
        const __mmask64 wrong = _mm512_movepi8_mask(misplaced);
        const __mmask64 long_leads = _mm512_cmpge_epu8_mask(highest, lead_above_[3]);
        return _kortestz_mask64_u8(wrong, long_leads) != 0;
    }

    // Bit 7 of byte j: whether byte j of back_k, the block's bytes k back
    // (k = 1..5), is a lead byte of a length above k, and so covers byte j.
    // With the block's own bytes and k = 1: whether byte j is a lead byte.
    VELNOTRA_KERNEL_TARGET static __m512i covers(__m512i back_k, std::size_t k) noexcept {
        return _mm512_subs_epu8(back_k, below_lead(k - 1));
    }

    // Row k of kBelowLead, read from memory (in_memory).
    VELNOTRA_KERNEL_TARGET static __m512i below_lead(std::size_t k) noexcept {
        return _mm512_load_si512(in_memory(kBelowLead).rows[k]);
    }

    // A block that well_formed accepts: one lookup per byte, in a pair of
    // maps chosen by bit 7 and indexed by the low seven bits.  The bytes
    // below 0x80 of text are single bytes, those from 0x80 continuation
    // bytes (0x80..0xBF) and lead bytes; in scrambled text the bytes below
    // 0x80 are single bytes and continuation bytes (0x40..0x7F), those from
    // 0x80 single bytes and lead bytes.  The map of position 1 stands for
    // every continuation byte, and that of position 2 replaces it last.
    VELNOTRA_KERNEL_TARGET __m512i translate_well_formed(__m512i bytes, __mmask64 high,
                                                         __m512i lead_two_back) const noexcept {
        __m512i low;
        __m512i upper;
        if (kDirection == CodecDirection::kScramble) {
            low = _mm512_permutex2var_epi8(map_[0], bytes, map_[1]);
            upper = _mm512_permutex2var_epi8(continued_[0], bytes, map_[3]);
        } else {
            low = _mm512_permutex2var_epi8(map_[0], bytes, continued_[0]);
            upper = _mm512_permutex2var_epi8(map_[2], bytes, map_[3]);
        }
        const __m512i result = _mm512_mask_blend_epi8(high, low, upper);
        return _mm512_mask_permutexvar_epi8(result, _mm512_movepi8_mask(lead_two_back), bytes,
                                            continued_[1]);
    }

    // The results of the continuation bytes of the range at position k, by
    // their low six bits: R(b) is b ^ rotate_change_[b & 63], and b's top
    // two bits are those of the range.  Made once per call: the scramblers'
    // loop, short of registers, would make them again in every block.
    VELNOTRA_KERNEL_TARGET __m512i continued(std::size_t k) const noexcept {
        const __m512i range = _mm512_set1_epi8(
            static_cast<char>(kDirection == CodecDirection::kScramble ? 0x80 : 0x40));
        return _mm512_ternarylogic_epi32(_mm512_or_si512(range, _mm512_load_si512(kBytePositions)),
                                         rotate_change_, position_xor_[k], 0x96);
    }
#endif

    // The first count bytes (all of them from 64 on) as a mask.  The 32-bit
    // build makes it by a vector compare: it would make a 64-bit integer in
    // two halves and move it into a mask register through memory, a stall
    // of some twenty cycles each time.
    VELNOTRA_KERNEL_TARGET static __mmask64 first_bytes(std::size_t count) noexcept {
#if defined(__x86_64__)
        return _cvtu64_mask64(low_bits(count));
#else
        const char bound = static_cast<char>(count < kWidth ? count : kWidth);
        return _mm512_cmplt_epu8_mask(_mm512_load_si512(kBytePositions), _mm512_set1_epi8(bound));
#endif
    }

    VELNOTRA_KERNEL_TARGET static std::uint64_t low_bits(std::size_t count) noexcept {
        return count >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << count) - 1;
    }

    // The misread lead bytes among the five before in + count, of a block of
    // count bytes at in and of those behind it.
    VELNOTRA_KERNEL_TARGET static std::uint64_t behind_after(std::uint64_t misread,
                                                             std::size_t count,
                                                             std::uint64_t behind) noexcept {
        if (count >= kBehind) return (misread >> (count - kBehind)) & low_bits(kBehind);
        return ((behind | (misread << kBehind)) >> count) & low_bits(kBehind);
    }

    // Classifies and translates a block whose bytes and look-backs are
    // loaded, storing the present bytes (all of them for a whole block);
    // returns the misread lead bytes.  Every mask stays in a mask register:
    // operations on them as integers would take the 32-bit build through
    // memory.  Always inlined, which keeps the look-backs in registers.
    template <bool kWhole>
    VELNOTRA_KERNEL_TARGET __attribute__((always_inline)) std::uint64_t translate(
        __m512i bytes, const __m512i (&back)[kLongestSequence], __mmask64 present,
        std::uint64_t behind, unsigned char* out) const noexcept {
        // Bit t of behind stands for byte t - 5, which no byte may take for
        // its lead byte.
        const __mmask64 misread_behind = behind != 0 ? to_mask(behind) : __mmask64{0};
        __mmask64 continuation;
        __m512i position_xor;
        if (behind == 0) {
            position_classes<false>(back, misread_behind, continuation, position_xor);
        } else {
            position_classes<true>(back, misread_behind, continuation, position_xor);
        }
        __mmask64 leads = _mm512_cmpge_epu8_mask(bytes, lead_above_[1]);
        if (!kWhole) leads = _kand_mask64(leads, present);
        std::uint64_t misread = 0;
        if (!_ktestz_mask64_u8(leads, continuation)) {
            __mmask64 at[kLongestSequence];
            at[0] = 0;
            for (std::size_t k = 1; k < kLongestSequence; ++k)
                at[k] = position_class(back, misread_behind, k);
            misread = _cvtmask64_u64(settle(leads, at, continuation));
            position_xor = _mm512_maskz_mov_epi8(at[1], position_xor_[1]);
            for (std::size_t k = 2; k < kLongestSequence; ++k)
                position_xor = _mm512_mask_mov_epi8(position_xor, at[k], position_xor_[k]);
        }
        const __m512i result = finish(bytes, position_xor, continuation);
        if (kWhole) {
            _mm512_storeu_si512(out, result);
        } else {
            _mm512_mask_storeu_epi8(out, present, result);
        }
        return misread;
    }

    // The classes of every position, each mask put into the XOR of its
    // position as soon as it is made: the masks of all five positions would
    // not fit the mask registers beside the rest.
    template <bool kBehindMisread>
    VELNOTRA_KERNEL_TARGET void position_classes(const __m512i (&back)[kLongestSequence],
                                                 __mmask64 misread_behind, __mmask64& continuation,
                                                 __m512i& position_xor) const noexcept {
        continuation = 0;
        position_xor = _mm512_setzero_si512();
        for (std::size_t k = 1; k < kLongestSequence; ++k) {
            __mmask64 at = _mm512_cmpge_epu8_mask(back[k], lead_above_[k]);
            if (kBehindMisread) at = _kandn_mask64(shift_right(misread_behind, kBehind - k), at);
            continuation = _kor_mask64(continuation, at);
            position_xor = _mm512_mask_mov_epi8(position_xor, at, position_xor_[k]);
        }
    }

    // The bytes at position k of a sequence whose lead byte is not misread:
    // at[k] of settle_misread_leads (codec/kernel_loop.h).
    VELNOTRA_KERNEL_TARGET __mmask64 position_class(const __m512i (&back)[kLongestSequence],
                                                    __mmask64 misread_behind,
                                                    std::size_t k) const noexcept {
        const __mmask64 at = _mm512_cmpge_epu8_mask(back[k], lead_above_[k]);
        return _kandn_mask64(shift_right(misread_behind, kBehind - k), at);
    }

    // Settles the misread lead bytes of a block (settle_misread_leads in
    // codec/kernel_loop.h) and drops what they cover from at; returns them.
    // Round after round on the mask registers (settle_round); the first
    // settles most blocks.  The walk in order on the integers that the
    // later rounds replaced measured slower in the 32-bit build, whose
    // 64-bit masks take two registers there; with the first round inside
    // the loop of the rest, that build's loop measured slower on text that
    // never settles.  continuation is any_position(at), before and after.
    // Inlined: the 32-bit build measured slower with the masks passed
    // through memory.
    VELNOTRA_KERNEL_TARGET __attribute__((always_inline)) static __mmask64 settle(
        __mmask64 leads, __mmask64 (&at)[kLongestSequence], __mmask64& continuation) noexcept {
        const __mmask64 misread = settle_round(leads, at, continuation);
        const __mmask64 left = _kandn_mask64(misread, leads);
        if (__builtin_expect(_ktestz_mask64_u8(left, continuation), 1)) return misread;
        return _kor_mask64(misread, settle_rounds(left, at, continuation));
    }

    // The rounds after the first, until no lead byte in doubt is covered;
    // returns the lead bytes they find misread.
    VELNOTRA_KERNEL_TARGET __attribute__((always_inline)) static __mmask64 settle_rounds(
        __mmask64 left, __mmask64 (&at)[kLongestSequence], __mmask64& continuation) noexcept {
        __mmask64 misread = 0;
        do {
            const __mmask64 more = settle_round(left, at, continuation);
            misread = _kor_mask64(misread, more);
            left = _kandn_mask64(more, left);
        } while (!_ktestz_mask64_u8(left, continuation));
        return misread;
    }

    // One round over the lead bytes in doubt (left): one that no other in
    // doubt covers is a lead byte for certain, and the lead bytes in doubt
    // that its sequence (or the one from behind) covers are misread; they
    // are returned and what they cover is dropped from at.  Each round
    // settles at least the first lead byte in doubt that is covered, since
    // what covers it is certain.
    VELNOTRA_KERNEL_TARGET __attribute__((always_inline)) static __mmask64 settle_round(
        __mmask64 left, __mmask64 (&at)[kLongestSequence], __mmask64& continuation) noexcept {
        // Bits below k of at[k] come from behind the block, and stay.
        const __mmask64 not_sure = _knot_mask64(_kandn_mask64(continuation, left));
        __mmask64 sure_cover = _kandn_mask64(shift_left(not_sure, 1), at[1]);
        for (std::size_t k = 2; k < kLongestSequence; ++k)
            sure_cover = _kor_mask64(sure_cover, _kandn_mask64(shift_left(not_sure, k), at[k]));
        const __mmask64 more = _kand_mask64(left, sure_cover);
        drop_cover(more, at);
        continuation = any_position(at);
        return more;
    }

    // A misread lead byte covers nothing.
    VELNOTRA_KERNEL_TARGET static void drop_cover(__mmask64 misread,
                                                  __mmask64 (&at)[kLongestSequence]) noexcept {
        for (std::size_t k = 1; k < kLongestSequence; ++k)
            at[k] = _kandn_mask64(shift_left(misread, k), at[k]);
    }

    VELNOTRA_KERNEL_TARGET static __mmask64 shift_right(__mmask64 bits, std::size_t k) noexcept {
        switch (k) {
            case 0:
                return bits;
            case 1:
                return _kshiftri_mask64(bits, 1);
            case 2:
                return _kshiftri_mask64(bits, 2);
            case 3:
                return _kshiftri_mask64(bits, 3);
            default:
                return _kshiftri_mask64(bits, 4);
        }
    }

    VELNOTRA_KERNEL_TARGET static __mmask64 shift_left(__mmask64 bits, std::size_t k) noexcept {
        switch (k) {
            case 1:
                return _kshiftli_mask64(bits, 1);
            case 2:
                return _kshiftli_mask64(bits, 2);
            case 3:
                return _kshiftli_mask64(bits, 3);
            case 4:
                return _kshiftli_mask64(bits, 4);
            default:
                return _kshiftli_mask64(bits, 5);
        }
    }

    // A mask from an integer, by way of a vector: moving an integer into a
    // mask register is slow on some processors, and the 32-bit build would
    // pass it through memory.  Byte j of the vector takes byte j / 8 of the
    // integer, and the mask bit j its bit j % 8.
    VELNOTRA_KERNEL_TARGET static __mmask64 to_mask(std::uint64_t bits) noexcept {
#if defined(__x86_64__)
        const __m128i word = _mm_cvtsi64_si128(static_cast<long long>(bits));
#else
        const __m128i word =
            _mm_insert_epi32(_mm_cvtsi32_si128(static_cast<int>(static_cast<std::uint32_t>(bits))),
                             static_cast<int>(static_cast<std::uint32_t>(bits >> 32)), 1);
#endif
        const __m512i spread = _mm512_shuffle_epi8(_mm512_maskz_broadcastq_epi64(0xFF, word),
                                                   _mm512_load_si512(kByteOfBit));
        return _mm512_test_epi8_mask(spread, _mm512_set1_epi64(kBitOfByte));
    }

    // Every byte by its class.
    VELNOTRA_KERNEL_TARGET __m512i finish(__m512i bytes, __m512i position_xor,
                                          __mmask64 continuation) const noexcept {
        // R(b) ^ X[k] as b ^ (what R changes in b's low six bits) ^ X[k].
        const __m512i change = _mm512_maskz_permutexvar_epi8(kAllBytes, bytes, rotate_change_);
        const __m512i continued = _mm512_ternarylogic_epi32(bytes, change, position_xor, 0x96);
        return _mm512_mask_blend_epi8(continuation, starts(bytes), continued);
    }

    VELNOTRA_KERNEL_TARGET static __mmask64 any_position(
        const __mmask64 (&at)[kLongestSequence]) noexcept {
        return _kor_mask64(_kor_mask64(_kor_mask64(at[1], at[2]), _kor_mask64(at[3], at[4])),
                           at[5]);
    }

    // byte_map for bytes 0..191: 128..191 need only the third quarter of the
    // map, which spares the 32-bit build, short of vector registers, a
    // register in the loop over scrambled text outside any sequence.
    VELNOTRA_KERNEL_TARGET __m512i scrambled_singles(__m512i bytes) const noexcept {
        const __m512i low = _mm512_permutex2var_epi8(map_[0], bytes, map_[1]);
        const __m512i high = _mm512_maskz_permutexvar_epi8(kAllBytes, bytes, map_[2]);
        return _mm512_mask_blend_epi8(_mm512_movepi8_mask(bytes), low, high);
    }

    // byte_map for every byte.
    VELNOTRA_KERNEL_TARGET __m512i starts(__m512i bytes) const noexcept {
        const __m512i low = _mm512_permutex2var_epi8(map_[0], bytes, map_[1]);
        const __m512i high = _mm512_permutex2var_epi8(map_[2], bytes, map_[3]);
        return _mm512_mask_blend_epi8(_mm512_movepi8_mask(bytes), low, high);
    }

    __m512i map_[4];
    // R(b) ^ b by the low six bits of b, which are all that R changes.
    __m512i rotate_change_;
    __m512i position_xor_[kLongestSequence];
    __m512i lead_above_[kLongestSequence];
#if defined(__x86_64__)
    // X[k] at byte k, 0 at bytes 0, 6 and 7 (the tables' position_xor).
    const std::uint8_t* position_xor_bytes_;
    // continued(1) and continued(2).
    __m512i continued_[2];
    // X[k] at byte 2^(k - 1) (kPositionOfBit).
    __m512i xor_of_bit_;
#endif
};

// byte_map for every byte, the map read from the tables.
VELNOTRA_KERNEL_TARGET inline __m512i map_single_bytes(const CodecTables& tables,
                                                       __m512i bytes) noexcept {
    const __m512i low = _mm512_permutex2var_epi8(_mm512_loadu_si512(tables.byte_map), bytes,
                                                 _mm512_loadu_si512(tables.byte_map + 64));
    const __m512i high = _mm512_permutex2var_epi8(_mm512_loadu_si512(tables.byte_map + 128), bytes,
                                                  _mm512_loadu_si512(tables.byte_map + 192));
    return _mm512_mask_blend_epi8(_mm512_movepi8_mask(bytes), low, high);
}

// Short texts of at most two blocks in which no byte is a lead byte, so
// that every byte stands alone: one lookup each, with the byte map read
// straight from the tables.  Hosts mostly pass such texts, and for them this
// spares setting up the block loop, whose constants the 32-bit build keeps in
// memory (eight vector registers), and its classification.  The masks come
// from vector compares, not from integers, which the 32-bit build would
// build in two halves and pass through memory.  Returns false, having
// written nothing, for any other text; the block loop then takes it.
VELNOTRA_KERNEL_TARGET bool translate_short_singles(const CodecTables& tables,
                                                    const unsigned char* in, std::size_t limit,
                                                    unsigned char* out) noexcept {
    constexpr std::size_t kWidth = 64;
    if (limit == 0 || limit > 2 * kWidth) return false;
    const __m512i positions = _mm512_load_si512(kBytePositions);
    const std::size_t second = limit > kWidth ? limit - kWidth : 0;
    const __mmask64 first_present =
        limit >= kWidth
            ? kAllBytes
            : _mm512_cmplt_epu8_mask(positions, _mm512_set1_epi8(static_cast<char>(limit)));
    const __mmask64 second_present =
        _mm512_cmplt_epu8_mask(positions, _mm512_set1_epi8(static_cast<char>(second)));
    const __m512i first = _mm512_maskz_loadu_epi8(first_present, in);
    const __m512i rest =
        second != 0 ? _mm512_maskz_loadu_epi8(second_present, in + kWidth) : _mm512_setzero_si512();
    const __mmask64 leads = _mm512_cmpge_epu8_mask(_mm512_max_epu8(first, rest),
                                                   _mm512_set1_epi8(static_cast<char>(0xC0)));
    if (!_kortestz_mask64_u8(leads, leads)) return false;
    _mm512_mask_storeu_epi8(out, first_present, map_single_bytes(tables, first));
    if (second != 0)
        _mm512_mask_storeu_epi8(out + kWidth, second_present, map_single_bytes(tables, rest));
    return true;
}

// The smaller of limit and the number of bytes before the terminator, by
// aligned 64-byte blocks (base/measure_template.h).
VELNOTRA_KERNEL_TARGET VELNOTRA_READS_AROUND_TEXT inline std::size_t measure_short(
    const unsigned char* text, std::size_t limit) noexcept {
    return measure_blocks_512(text, limit);
}

#if defined(__x86_64__)
// Whether the aligned block of 64 bytes at block holds a zero byte, and
// where.  The block may reach past the text's terminator, never past its
// page, so the load is not instrumented for address checking.
VELNOTRA_KERNEL_TARGET VELNOTRA_READS_AROUND_TEXT inline bool zero_in_aligned_block(
    const unsigned char* block, std::size_t& at) noexcept {
    const auto zeros = zeros_at_512(block);
    if (!any_zero_512(zeros)) return false;
    at = first_zero_512(zeros);
    return true;
}

// Whether none of the four aligned blocks of 64 bytes at block holds a zero
// byte, when they lie in one page (which the first one's page is, as the
// text reaches it): by their bytes' minimum, one test for the four.
VELNOTRA_KERNEL_TARGET VELNOTRA_READS_AROUND_TEXT inline bool no_zero_in_four_blocks(
    const unsigned char* block) noexcept {
    constexpr std::uintptr_t kPage = 4096;
    if ((reinterpret_cast<std::uintptr_t>(block) & (kPage - 1)) > kPage - 4 * 64) return false;
    const __m512i lowest = _mm512_min_epu8(
        _mm512_min_epu8(_mm512_load_si512(block), _mm512_load_si512(block + 64)),
        _mm512_min_epu8(_mm512_load_si512(block + 128), _mm512_load_si512(block + 192)));
    const __mmask64 zeros = _mm512_testn_epi8_mask(lowest, lowest);
    return _kortestz_mask64_u8(zeros, zeros) != 0;
}

// The block loop of the scramblers, as vector_bulk's, over a text of n
// bytes when measured, or else over a text whose first kShortText + 1 bytes
// hold no zero, measuring it as it goes: the aligned blocks after the bytes
// known to precede the terminator are tested up to eight blocks ahead of the
// translation, so every block translated lies inside the text and its bytes
// are read while they are in the first-level cache.  Sets n to the text's
// length and returns the boundary where the blocks stopped.  One loop for
// both keeps the kernel's code small.
template <class Block>
VELNOTRA_KERNEL_TARGET inline std::size_t measuring_bulk(const Block& block,
                                                         const unsigned char* text, std::size_t& n,
                                                         bool measured,
                                                         unsigned char* out) noexcept {
    constexpr std::size_t kWidth = Block::kWidth;
    static_assert(kShortText + 1 >= kWidth);
    if (measured && n == 0) return 0;
    const auto address = reinterpret_cast<std::uintptr_t>(text);
    // Bytes before end are the text's; until the terminator is found, text
    // + end is aligned and the block there is the next one to test.
    std::size_t end =
        measured ? n : ((address + kShortText + 1) & ~std::uintptr_t{kWidth - 1}) - address;
    std::size_t i = end < kWidth ? end : kWidth;
    std::uint64_t behind = block.run_first(text, out, i);
    for (;;) {
        i = block.run_whole_blocks(text, out, i, end, behind);
        if (measured) break;
        // Four or eight blocks at a time, which leaves the translation a
        // loop of its own; block by block where the terminator is near or
        // the blocks leave the page.
        if (no_zero_in_four_blocks(text + end)) {
            end += 4 * kWidth;
            if (no_zero_in_four_blocks(text + end)) end += 4 * kWidth;
            continue;
        }
        for (int k = 0; k < 4 && !measured; ++k) {
            std::size_t at = kWidth;
            measured = zero_in_aligned_block(text + end, at);
            end += at;
        }
    }
    n = end;
    if (i < n) {
        behind = block.run_partial(text + i, out + i, n - i, behind);
        i = n;
    }
    return sequence_start(text, i, behind);
}
#endif

// Whether the count bytes at text lie in one page, where loading any of them
// touches no page the text does not reach.  The functions that load such
// bytes before they are known to precede the terminator are not
// instrumented for address checking.
inline bool within_page(const unsigned char* text, std::size_t count) noexcept {
    constexpr std::uintptr_t kPage = 4096;
    return (reinterpret_cast<std::uintptr_t>(text) & (kPage - 1)) + count <= kPage;
}

// measure_short(text, kShortText + 1) for a text whose first kShortText + 1
// bytes lie in one page: two unaligned blocks, no loop.
VELNOTRA_KERNEL_TARGET VELNOTRA_READS_AROUND_TEXT inline std::size_t measure_short_in_page(
    const unsigned char* text) noexcept {
    static_assert(kShortText == 2 * 64);
    return measure_in_page_512<2>(text);
}

// The first count bytes (all of them from 64 on) as a mask.  The 32-bit
// build makes it by a vector compare: it would make a 64-bit integer in two
// halves and move it into a mask register through memory.
VELNOTRA_KERNEL_TARGET inline __mmask64 first_bytes(std::size_t count) noexcept {
#if defined(__x86_64__)
    return _cvtu64_mask64(count >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << count) - 1);
#else
    const char bound = static_cast<char>(count < 64 ? count : 64);
    return _mm512_cmplt_epu8_mask(_mm512_load_si512(kBytePositions), _mm512_set1_epi8(bound));
#endif
}

// byte_map for bytes below 0x80 alone: the first half of the map.
VELNOTRA_KERNEL_TARGET inline __m512i map_low_bytes(const CodecTables& tables,
                                                    __m512i bytes) noexcept {
    return _mm512_permutex2var_epi8(_mm512_loadu_si512(tables.byte_map), bytes,
                                    _mm512_loadu_si512(tables.byte_map + 64));
}

// Byte j of the result is byte j + shift of bytes (j + shift below 128 taken
// from more, the bytes after them).
VELNOTRA_KERNEL_TARGET inline __m512i from_byte(__m512i bytes, std::size_t shift,
                                                __m512i more) noexcept {
    const __m512i index = _mm512_add_epi8(_mm512_load_si512(kBytePositions),
                                          _mm512_set1_epi8(static_cast<char>(shift)));
    return _mm512_permutex2var_epi8(bytes, index, more);
}

// The low 32 and 16 bytes of a vector; taken by masked extractions, since
// the plain casts start from an undefined vector, which GCC 12 reports as
// possibly uninitialised.  With every element selected they cost nothing.
VELNOTRA_KERNEL_TARGET inline __m256i low_32(__m512i bytes) noexcept {
    return _mm512_maskz_extracti64x4_epi64(0xFF, bytes, 0);
}
VELNOTRA_KERNEL_TARGET inline __m128i low_16(__m512i bytes) noexcept {
    return _mm512_maskz_extracti32x4_epi32(0xF, bytes, 0);
}

// Stores the first count bytes (1 to 64) of bytes at out by plain stores,
// two overlapping ones of the widest size that fits.  A masked store would
// do it in one, but later loads that meet any of its 64 bytes wait for it to
// be written, and hosts (and the benchmarks) often put the next text right
// after an output buffer.
VELNOTRA_KERNEL_TARGET inline void store_first_bytes(unsigned char* out, __m512i bytes,
                                                     std::size_t count) noexcept {
    if (count == 64) return _mm512_storeu_si512(out, bytes);
    const std::size_t width = count >= 32   ? 32
                              : count >= 16 ? 16
                              : count >= 8  ? 8
                              : count >= 4  ? 4
                              : count >= 2  ? 2
                                            : 1;
    const __m512i ending = from_byte(bytes, count - width, bytes);
    unsigned char* last = out + count - width;
    if (width == 32) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), low_32(bytes));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(last), low_32(ending));
    } else if (width == 16) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), low_16(bytes));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(last), low_16(ending));
    } else if (width == 8) {
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out), low_16(bytes));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(last), low_16(ending));
    } else {
        // Four bytes or fewer: through a register.
        const auto head = static_cast<std::uint32_t>(_mm_cvtsi128_si32(low_16(bytes)));
        const auto tail = static_cast<std::uint32_t>(_mm_cvtsi128_si32(low_16(ending)));
        if (width == 4) {
            std::memcpy(out, &head, 4);
            std::memcpy(last, &tail, 4);
        } else if (width == 2) {
            const auto head_pair = static_cast<std::uint16_t>(head);
            const auto tail_pair = static_cast<std::uint16_t>(tail);
            std::memcpy(out, &head_pair, 2);
            std::memcpy(last, &tail_pair, 2);
        } else {
            out[0] = static_cast<unsigned char>(head);
        }
    }
}

// The short path proper: the count bytes at in (at most two blocks), when
// none of them is a lead byte; returns false, having written nothing,
// otherwise.  A text to scramble is ASCII as a rule, which needs only the
// first half of the map; a scrambled one reaches into both.  With
// kUnmeasured the bytes are not known to be free of zeros, and a zero among
// them is refused as a lead byte is.
template <CodecDirection kDirection, bool kUnmeasured = false>
VELNOTRA_KERNEL_TARGET VELNOTRA_READS_AROUND_TEXT inline bool translate_short_text(
    const CodecTables& tables, const unsigned char* in, std::size_t count,
    unsigned char* out) noexcept {
    constexpr std::size_t kWidth = 64;
    if (count == 0) return true;
    const __m512i lead = _mm512_set1_epi8(static_cast<char>(0xC0));
    const __mmask64 first_present = first_bytes(count);
    const __m512i first = _mm512_maskz_loadu_epi8(first_present, in);
    if (count <= kWidth) {
        if (kDirection == CodecDirection::kScramble) {
            const __mmask64 high = _mm512_movepi8_mask(first);
            if (_kortestz_mask64_u8(high, high)) {
                store_first_bytes(out, map_low_bytes(tables, first), count);
                return true;
            }
        }
        const __mmask64 leads = _mm512_cmpge_epu8_mask(first, lead);
        const __mmask64 zeros =
            kUnmeasured ? _mm512_mask_testn_epi8_mask(first_present, first, first) : 0;
        if (!_kortestz_mask64_u8(leads, zeros)) return false;
        store_first_bytes(out, map_single_bytes(tables, first), count);
        return true;
    }
    // Two blocks: the first stored whole, the last 64 bytes after it.
    const __mmask64 second_present = first_bytes(count - kWidth);
    const __m512i second = _mm512_maskz_loadu_epi8(second_present, in + kWidth);
    __m512i first_out;
    __m512i second_out;
    if (kDirection == CodecDirection::kScramble &&
        _kortestz_mask64_u8(_mm512_movepi8_mask(_mm512_or_si512(first, second)),
                            _mm512_movepi8_mask(_mm512_or_si512(first, second)))) {
        first_out = map_low_bytes(tables, first);
        second_out = map_low_bytes(tables, second);
    } else {
        const __mmask64 leads = _mm512_cmpge_epu8_mask(_mm512_max_epu8(first, second), lead);
        const __mmask64 zeros =
            kUnmeasured ? _kor_mask64(_mm512_testn_epi8_mask(first, first),
                                      _mm512_mask_testn_epi8_mask(second_present, second, second))
                        : 0;
        if (!_kortestz_mask64_u8(leads, zeros)) return false;
        first_out = map_single_bytes(tables, first);
        second_out = map_single_bytes(tables, second);
    }
    _mm512_storeu_si512(out, first_out);
    _mm512_storeu_si512(out + count - kWidth, from_byte(first_out, count - kWidth, second_out));
    return true;
}

}  // namespace

VELNOTRA_TARGET_AVX512_VBMI VELNOTRA_REALIGN_STACK std::size_t avx512_scramble_text(
    const CodecProfile& profile, const unsigned char* text, unsigned char* out) noexcept {
    std::size_t measured = kShortText + 1;
    if (profile.tables != nullptr) {
        measured = within_page(text, kShortText + 1) ? measure_short_in_page(text)
                                                     : measure_short(text, kShortText + 1);
        if (measured <= kShortText && translate_short_text<CodecDirection::kScramble>(
                                          profile.tables->scramble, text, measured, out))
            return measured;
    }
    return avx512_scramble_rest(profile, text, measured, out);
}

VELNOTRA_TARGET_AVX512_VBMI VELNOTRA_REALIGN_STACK std::size_t avx512_unscramble(
    const CodecProfile& profile, const unsigned char* payload, std::size_t count,
    unsigned char* out) noexcept {
    if (profile.tables == nullptr || count > kShortText)
        return avx512_unscramble_rest(profile, payload, count, kNotMeasured, out);
    // Bytes within the payload's page can be loaded before they are known to
    // precede its terminator: one pass over the bytes instead of two.  A text
    // it leaves holds a lead byte as a rule (a zero among the counted bytes
    // is rare), and goes to the block loop without a second try.
    if (within_page(payload, count)) {
        if (translate_short_text<CodecDirection::kUnscramble, true>(profile.tables->unscramble,
                                                                    payload, count, out))
            return count;
        return avx512_unscramble_rest(profile, payload, count, measure_short(payload, count), out);
    }
    const std::size_t present = measure_short(payload, count);
    if (translate_short_text<CodecDirection::kUnscramble>(profile.tables->unscramble, payload,
                                                          present, out))
        return present;
    return avx512_unscramble_rest(profile, payload, count, present, out);
}

VELNOTRA_TARGET_AVX512_VBMI VELNOTRA_REALIGN_STACK SinglesResult
avx512_unscramble_singles(const CodecTables& tables, const unsigned char* payload,
                          std::size_t count, unsigned char* out) noexcept {
    const bool done =
        within_page(payload, count)
            ? translate_short_text<CodecDirection::kUnscramble, true>(tables, payload, count, out)
            : measure_short(payload, count) == count &&
                  translate_short_text<CodecDirection::kUnscramble>(tables, payload, count, out);
    return done ? SinglesResult::done : SinglesResult::refused;
}

#if defined(__x86_64__)
namespace {

// A text of 1 to 2 * 64 bytes: its first block and the rest as a last one,
// by vector_bulk's rules.  Kept apart from the loop over whole blocks, which
// has more state than the vector registers hold: a function with that loop
// sets up its stack frame and stores part of the state on entry, which
// calls of this size would pay for nothing.
template <CodecDirection kDirection>
VELNOTRA_KERNEL_TARGET std::size_t short_blocks(const CodecTables& tables, const unsigned char* in,
                                                std::size_t limit, unsigned char* out) noexcept {
    constexpr std::size_t kWidth = 64;
    if (limit == 0) return 0;
    const Avx512Block<kDirection> block(tables);
    const std::size_t first = limit < kWidth ? limit : kWidth;
    std::uint64_t behind = block.run_first(in, out, first);
    if (first < limit) behind = block.run_partial(in + first, out + first, limit - first, behind);
    return sequence_start(in, limit, behind);
}

VELNOTRA_TARGET_AVX512_VBMI __attribute__((noinline)) VELNOTRA_BLOCK_LOOP_ALIGNED std::size_t
unscramble_whole_blocks(const CodecTables& tables, const unsigned char* in, std::size_t limit,
                        unsigned char* out) noexcept {
    const Avx512Block<CodecDirection::kUnscramble> block(tables);
    return vector_bulk(block, tables, in, limit, out);
}

VELNOTRA_TARGET_AVX512_VBMI __attribute__((noinline)) VELNOTRA_BLOCK_LOOP_ALIGNED std::size_t
scramble_blocks(const CodecTables& tables, const unsigned char* text, std::size_t& n, bool measured,
                unsigned char* out) noexcept {
    const Avx512Block<CodecDirection::kScramble> block(tables);
    return measuring_bulk(block, text, n, measured, out);
}

}  // namespace

VELNOTRA_TARGET_AVX512_VBMI VELNOTRA_REALIGN_STACK std::size_t avx512_scramble_blocks(
    const CodecTables& tables, const unsigned char* in, std::size_t limit,
    unsigned char* out) noexcept {
    if (limit <= kShortText) return short_blocks<CodecDirection::kScramble>(tables, in, limit, out);
    return scramble_blocks(tables, in, limit, true, out);
}

VELNOTRA_TARGET_AVX512_VBMI VELNOTRA_REALIGN_STACK std::size_t avx512_scramble_unmeasured(
    const CodecTables& tables, const unsigned char* text, std::size_t& n,
    unsigned char* out) noexcept {
    return scramble_blocks(tables, text, n, false, out);
}
#else
// The 32-bit build measured slower with the terminator found in the block
// loop, and measures its texts before the loop.
VELNOTRA_TARGET_AVX512_VBMI VELNOTRA_REALIGN_STACK VELNOTRA_BLOCK_LOOP_ALIGNED std::size_t
avx512_scramble_blocks(const CodecTables& tables, const unsigned char* in, std::size_t limit,
                       unsigned char* out) noexcept {
    const Avx512Block<CodecDirection::kScramble> block(tables);
    return vector_bulk(block, tables, in, limit, out);
}
#endif

#if defined(__x86_64__)
VELNOTRA_TARGET_AVX512_VBMI VELNOTRA_REALIGN_STACK std::size_t avx512_unscramble_blocks(
    const CodecTables& tables, const unsigned char* in, std::size_t limit,
    unsigned char* out) noexcept {
    if (limit <= kShortText)
        return short_blocks<CodecDirection::kUnscramble>(tables, in, limit, out);
    return unscramble_whole_blocks(tables, in, limit, out);
}
#else
VELNOTRA_TARGET_AVX512_VBMI VELNOTRA_REALIGN_STACK VELNOTRA_BLOCK_LOOP_ALIGNED std::size_t
avx512_unscramble_blocks(const CodecTables& tables, const unsigned char* in, std::size_t limit,
                         unsigned char* out) noexcept {
    const Avx512Block<CodecDirection::kUnscramble> block(tables);
    return vector_bulk(block, tables, in, limit, out);
}
#endif

VELNOTRA_TARGET_AVX512_VBMI VELNOTRA_REALIGN_STACK std::size_t avx512_scramble_bulk(
    const CodecTables& tables, const unsigned char* in, std::size_t limit,
    unsigned char* out) noexcept {
    if (translate_short_singles(tables, in, limit, out)) return limit;
    return avx512_scramble_blocks(tables, in, limit, out);
}

VELNOTRA_TARGET_AVX512_VBMI VELNOTRA_REALIGN_STACK std::size_t avx512_unscramble_bulk(
    const CodecTables& tables, const unsigned char* in, std::size_t limit,
    unsigned char* out) noexcept {
    if (translate_short_singles(tables, in, limit, out)) return limit;
    return avx512_unscramble_blocks(tables, in, limit, out);
}

}  // namespace velnotra

#endif  // VELNOTRA_X86
