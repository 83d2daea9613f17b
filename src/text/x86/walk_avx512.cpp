// The block walk with 64-byte vectors (AVX-512 F, BW and VL, with AVX2 and
// POPCNT): the check of a well-formed block takes one vector, and the bytes
// one to three places back four shuffles rather than the eight of two
// 32-byte vectors.  Blocks the check rejects, and the last bytes of a text,
// go to the 32-byte kernel: settled here, compiled with AVX-512 masks at
// hand, the scalar mask work runs slower.  Compiled for those instruction
// sets and called only once the processor is known to have them.
#include "base/platform.h"

#if VELNOTRA_X86

#define VELNOTRA_KERNEL_TARGET VELNOTRA_TARGET_AVX512_POPCNT
#include "text/x86/walk_blocks_impl.h"

#include <cstring>

#include "base/measure.h"

namespace velnotra {
namespace detail {
namespace {

struct Avx512 {
    using Vector = __m512i;
    // Part of the kernels' vector interface; only the well-formed loop, which
    // loads whole 64-byte blocks, is built on this one.
    [[maybe_unused]] static constexpr std::size_t kWidth = 64;

    VELNOTRA_KERNEL_TARGET static Vector load(const unsigned char* bytes) noexcept {
        return _mm512_loadu_si512(bytes);
    }
    VELNOTRA_KERNEL_TARGET static Vector zero() noexcept { return _mm512_setzero_si512(); }
    // Each 16-byte lane of joined is the lane before the same lane of
    // current: the top lane of previous below the three low ones of current.
    template <int N>
    VELNOTRA_KERNEL_TARGET static Vector shifted(Vector current, Vector previous) noexcept {
        const Vector joined = _mm512_permutex2var_epi64(
            previous, _mm512_setr_epi64(6, 7, 8, 9, 10, 11, 12, 13), current);
        return _mm512_alignr_epi8(current, joined, 16 - N);
    }
    VELNOTRA_KERNEL_TARGET static Vector saturating_sub(Vector v, int byte) noexcept {
        return _mm512_subs_epu8(v, _mm512_set1_epi8(static_cast<char>(byte)));
    }
    VELNOTRA_KERNEL_TARGET static Vector and_(Vector a, Vector b) noexcept {
        return _mm512_and_si512(a, b);
    }
    VELNOTRA_KERNEL_TARGET static Vector or_(Vector a, Vector b) noexcept {
        return _mm512_or_si512(a, b);
    }
    VELNOTRA_KERNEL_TARGET static Vector xor_(Vector a, Vector b) noexcept {
        return _mm512_xor_si512(a, b);
    }
    // Bit 7 alone tells (the only bit the walk reads of it): bit 7 set and
    // bit 6, bit 7 of v + v, clear (0x0C: the second operand and not the
    // first).
    VELNOTRA_KERNEL_TARGET static Vector is_continuation(Vector v) noexcept {
        return _mm512_ternarylogic_epi32(_mm512_add_epi8(v, v), v, v, 0x0C);
    }
    VELNOTRA_KERNEL_TARGET static std::uint64_t high_bits(Vector v) noexcept {
        return _mm512_movepi8_mask(v);
    }
    // The 32-bit build tests on the mask registers: it would move a 64-bit
    // mask through memory.  The 64-bit build measures faster on the general
    // registers.
#if defined(__x86_64__)
    VELNOTRA_KERNEL_TARGET static bool any_high(Vector v) noexcept {
        return high_bits(v) != 0;
    }
    VELNOTRA_KERNEL_TARGET static bool any_high_in_last_3(Vector v) noexcept {
        return (high_bits(v) >> 61) != 0;
    }
#else
    VELNOTRA_KERNEL_TARGET static bool any_high(Vector v) noexcept {
        const __mmask64 high = _mm512_movepi8_mask(v);
        return _kortestz_mask64_u8(high, high) == 0;
    }
    VELNOTRA_KERNEL_TARGET static bool any_high_in_last_3(Vector v) noexcept {
        const __mmask64 last_3 = _kshiftri_mask64(_mm512_movepi8_mask(v), 61);
        return _kortestz_mask64_u8(last_3, last_3) == 0;
    }
#endif
    VELNOTRA_KERNEL_TARGET static std::size_t continuation_count(
        const Vector (&masks)[1]) noexcept {
        return static_cast<std::size_t>(__builtin_popcountll(high_bits(masks[0])));
    }
    VELNOTRA_KERNEL_TARGET static std::size_t popcount(std::uint32_t bits) noexcept {
        return static_cast<std::size_t>(__builtin_popcount(bits));
    }
};

// Why the checked blocks ended: fewer than 64 bytes left, a block the check
// rejects, or one with more characters than the walk may take.
enum class CheckedEnd { end, rejected, stopped };

// Takes the blocks from at on while they pass the check, ASCII blocks that
// nothing claims into at once; previous holds the block before at, and
// previous_claims_none says that its last bytes claim nothing.
VELNOTRA_KERNEL_TARGET CheckedEnd take_checked_blocks(const unsigned char* text, std::size_t end,
                                                      std::size_t max_characters, std::size_t& at,
                                                      std::size_t& characters, __m512i& previous,
                                                      bool& previous_claims_none) noexcept {
    for (; end - at >= 64; at += 64) {
        const __m512i v[1] = {Avx512::load(text + at)};
        std::size_t taken = 64;
        bool claims_none = true;  // an ASCII block claims nothing
        if (!previous_claims_none || Avx512::any_high(v[0])) {
            __m512i continuations[1];
            if (!check_block<Avx512>(v, previous, continuations)) return CheckedEnd::rejected;
            taken = 64 - Avx512::continuation_count(continuations);
            claims_none = !Avx512::any_high_in_last_3(v[0]);
        }
        if (max_characters - characters < taken) return CheckedEnd::stopped;
        characters += taken;
        previous = v[0];
        previous_claims_none = claims_none;
    }
    return CheckedEnd::end;
}

// Masks are tested where Avx512::any_high tests them: on the general
// registers in the 64-bit build, on the mask registers in the 32-bit one.
#if defined(__x86_64__)
VELNOTRA_KERNEL_TARGET inline bool any_of(__mmask64 mask) noexcept {
    return mask != 0;
}
VELNOTRA_KERNEL_TARGET inline bool any_of_either(__mmask64 a, __mmask64 b) noexcept {
    return (a | b) != 0;
}
VELNOTRA_KERNEL_TARGET inline bool any_in_last_3(__mmask64 mask) noexcept {
    return (mask >> 61) != 0;
}
#else
VELNOTRA_KERNEL_TARGET inline bool any_of(__mmask64 mask) noexcept {
    return _kortestz_mask64_u8(mask, mask) == 0;
}
VELNOTRA_KERNEL_TARGET inline bool any_of_either(__mmask64 a, __mmask64 b) noexcept {
    return _kortestz_mask64_u8(a, b) == 0;
}
VELNOTRA_KERNEL_TARGET inline bool any_in_last_3(__mmask64 mask) noexcept {
    return any_of(_kshiftri_mask64(mask, 61));
}
#endif

// block_errors for the runs of take_mixed_runs, with a zero byte among the
// faults: bit 7 is set in each byte of the result that is claimed but no
// continuation byte, or the other way round, or F8 and above, or zero.
// continuations gets 80 for each continuation byte of v, 0 for the others.
VELNOTRA_KERNEL_TARGET inline __m512i run_faults(__m512i v, __m512i previous,
                                                 __m512i& continuations) noexcept {
    const __m512i claimed = _mm512_ternarylogic_epi32(
        Avx512::saturating_sub(Avx512::shifted<1>(v, previous), 0x40),
        Avx512::saturating_sub(Avx512::shifted<2>(v, previous), 0x60),
        Avx512::saturating_sub(Avx512::shifted<3>(v, previous), 0x70), 0xFE);
    // Bit 7 set and bit 6, bit 7 of v + v, clear: v & ~(v + v) & 80 (0x08).
    continuations = _mm512_ternarylogic_epi32(_mm512_add_epi8(v, v), v,
                                              _mm512_set1_epi8(static_cast<char>(0x80)), 0x08);
    // v - 1 wraps a zero byte round to FF: F7 and above are zero and F8 on.
    const __m512i zero_or_unhandled =
        Avx512::saturating_sub(_mm512_add_epi8(v, _mm512_set1_epi8(-1)), 0x77);
    // (claimed ^ continuations) | zero_or_unhandled (0xBE).
    return _mm512_ternarylogic_epi32(claimed, continuations, zero_or_unhandled, 0xBE);
}

// The sum of the eight 64-bit lanes of v, which is below 2^32.  The
// extracts are the masked ones: GCC 12 flags the undefined vector of the
// others.
VELNOTRA_KERNEL_TARGET inline std::uint32_t lane_sum(__m512i v) noexcept {
    const __m256i half = _mm256_add_epi64(_mm512_maskz_extracti64x4_epi64(0xF, v, 0),
                                          _mm512_maskz_extracti64x4_epi64(0xF, v, 1));
    const __m128i quarter =
        _mm_add_epi64(_mm256_castsi256_si128(half), _mm256_extracti128_si256(half, 1));
    return static_cast<std::uint32_t>(
        _mm_cvtsi128_si32(_mm_add_epi64(quarter, _mm_unpackhi_epi64(quarter, quarter))));
}

// The walk through checked blocks that start_text_walk_avx512 is, kept
// between blocks: at is where the next block starts.
struct FusedWalk {
    std::size_t at;
    std::size_t characters;
    __m512i previous;
    // The last bytes of previous claim nothing; when false, they may (the
    // 32-bit loop finds out only when it needs to).
    bool previous_claims_none;

    // Takes the block v, whose bytes of 80 and above are high, if the check
    // passes it and its characters fit; skip bytes at its start, cleared to
    // zero, are no part of the walk.  With kMayBeAscii, a block that needs
    // no check is taken without one; without, v holds some byte of 80 and
    // above, and the choice is not a branch for mixed text to mispredict.
    template <bool kMayBeAscii>
    VELNOTRA_KERNEL_TARGET bool take(__m512i v, __mmask64 high, std::size_t skip,
                                     std::size_t max_characters) noexcept {
        std::size_t taken = 64 - skip;
        if (!kMayBeAscii || !previous_claims_none || any_of(high)) {
            const __m512i block[1] = {v};
            __m512i continuations[1];
            if (any_of(Avx512::high_bits(block_errors<Avx512>(block, previous, continuations))))
                return false;
            taken -= Avx512::continuation_count(continuations);
        }
        if (max_characters - characters < taken) return false;
        characters += taken;
        at += 64 - skip;
        previous = v;
        previous_claims_none = !any_in_last_3(high);
        return true;
    }

    // Takes the block v that holds the terminator, byte `to` its first zero
    // byte and the bytes below `from` no part of the text, if the check
    // passes it and its characters fit; otherwise changes nothing.  Then
    // nothing runs past the terminator: a byte claimed there would be a zero
    // byte the check rejects.
    VELNOTRA_KERNEL_TARGET bool take_last(__m512i v, std::size_t from, std::size_t to,
                                          std::size_t max_characters) noexcept {
        const std::uint64_t kept =
            (~std::uint64_t{0} << from) & ((std::uint64_t{1} << to) - 1);  // to < 64
        const __m512i block[1] = {_mm512_maskz_mov_epi8(kept, v)};
        __m512i continuations[1];
        if (any_of(Avx512::high_bits(block_errors<Avx512>(block, previous, continuations))))
            return false;
        const std::size_t taken = to - from - Avx512::continuation_count(continuations);
        if (max_characters - characters < taken) return false;
        characters += taken;
        at += to - from;
        previous_claims_none = true;
        return true;
    }

    // Takes 256 bytes of ASCII, from at on while it is a multiple of 256
    // past text's alignment (so inside a page), up to limit and
    // max_characters.  A run may hold the terminator and bytes past it.
    VELNOTRA_KERNEL_TARGET VELNOTRA_READS_AROUND_TEXT void take_ascii_runs(
        const unsigned char* text, std::size_t limit, std::size_t max_characters) noexcept {
        constexpr std::size_t kRun = 256;
        while (limit - at >= kRun && max_characters - characters >= kRun) {
            const __m512i a = _mm512_load_si512(text + at);
            const __m512i b = _mm512_load_si512(text + at + 64);
            const __m512i c = _mm512_load_si512(text + at + 128);
            const __m512i d = _mm512_load_si512(text + at + 192);
            // Signed, zero and 80 and above are the bytes at or below zero.
            const __m512i least = _mm512_min_epi8(_mm512_min_epi8(a, b), _mm512_min_epi8(c, d));
            if (any_of(_mm512_cmple_epi8_mask(least, _mm512_setzero_si512()))) return;
            at += kRun;
            characters += kRun;
            previous = d;
        }
    }

    // Takes blocks with bytes of 80 and above, from at on while it is a
    // multiple of 64 past text's alignment (so inside a page), while the
    // check passes them, up to limit and max_characters, in runs of up to 16
    // blocks: a run moves no mask to the general registers, finds the
    // terminator among the check's faults and counts continuation bytes in
    // a vector.  Stops at a block the check or the terminator stops, the
    // main loop's to take or not, or after a run whose last block is ASCII.
    VELNOTRA_KERNEL_TARGET VELNOTRA_READS_AROUND_TEXT void take_mixed_runs(
        const unsigned char* text, std::size_t limit, std::size_t max_characters) noexcept {
        constexpr std::size_t kRun = 16;
        for (;;) {
            const std::size_t fit = (max_characters - characters) / 64;
            std::size_t blocks = (limit - at) / 64;
            if (fit < blocks) blocks = fit;
            if (blocks > kRun) blocks = kRun;
            if (blocks < 2) return;
            // Each lane sums 80 for every continuation byte of its eight.
            __m512i sums = _mm512_setzero_si512();
            __m512i before = previous;
            const unsigned char* const from = text + at;
            const unsigned char* const to = from + 64 * blocks;
            const unsigned char* block = from;
            for (; block != to; block += 64) {
                const __m512i v = _mm512_load_si512(block);
                __m512i continuations;
                if (any_of(Avx512::high_bits(run_faults(v, before, continuations)))) break;
                sums =
                    _mm512_add_epi64(sums, _mm512_sad_epu8(continuations, _mm512_setzero_si512()));
                before = v;
            }
            if (block == from) return;
            const auto taken = static_cast<std::size_t>(block - from);
            // At most 16 * 64 * 80 in all.
            characters += taken - lane_sum(sums) / 0x80;
            at += taken;
            previous = before;
            const __mmask64 high = Avx512::high_bits(before);
            previous_claims_none = !any_in_last_3(high);
            if (block != to || !any_of(high)) return;
        }
    }

    // Whether the last bytes of previous claim nothing, found out if need be.
    VELNOTRA_KERNEL_TARGET bool claims_none() const noexcept {
        return previous_claims_none || !Avx512::any_high_in_last_3(previous);
    }

    // Where the walk stands: past the character the last block taken may
    // leave running into the next.
    VELNOTRA_KERNEL_TARGET TextStart result(const unsigned char* text, std::size_t measured,
                                            bool ended) const noexcept {
        const std::size_t index = previous_claims_none ? at : at + reach_past(text, 0, at);
        return {index, characters, measured, ended ? StartEnd::ended : StartEnd::open};
    }
};

// The first set bit of a mask that has one.  The 32-bit build has no
// 64-bit bit scan (its 64-bit form is a library call): two 32-bit ones.
VELNOTRA_KERNEL_TARGET inline std::size_t first_bit(std::uint64_t bits) noexcept {
#if defined(__x86_64__)
    return static_cast<std::size_t>(__builtin_ctzll(bits));
#else
    const auto low = static_cast<std::uint32_t>(bits);
    return low != 0 ? static_cast<std::size_t>(__builtin_ctz(low))
                    : 32 + static_cast<std::size_t>(
                               __builtin_ctz(static_cast<std::uint32_t>(bits >> 32)));
#endif
}

// Where the walk stops at a block it cannot take, measured bytes on: looks
// for the terminator in the next aligned blocks below limit, so that a
// short text that ends soon after needs no measuring of its own.
VELNOTRA_KERNEL_TARGET VELNOTRA_READS_AROUND_TEXT inline TextStart stopped_at(
    const FusedWalk& walk, const unsigned char* text, std::size_t measured,
    std::size_t limit) noexcept {
    constexpr int kLookAhead = 2;
    for (int block = 0; block < kLookAhead && limit - measured >= 64; ++block, measured += 64) {
        const __m512i v = _mm512_load_si512(text + measured);
        const std::uint64_t zeros = _mm512_testn_epi8_mask(v, v);
        if (zeros != 0) return walk.result(text, measured + first_bit(zeros), true);
    }
    return walk.result(text, measured, false);
}

// Sorts block i of a batch, the 64 bytes at bytes, into lead classes on
// the mask registers, which store them straight to memory.
VELNOTRA_KERNEL_TARGET inline void classify_into(const unsigned char* bytes, std::size_t i,
                                                 ClassifiedBatch& batch) noexcept {
    const __m512i v = _mm512_loadu_si512(bytes);
    // FE and FF are characters of one byte.
    const __mmask64 below_fe = _mm512_cmplt_epu8_mask(v, _mm512_set1_epi8(static_cast<char>(0xFE)));
    constexpr unsigned char kFirstOfLength[] = {0xC0, 0xE0, 0xF0, 0xF8, 0xFC};
    for (std::size_t k = 0; k < 5; ++k)
        batch.at_least[k][i] = _mm512_mask_cmpge_epu8_mask(
            below_fe, v, _mm512_set1_epi8(static_cast<char>(kFirstOfLength[k])));
    batch.unhandled[i] = _mm512_cmpge_epu8_mask(v, _mm512_set1_epi8(static_cast<char>(0xF8)));
}

// Eight 64-bit masks, one per block, in the lanes of a vector.  Plain
// vector arithmetic: the unmasked shift and logic intrinsics start from an
// undefined vector that GCC 12's -Wmaybe-uninitialized flags.
using Lanes = std::uint64_t __attribute__((vector_size(64)));

// The bytes that the characters beginning at leads claim in their own
// block, in each lane, given the blocks' at_least masks a[0..4] (lengths 2
// to 6): a lead of k bytes is in a[0] to a[k - 2], and those masks
// shifted by one to k - 1 places cover its claim.
VELNOTRA_KERNEL_TARGET inline Lanes lane_claims(const Lanes (&a)[5], Lanes leads) noexcept {
    return (leads << 1) | ((leads & a[1]) << 2) | ((leads & a[2]) << 3) | ((leads & a[3]) << 4) |
           ((leads & a[4]) << 5);
}

// The same claims past the block, as carry bits for the next: shifted
// right instead, by 63 down to 59 places.  Of the leads the walk reaches,
// only the last can claim past its block.
VELNOTRA_KERNEL_TARGET inline Lanes lane_spill(const Lanes (&a)[5], Lanes leads) noexcept {
    return (leads >> 63) | ((leads & a[1]) >> 62) | ((leads & a[2]) >> 61) |
           ((leads & a[3]) >> 60) | ((leads & a[4]) >> 59);
}

// settle_block for eight blocks of a batch from block `first` on, each as
// if nothing claimed into it, side by side in the lanes of one vector: the
// rounds go on until every lane has settled.  Lanes past count hold no
// leads.
VELNOTRA_KERNEL_TARGET inline void settle_lanes(ClassifiedBatch& batch, std::size_t first,
                                                std::size_t count) noexcept {
    const __mmask8 lanes =
        static_cast<__mmask8>(count - first >= 8 ? 0xFFu : (1u << (count - first)) - 1);
    Lanes a[5];
    for (std::size_t k = 0; k < 5; ++k)
        a[k] = reinterpret_cast<Lanes>(_mm512_maskz_loadu_epi64(lanes, &batch.at_least[k][first]));
    Lanes leads = a[0];
    Lanes claimed = lane_claims(a, leads);
    while (_mm512_test_epi64_mask(reinterpret_cast<__m512i>(leads),
                                  reinterpret_cast<__m512i>(claimed)) != 0) {
        // Leads nothing claims are reached; what they claim is not.
        leads &= ~lane_claims(a, leads & ~claimed);
        claimed = lane_claims(a, leads);
    }
    _mm512_storeu_si512(&batch.claimed[first], reinterpret_cast<__m512i>(claimed));
    _mm512_storeu_si512(&batch.spill[first], reinterpret_cast<__m512i>(lane_spill(a, leads)));
}

// The settled loop of the block walk from a block the check rejected,
// without checking it again; it returns where the check would take over
// again, with stop at that place (below end) when it does so.  Blocks are
// sorted and settled here in batches, eight side by side in the lanes of a
// vector, and walked in order by the 32-byte kernel's bit work, which runs
// faster there than compiled with AVX-512 at hand.  The first batch is
// short, as a run of settled blocks in mostly well-formed text is.
VELNOTRA_KERNEL_TARGET BlockWalk settle_blocks_avx512(const unsigned char* text, std::size_t from,
                                                      std::size_t end,
                                                      std::size_t max_characters) noexcept {
    constexpr std::size_t kBatch = ClassifiedBatch::kBlocks;
    std::size_t batch = 8;
    SettledRun run{from, 0, 0, 0, 0};
    while (end - run.at >= 64) {
        // A block holds ten characters at least (of six bytes, and the
        // first bytes claimed from before), so a walk that may take only a
        // few more needs no more blocks than they fill.
        const std::size_t blocks_left = (end - run.at) / 64;
        const std::size_t blocks_wanted = 1 + (max_characters - run.characters) / 10;
        std::size_t count = blocks_left < batch ? blocks_left : batch;
        if (blocks_wanted < count) count = blocks_wanted;
        batch = kBatch;
        ClassifiedBatch blocks;
        for (std::size_t i = 0; i < count; ++i) classify_into(text + run.at + 64 * i, i, blocks);
        for (std::size_t first = 0; first < count; first += 8) settle_lanes(blocks, first, count);
        const SettledEnd ended =
            settle_classified_blocks_avx2(blocks, count, text, max_characters, run);
        if (ended == SettledEnd::hand_back) return {run.at, run.characters, run.at};
        if (ended == SettledEnd::stopped) {
            const std::size_t left = max_characters - run.characters;
            return {run.at + nth_set_bit(~run.claimed, left, Avx512::popcount), max_characters,
                    end};
        }
    }
    // Past the character the last block leaves running into the next.
    const std::size_t at =
        run.carry == 0
            ? run.at
            : run.at + 32 -
                  static_cast<std::size_t>(__builtin_clz(static_cast<unsigned>(run.carry)));
    if (at >= end) return {at, run.characters, end};
    const BlockWalk rest = walk_blocks_avx2(text, at, end, max_characters - run.characters);
    return {rest.index, run.characters + rest.characters, rest.stop};
}

// Mixed text is checked in runs of blocks from this many bytes into a text
// on: in a shorter one the terminator would end a run at once.
inline constexpr std::size_t kMixedRunsFrom = 192;

#if defined(__x86_64__)

// The 64-bit build's loop over the blocks of a text after its first, which
// walk has taken.  With kMixedRuns, blocks with bytes of 80 and above are
// checked in runs; without, the walk stops at the block after such a one
// once a text proves long enough, for continue_text_walk_avx512 to take
// over: the start walk, which short texts end in, then sets up no frame for
// the runs.
template <bool kMixedRuns>
[[gnu::always_inline]] VELNOTRA_KERNEL_TARGET VELNOTRA_READS_AROUND_TEXT inline TextStart
checked_blocks(FusedWalk& walk, const unsigned char* text, std::size_t limit,
               std::size_t max_characters) noexcept {
    const std::size_t run_phase = (0 - reinterpret_cast<std::uintptr_t>(text)) & 255;
    while (limit - walk.at >= 64) {
        const __m512i v = _mm512_load_si512(text + walk.at);
        const __mmask64 high = Avx512::high_bits(v);
        const __mmask64 zeros = _mm512_testn_epi8_mask(v, v);
        if (!any_of_either(high, zeros) && walk.previous_claims_none) {
            if (max_characters - walk.characters < 64) return walk.result(text, walk.at, false);
            walk.characters += 64;
            walk.at += 64;
            walk.previous = v;
            if (((walk.at - run_phase) & 255) == 0)
                walk.take_ascii_runs(text, limit, max_characters);
            continue;
        }
        if (any_of(zeros)) {
            const std::size_t to = first_bit(zeros);
            const std::size_t end = walk.at + to;
            walk.take_last(v, 0, to, max_characters);
            return walk.result(text, end, true);
        }
        // Some byte of 80 and above, or ASCII after a block whose last
        // character runs into it.
        const bool taken = any_of(high) ? walk.take<false>(v, high, 0, max_characters)
                                        : walk.take<true>(v, high, 0, max_characters);
        if (!taken) return stopped_at(walk, text, walk.at + 64, limit);
        if (any_of(high)) {
            if constexpr (kMixedRuns) {
                walk.take_mixed_runs(text, limit, max_characters);
            } else if (walk.at >= kMixedRunsFrom) {
                return {walk.at, walk.characters, walk.at, StartEnd::mixed};
            }
        }
    }
    return walk.result(text, walk.at, false);
}

#else
// The 32-bit build's loop over the blocks of a text after its first, as
// the 64-bit one's: with kMixedRuns, blocks with bytes of 80 and above are
// checked in runs; without, the walk stops after such a block once a text
// proves long enough, for continue_text_walk_avx512 to take over.
template <bool kMixedRuns>
[[gnu::always_inline]] VELNOTRA_KERNEL_TARGET VELNOTRA_READS_AROUND_TEXT inline TextStart
checked_blocks(FusedWalk& walk, const unsigned char* text, std::size_t limit,
               std::size_t max_characters) noexcept {
    const std::size_t run_phase = (0 - reinterpret_cast<std::uintptr_t>(text)) & 255;
    while (limit - walk.at >= 64) {
        const __m512i v = _mm512_load_si512(text + walk.at);
        // Signed, zero and 80 and above are the bytes at or below zero.
        const __mmask64 zero_or_high = _mm512_cmple_epi8_mask(v, _mm512_setzero_si512());
        if (!any_of(zero_or_high) && walk.claims_none()) {
            if (max_characters - walk.characters < 64) return walk.result(text, walk.at, false);
            walk.characters += 64;
            walk.at += 64;
            walk.previous = v;
            walk.previous_claims_none = true;
            if (((walk.at - run_phase) & 255) == 0)
                walk.take_ascii_runs(text, limit, max_characters);
            continue;
        }
        // A terminator fails the check too, so that one test tells both.
        const __m512i block[1] = {v};
        __m512i continuations[1];
        const __mmask64 errors =
            Avx512::high_bits(block_errors<Avx512>(block, walk.previous, continuations));
        const __mmask64 zeros = _mm512_testn_epi8_mask(v, v);
        if (any_of_either(errors, zeros)) {
            if (!any_of(zeros)) return stopped_at(walk, text, walk.at + 64, limit);
            const std::size_t to = first_bit(zeros);
            const std::size_t end = walk.at + to;
            walk.take_last(v, 0, to, max_characters);
            return walk.result(text, end, true);
        }
        const std::size_t taken = 64 - Avx512::continuation_count(continuations);
        if (max_characters - walk.characters < taken) return walk.result(text, walk.at + 64, false);
        walk.characters += taken;
        walk.at += 64;
        walk.previous = v;
        // Found out only when an ASCII block follows.
        walk.previous_claims_none = false;
        if constexpr (kMixedRuns) {
            walk.take_mixed_runs(text, limit, max_characters);
        } else if (walk.at >= kMixedRunsFrom) {
            return {walk.at, walk.characters, walk.at, StartEnd::mixed};
        }
    }
    return walk.result(text, walk.at, false);
}
#endif

}  // namespace

VELNOTRA_KERNEL_TARGET VELNOTRA_READS_AROUND_TEXT TextStart
continue_text_walk_avx512(const unsigned char* text, std::size_t limit, std::size_t max_characters,
                          std::size_t at, std::size_t characters) noexcept {
    const __m512i previous = _mm512_load_si512(text + at - 64);
    FusedWalk walk{at, characters, previous, !Avx512::any_high_in_last_3(previous)};
    walk.take_mixed_runs(text, limit, max_characters);
    return checked_blocks<true>(walk, text, limit, max_characters);
}

// Reads whole aligned blocks: the first from before the text, the last past
// its terminator, each inside the page of a byte the walk needs.
VELNOTRA_KERNEL_TARGET VELNOTRA_READS_AROUND_TEXT TextStart start_text_walk_avx512(
    const unsigned char* text, std::size_t limit, std::size_t max_characters) noexcept {
    // A limit of 0 reads nothing, not even the first byte.
    if (limit == 0) return {0, 0, 0, StartEnd::ended};
    const auto skip = static_cast<std::size_t>(reinterpret_cast<std::uintptr_t>(text) & 63);
    const __m512i first = _mm512_load_si512(text - skip);
    const std::uint64_t first_zeros =
        static_cast<std::uint64_t>(_mm512_testn_epi8_mask(first, first)) >> skip;
    FusedWalk walk{0, 0, _mm512_setzero_si512(), true};
    if (first_zeros != 0) {
        const std::size_t length = first_bit(first_zeros);
        if (limit < length) return {0, 0, limit, StartEnd::ended};
        walk.take_last(first, skip, skip + length, max_characters);
        return walk.result(text, length, true);
    }
    if (limit < 64 - skip) return walk.result(text, 0, false);
    // The bytes before the text, cleared, claim nothing and are not counted.
    const __m512i keep = _mm512_loadu_si512(kKeepFrom + 64 - skip);
    const __m512i cleared = _mm512_and_si512(first, keep);
    if (!walk.take<true>(cleared, Avx512::high_bits(cleared), skip, max_characters))
        return stopped_at(walk, text, 64 - skip, limit);
    // The two builds check blocks in the orders that measure faster on
    // each: the 64-bit one tests masks on the general registers, and tells
    // a terminator before it checks; the 32-bit one, short of vector
    // registers, tests masks where they are made and tells a terminator from
    // a rejected block only once the test of both fails.
    return checked_blocks<false>(walk, text, limit, max_characters);
}

namespace {

// copy_over_avx512 of 64 bytes or more.
[[gnu::noinline]] VELNOTRA_KERNEL_TARGET std::size_t copy_blocks_over(unsigned char* out,
                                                                      const unsigned char* from,
                                                                      std::size_t n) noexcept {
    // The old bytes of the last 64, loaded before the copy overwrites any
    // of them: loaded after, from over the stores, they would wait for
    // those to finish.
    const std::size_t last = n - 64;
    const __m512i old_last = _mm512_loadu_si512(out + last);
    std::size_t at = 0;
    // 256 bytes at a time while the old string goes on past them.
    for (; n - at >= 256; at += 256) {
        const __m512i a = _mm512_loadu_si512(out + at);
        const __m512i b = _mm512_loadu_si512(out + at + 64);
        const __m512i c = _mm512_loadu_si512(out + at + 128);
        const __m512i d = _mm512_loadu_si512(out + at + 192);
        const __m512i least = _mm512_min_epu8(_mm512_min_epu8(a, b), _mm512_min_epu8(c, d));
        if (any_of(_mm512_testn_epi8_mask(least, least))) break;
        const __m512i e = _mm512_loadu_si512(from + at);
        const __m512i f = _mm512_loadu_si512(from + at + 64);
        const __m512i g = _mm512_loadu_si512(from + at + 128);
        const __m512i h = _mm512_loadu_si512(from + at + 192);
        _mm512_storeu_si512(out + at, e);
        _mm512_storeu_si512(out + at + 64, f);
        _mm512_storeu_si512(out + at + 128, g);
        _mm512_storeu_si512(out + at + 192, h);
    }
    for (; n - at >= 64; at += 64) {
        const __m512i old = _mm512_loadu_si512(out + at);
        const __mmask64 zeros = _mm512_testn_epi8_mask(old, old);
        if (any_of(zeros)) {
            // The old string ends here: the rest is a plain copy.
            std::memcpy(out + at, from + at, n - at);
            return at + first_bit(zeros);
        }
        _mm512_storeu_si512(out + at, _mm512_loadu_si512(from + at));
    }
    if (at < n) {
        // The last 64 bytes, which the copy has begun: none of them below at
        // is zero.  (Masked stores would touch nothing before at, but run
        // slowly on some processors.)
        const __mmask64 zeros = _mm512_testn_epi8_mask(old_last, old_last);
        if (any_of(zeros)) {
            std::memcpy(out + at, from + at, n - at);
            return last + first_bit(zeros);
        }
        _mm512_storeu_si512(out + last, _mm512_loadu_si512(from + last));
    }
    // An old string as long as the copy, the common case of a buffer used
    // again, needs no measuring.
    return out[n] == 0 ? n : n + measure_text(out + n);
}

}  // namespace

// A short copy gains nothing from measuring as it goes; the blocks of a
// longer one are copied out of line, so that the short one sets up no frame
// for them.
std::size_t copy_over_avx512(unsigned char* out, const unsigned char* from,
                             std::size_t n) noexcept {
    if (n < 64) {
        const std::size_t old_length = measure_text(out);
        std::memcpy(out, from, n);
        return old_length;
    }
    return copy_blocks_over(out, from, n);
}

VELNOTRA_KERNEL_TARGET BlockWalk walk_blocks_avx512(const unsigned char* text, std::size_t from,
                                                    std::size_t end,
                                                    std::size_t max_characters) noexcept {
    std::size_t at = from;
    std::size_t characters = 0;
    for (;;) {
        // Nothing before the walk's place claims anything.
        const std::size_t first = at;
        __m512i previous = _mm512_setzero_si512();
        bool previous_claims_none = true;
        const CheckedEnd checked = take_checked_blocks(text, end, max_characters, at, characters,
                                                       previous, previous_claims_none);
        if (!previous_claims_none) at += reach_past(text, first, at);
        if (at >= end) return {at, characters, end};
        const std::size_t left = max_characters - characters;
        if (checked != CheckedEnd::rejected) {
            const BlockWalk rest = walk_blocks_avx2(text, at, end, left);
            return {rest.index, characters + rest.characters, rest.stop};
        }
        const BlockWalk settled = settle_blocks_avx512(text, at, end, left);
        characters += settled.characters;
        if (settled.stop != settled.index) return {settled.index, characters, settled.stop};
        at = settled.index;
    }
}

}  // namespace detail
}  // namespace velnotra

#endif
