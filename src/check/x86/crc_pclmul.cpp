// Carry-less-multiply folding for the unreflected, most-significant-bit-first
// CRCs.
//
// The message is read in 16-byte blocks, each byte-reversed into a 128-bit
// lane so that bit 127 holds the first message bit and bit i the term x^i.
// An accumulator A of 128 bits stands for everything read so far, in the
// sense that the message prefix is congruent to A modulo P.  Moving A past
// D more message bits means multiplying it by x^D; with A = H x^64 + L,
//
//     A x^D = H x^(D+64) + L x^D == H (x^(D+64) mod P) + L (x^D mod P),
//
// two 64 x 32-bit carry-less products whose sum fits in 128 bits again (no
// term above x^94).  XORing in the block that lies D bits on gives the new
// accumulator.  Several accumulators run side by side, D a multiple of the
// group size, and are folded into one at the end.  The register before the
// message enters as the first W message bits, since I x^(8n) is I x^(8n-W)
// times x^W.  The final register A x^W mod P takes one more product, which
// leaves a value T == A x^W of fewer than 64 + W bits, and a Barrett
// reduction of T with the quotient of x^(64+W) by P.  The bytes after the
// last whole block join the accumulator through one more block, the last 16
// bytes of the message; byte ranges shorter than a block go through the
// tables.
//
// Both CRCs run on the same code, W = 32, with their constants as data: the
// 16-bit CRC with P is the 32-bit one with P x^16, whose register is the
// 16-bit register times x^16, since (A x^16) mod (P x^16) = (A mod P) x^16.
// Nothing in the folds or in the Barrett reduction needs P to be
// irreducible or to have an x^0 term.
//
// Every load of the byte-range kernels lies inside [data, data + size).
#include "check/x86/crc_pclmul.h"

#if VELNOTRA_X86

#include <immintrin.h>

#include "check/crc_polynomial.h"
#include "check/crc_slicing.h"

// The terminator searches of the text kernels, one for each width.
#define VELNOTRA_MEASURE_BITS 128
#define VELNOTRA_MEASURE_TARGET VELNOTRA_TARGET_PCLMUL
#include "base/measure_template.h"
#define VELNOTRA_MEASURE_BITS 256
#define VELNOTRA_MEASURE_TARGET VELNOTRA_TARGET_VPCLMUL_AVX2
#include "base/measure_template.h"
#define VELNOTRA_MEASURE_BITS 512
#define VELNOTRA_MEASURE_TARGET VELNOTRA_TARGET_VPCLMUL_AVX512
#include "base/measure_template.h"

namespace velnotra {

namespace {

// x^D mod P and x^(D+64) mod P: the multipliers of the low and the high
// half of an accumulator moved D bits on, laid out as a 128-bit lane.
struct alignas(16) FoldPair {
    std::uint64_t low;
    std::uint64_t high;
};

constexpr FoldPair fold_pair(unsigned distance, CrcModel model) noexcept {
    return {x_power_mod(distance, model), x_power_mod(distance + 64, model)};
}

// The 16-bit CRC as a 32-bit one.
constexpr CrcModel kCrc16WideModel{32, std::uint32_t{kCrc16CcittPolynomial} << 16};
static_assert(polynomial_arithmetic_holds(kCrc16WideModel));
static_assert(x_power_mod(200, kCrc16WideModel) == (x_power_mod(184, kCrc16CcittModel) << 16));

struct alignas(64) ClmulConstants {
    // The four lanes of a 512-bit accumulator moved onto the last lane's
    // place (the last one's multiplier zero), and the same on by W bits for
    // the reduction: each a 512-bit vector.
    FoldPair onto_last_lane[4];
    FoldPair reduce_lanes[4];
    FoldPair by_128, by_256, by_512, by_640, by_768, by_896, by_1024, by_1536, by_2048;
    FoldPair x_64_plus_width;  // low word x^(64+W) mod P, high word 0
    FoldPair barrett;          // low word the Barrett quotient, high word P without x^W
};

constexpr ClmulConstants make_clmul_constants(CrcModel model) noexcept {
    const unsigned w = model.width;
    return {{fold_pair(384, model), fold_pair(256, model), fold_pair(128, model), {0, 0}},
            {fold_pair(384 + w, model), fold_pair(256 + w, model), fold_pair(128 + w, model),
             fold_pair(w, model)},
            fold_pair(128, model),
            fold_pair(256, model),
            fold_pair(512, model),
            fold_pair(640, model),
            fold_pair(768, model),
            fold_pair(896, model),
            fold_pair(1024, model),
            fold_pair(1536, model),
            fold_pair(2048, model),
            {x_power_mod(64 + w, model), 0},
            {barrett_quotient_low(model), model.low_terms}};
}

constexpr ClmulConstants kCrc16Clmul = make_clmul_constants(kCrc16WideModel);
constexpr ClmulConstants kCrc32Clmul = make_clmul_constants(kCrc32Model);

// Folding by D and then by E is folding by D + E.
static_assert(multiply_mod(static_cast<std::uint32_t>(kCrc32Clmul.by_512.high),
                           static_cast<std::uint32_t>(kCrc32Clmul.by_512.low),
                           kCrc32Model) == kCrc32Clmul.by_1024.high);

// The most accumulators of the 128-bit kernel: 32-bit code has eight vector
// registers, 64-bit code sixteen.
constexpr unsigned kLanes128 = sizeof(void*) == 8 ? 8 : 4;

// ---- 128-bit registers ---------------------------------------------------

VELNOTRA_TARGET_PCLMUL inline __m128i pair_128(const FoldPair& pair) noexcept {
    return _mm_load_si128(reinterpret_cast<const __m128i*>(&pair));
}

VELNOTRA_TARGET_PCLMUL inline __m128i byte_reverse_128() noexcept {
    return _mm_set_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
}

VELNOTRA_TARGET_PCLMUL inline __m128i load_block_128(const unsigned char* data,
                                                     __m128i reverse) noexcept {
    return _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data)), reverse);
}

// acc moved on by the pair's distance.
VELNOTRA_TARGET_PCLMUL inline __m128i move_128(__m128i acc, __m128i pair) noexcept {
    return _mm_xor_si128(_mm_clmulepi64_si128(acc, pair, 0x00),
                         _mm_clmulepi64_si128(acc, pair, 0x11));
}

// acc moved on by the pair's distance, plus next.
VELNOTRA_TARGET_PCLMUL inline __m128i fold_128(__m128i acc, __m128i pair, __m128i next) noexcept {
    return _mm_xor_si128(move_128(acc, pair), next);
}

// The register as the first 32 bits of a block.
VELNOTRA_TARGET_PCLMUL inline __m128i register_block(std::uint32_t reg) noexcept {
    return _mm_set_epi32(static_cast<int>(reg), 0, 0, 0);
}

// The register for a value T of fewer than 96 bits: T mod P.
VELNOTRA_TARGET_PCLMUL inline std::uint32_t barrett_128(const ClmulConstants& c,
                                                        __m128i value) noexcept {
    const __m128i barrett = pair_128(c.barrett);
    // Barrett: with T = U x^32 + V, q = floor(T / P) = U + floor(U q_low / x^64)
    // (q_low the quotient of x^96 by P without its x^64 term), and the
    // remainder is V + q P mod x^32, whose low 32 bits are V + q (P - x^32).
    const __m128i upper = _mm_srli_si128(value, 4);
    const __m128i quotient =
        _mm_xor_si128(_mm_srli_si128(_mm_clmulepi64_si128(upper, barrett, 0x00), 8), upper);
    const __m128i remainder = _mm_xor_si128(_mm_clmulepi64_si128(quotient, barrett, 0x10), value);
    return static_cast<std::uint32_t>(_mm_cvtsi128_si32(remainder));
}

// The register for an accumulator: A x^32 mod P.
VELNOTRA_TARGET_PCLMUL inline std::uint32_t reduce_128(const ClmulConstants& c,
                                                       __m128i acc) noexcept {
    // With A = H x^64 + L: A x^32 == H (x^96 mod P) + L x^32 = T, a value of
    // fewer than 96 bits.
    const __m128i value =
        _mm_xor_si128(_mm_clmulepi64_si128(acc, pair_128(c.x_64_plus_width), 0x01),
                      _mm_slli_si128(_mm_move_epi64(acc), 4));
    return barrett_128(c, value);
}

// Byte shifts for _mm_shuffle_epi8: the 16 bytes from kByteShifts + 16 - r
// move a register up by r bytes, those from kByteShifts + 32 - r move its top
// r bytes down to the bottom; 0x80 gives a zero byte.
alignas(16) constexpr unsigned char kByteShifts[48] = {
    0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80,
    0,    1,    2,    3,    4,    5,    6,    7,    8,    9,    10,   11,   12,   13,   14,   15,
    0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80};

VELNOTRA_TARGET_PCLMUL inline __m128i byte_shift(std::size_t from) noexcept {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(kByteShifts + from));
}

// Appends r bytes (0 to 15) to acc: appending R is A x^(8r) + R, so acc
// moves up by r bytes, its top r bytes fold 128 bits on onto the rest, and R
// fills the bottom.  last holds R's bytes reversed in its low r bytes; its
// other bytes are masked off, so that no byte goes through the tables one at
// a time.
VELNOTRA_TARGET_PCLMUL inline __m128i fold_in_last_bytes_128(const ClmulConstants& c, __m128i acc,
                                                             __m128i last, std::size_t r) noexcept {
    const __m128i below_r =
        _mm_cmpgt_epi8(_mm_set1_epi8(static_cast<char>(r)),
                       _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15));
    const __m128i low =
        _mm_or_si128(_mm_shuffle_epi8(acc, byte_shift(16 - r)), _mm_and_si128(last, below_r));
    return fold_128(_mm_shuffle_epi8(acc, byte_shift(32 - r)), pair_128(c.by_128), low);
}

// The last r bytes of a message of at least 16 bytes, end being its end and
// acc standing for all the bytes before them: R is read as the message's
// last 16 bytes, all inside it.
VELNOTRA_TARGET_PCLMUL inline __m128i fold_last_bytes_128(const ClmulConstants& c, __m128i acc,
                                                          const unsigned char* end,
                                                          std::size_t r) noexcept {
    return fold_in_last_bytes_128(c, acc, load_block_128(end - 16, byte_reverse_128()), r);
}

// Folds the remaining whole blocks and the bytes after them into acc and
// reduces.  acc stands for at least one whole block already, so the last
// 16 bytes of the message lie inside it.
VELNOTRA_TARGET_PCLMUL inline std::uint32_t finish_128(const ClmulConstants& c, __m128i acc,
                                                       const unsigned char* data,
                                                       std::size_t size) noexcept {
    const __m128i reverse = byte_reverse_128();
    const __m128i by_128 = pair_128(c.by_128);
    for (; size >= 16; size -= 16, data += 16)
        acc = fold_128(acc, by_128, load_block_128(data, reverse));
    if (size != 0) acc = fold_last_bytes_128(c, acc, data + size, size);
    return reduce_128(c, acc);
}

// Accumulators a[0..lanes) for consecutive blocks folded into one: each
// moves on to the last block at once, so that the products run side by side.
template <unsigned lanes>
VELNOTRA_TARGET_PCLMUL inline __m128i combine_128(const ClmulConstants& c,
                                                  const __m128i (&a)[lanes]) noexcept {
    static_assert(lanes == 4 || lanes == 8);
    const unsigned first = lanes - 4;
    const __m128i last_four = _mm_xor_si128(
        _mm_xor_si128(move_128(a[first], pair_128(c.onto_last_lane[0])),
                      move_128(a[first + 1], pair_128(c.onto_last_lane[1]))),
        _mm_xor_si128(move_128(a[first + 2], pair_128(c.onto_last_lane[2])), a[first + 3]));
    if constexpr (lanes == 4) {
        return last_four;
    } else {
        const __m128i first_four = _mm_xor_si128(
            _mm_xor_si128(move_128(a[0], pair_128(c.by_896)), move_128(a[1], pair_128(c.by_768))),
            _mm_xor_si128(move_128(a[2], pair_128(c.by_640)), move_128(a[3], pair_128(c.by_512))));
        return _mm_xor_si128(first_four, last_four);
    }
}

// Starting from acc for the first block, reads groups of `lanes` blocks
// into as many accumulators while at least a whole group is left, and
// returns them folded into one.  Needs lanes - 1 blocks after the first.
template <unsigned lanes>
VELNOTRA_TARGET_PCLMUL inline __m128i fold_groups_128(const ClmulConstants& c, __m128i acc,
                                                      const unsigned char*& data,
                                                      std::size_t& size) noexcept {
    const __m128i reverse = byte_reverse_128();
    __m128i a[lanes];
    a[0] = acc;
#pragma GCC unroll 8
    for (unsigned i = 1; i < lanes; ++i) a[i] = load_block_128(data + 16 * (i - 1), reverse);
    data += 16 * (lanes - 1);
    size -= 16 * (lanes - 1);
    const __m128i by_group = pair_128(lanes == 8 ? c.by_1024 : c.by_512);
    for (; size >= 16 * lanes; size -= 16 * lanes, data += 16 * lanes) {
#pragma GCC unroll 8
        for (unsigned i = 0; i < lanes; ++i)
            a[i] = fold_128(a[i], by_group, load_block_128(data + 16 * i, reverse));
    }
    return combine_128(c, a);
}

// The register after `size` bytes, at least 16: the byte-range kernel of
// both CRCs, out of line so that each width has one copy.
__attribute__((noinline)) VELNOTRA_TARGET_PCLMUL std::uint32_t range_128(
    const ClmulConstants& c, std::uint32_t reg, const unsigned char* data,
    std::size_t size) noexcept {
    __m128i acc = _mm_xor_si128(load_block_128(data, byte_reverse_128()), register_block(reg));
    data += 16;
    size -= 16;
    // Eight accumulators for long inputs (where the registers allow), four
    // from four blocks on: more products in flight, a shorter final chain.
    if (kLanes128 == 8 && size >= 16 * 15) {
        acc = fold_groups_128<8>(c, acc, data, size);
    } else if (size >= 16 * 3) {
        acc = fold_groups_128<4>(c, acc, data, size);
    }
    return finish_128(c, acc, data, size);
}

// ---- NUL-terminated texts -------------------------------------------------
//
// The text kernels take a text without its length.  They measure it up to
// kTwoPassLimit bytes in aligned blocks; a shorter text is folded from its
// known length, a longer one is measured and folded in the same pass, in the
// blocks of the kernels above: 16 bytes from the text's start on, and from
// the fifth block on groups of 64 bytes (the wider kernels also of 128 or
// 256 bytes).  A read that stays inside one page is safe as long as a byte
// of the text or its terminator lies in it, since the text's pages are
// readable up to the terminator's.  A read that would straddle a page
// boundary first looks at the bytes before the boundary in aligned blocks
// (inside the page): when the terminator is there, the next page is never
// touched, and the walk goes on block by block; otherwise the text goes on
// past the boundary, so the next page is readable.

constexpr std::uintptr_t kPageSize = 4096;

// Whether the bytes [at, at + size) straddle a page boundary.
inline bool crosses_page(const unsigned char* at, unsigned size) noexcept {
    return (reinterpret_cast<std::uintptr_t>(at) & (kPageSize - 1)) > kPageSize - size;
}

// One bit for each zero byte of a block.
VELNOTRA_TARGET_PCLMUL inline unsigned zero_bits_128(__m128i block) noexcept {
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, _mm_setzero_si128())));
}

// Whether the bytes from at to its page's end, in a text whose bytes before
// at hold no terminator, hold none either, read in aligned blocks: then the
// text runs on into the next page.  Rare, and out of line.
__attribute__((noinline)) VELNOTRA_TARGET_PCLMUL VELNOTRA_READS_AROUND_TEXT bool runs_past_page(
    const unsigned char* at) noexcept {
    const auto address = reinterpret_cast<std::uintptr_t>(at);
    const auto skip = static_cast<unsigned>(address & 15u);
    const unsigned char* block = at - skip;
    const unsigned char* const page_end = at + (kPageSize - (address & (kPageSize - 1)));
    unsigned zeros = zero_bits_128(_mm_load_si128(reinterpret_cast<const __m128i*>(block))) >> skip;
    for (block += 16; zeros == 0 && block != page_end; block += 16)
        zeros = zero_bits_128(_mm_load_si128(reinterpret_cast<const __m128i*>(block)));
    return zeros == 0;
}

// Whether the `size` bytes at `at`, from a text whose bytes before at hold
// no terminator, can be read: they lie inside one page, or the text runs on
// into the next page.
inline bool can_read_group(const unsigned char* at, unsigned size) noexcept {
    return !crosses_page(at, size) || runs_past_page(at);
}

// load_text_128 for 16 bytes that straddle a page boundary: when the
// terminator lies before the boundary, the bytes up to it, the rest zero,
// from the aligned block before the boundary.  Either way the first zero
// byte of the result is the terminator, if the bytes hold it.  Rare, and out
// of line.
__attribute__((noinline)) VELNOTRA_TARGET_PCLMUL VELNOTRA_READS_AROUND_TEXT __m128i
load_text_at_page_end(const unsigned char* at) noexcept {
    const auto skip = static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(at) & 15u);
    const __m128i aligned = _mm_load_si128(reinterpret_cast<const __m128i*>(at - skip));
    if ((zero_bits_128(aligned) >> skip) != 0)
        return _mm_shuffle_epi8(aligned, byte_shift(16 + skip));
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}

// The 16 bytes at `at`, and in zeros a bit for each zero byte among them;
// when the terminator lies before a page boundary inside them, the bytes up
// to it, the rest of the block zero.
VELNOTRA_TARGET_PCLMUL VELNOTRA_READS_AROUND_TEXT inline __m128i load_text_128(
    const unsigned char* at, unsigned& zeros) noexcept {
    const __m128i block = crosses_page(at, 16)
                              ? load_text_at_page_end(at)
                              : _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    zeros = zero_bits_128(block);
    return block;
}

// The register after a text of `size` bytes, fewer than 16, block holding
// them.  Up to 8 bytes, T = I x^(8 size) + M x^32 has fewer than 96 bits and
// goes straight to the Barrett reduction; from 4 bytes on, the bytes are
// reversed into the low `size` bytes, the register XORed into their first
// 32 bits, and the whole reduced.
VELNOTRA_TARGET_PCLMUL inline std::uint32_t short_text_128(const ClmulConstants& c,
                                                           std::uint32_t reg, __m128i block,
                                                           unsigned size) noexcept {
    const __m128i order =
        _mm_add_epi8(byte_reverse_128(), _mm_set1_epi8(static_cast<char>(size - 16)));
    const __m128i bytes = _mm_shuffle_epi8(block, order);
    if (size <= 8) {
        const __m128i reg_at = _mm_shuffle_epi8(register_block(reg), byte_shift(28 - size));
        return barrett_128(c, _mm_xor_si128(_mm_slli_si128(bytes, 4), reg_at));
    }
    return reduce_128(
        c, _mm_xor_si128(bytes, _mm_shuffle_epi8(register_block(reg), byte_shift(32 - size))));
}

// Block by block from `at` on, acc standing for the bytes before it: the
// register after the text once a block holds the terminator (true), or
// false after `blocks` blocks without one.
VELNOTRA_TARGET_PCLMUL VELNOTRA_READS_AROUND_TEXT inline bool text_blocks_128(
    const ClmulConstants& c, __m128i& acc, const unsigned char*& at, unsigned blocks,
    std::uint32_t& reg) noexcept {
    const __m128i by_128 = pair_128(c.by_128);
    for (unsigned i = 0; i < blocks; ++i, at += 16) {
        unsigned zeros;
        const __m128i block = load_text_128(at, zeros);
        if (zeros != 0) {
            const auto rest = static_cast<unsigned>(__builtin_ctz(zeros));
            if (rest != 0) acc = fold_last_bytes_128(c, acc, at + rest, rest);
            reg = reduce_128(c, acc);
            return true;
        }
        acc = fold_128(acc, by_128, _mm_shuffle_epi8(block, byte_reverse_128()));
    }
    return false;
}

VELNOTRA_TARGET_PCLMUL inline bool has_zero_128(__m128i a, __m128i b, __m128i c,
                                                __m128i d) noexcept {
    const __m128i least = _mm_min_epu8(_mm_min_epu8(a, b), _mm_min_epu8(c, d));
    return zero_bits_128(least) != 0;
}

// Groups of four blocks in four accumulators from `at` on, while a group
// lies inside one page and holds no zero byte, at most `most` groups; acc
// stands for the bytes before at, before and after.
VELNOTRA_TARGET_PCLMUL VELNOTRA_READS_AROUND_TEXT inline __m128i text_groups_128(
    const ClmulConstants& c, __m128i acc, const unsigned char*& at, unsigned most = ~0u) noexcept {
    const __m128i reverse = byte_reverse_128();
    __m128i a[4];
    bool started = false;
    for (unsigned group = 0; group < most && can_read_group(at, 64); ++group) {
        const __m128i d0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        const __m128i d1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 16));
        const __m128i d2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 32));
        const __m128i d3 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 48));
        if (has_zero_128(d0, d1, d2, d3)) break;
        if (!started) {
            // acc moves on past the group along with its last block.
            a[0] = _mm_shuffle_epi8(d0, reverse);
            a[1] = _mm_shuffle_epi8(d1, reverse);
            a[2] = _mm_shuffle_epi8(d2, reverse);
            a[3] = fold_128(acc, pair_128(c.by_512), _mm_shuffle_epi8(d3, reverse));
            started = true;
        } else {
            const __m128i by_512 = pair_128(c.by_512);
            a[0] = fold_128(a[0], by_512, _mm_shuffle_epi8(d0, reverse));
            a[1] = fold_128(a[1], by_512, _mm_shuffle_epi8(d1, reverse));
            a[2] = fold_128(a[2], by_512, _mm_shuffle_epi8(d2, reverse));
            a[3] = fold_128(a[3], by_512, _mm_shuffle_epi8(d3, reverse));
        }
        at += 64;
    }
    return started ? combine_128(c, a) : acc;
}

// Texts up to this length are measured first and then folded from their
// length, with all the accumulators of the byte-range kernels at once:
// reading them twice from the first-level cache costs less than the serial
// folds that a one-pass walk needs before its groups start and after the
// terminator.
constexpr std::size_t kTwoPassLimit = 2048;

// The register after a text of 16 to 31 bytes: two reads inside it.
VELNOTRA_TARGET_PCLMUL inline std::uint32_t two_blocks_128(const ClmulConstants& c,
                                                           std::uint32_t reg,
                                                           const unsigned char* text,
                                                           std::size_t size) noexcept {
    __m128i acc = _mm_xor_si128(load_block_128(text, byte_reverse_128()), register_block(reg));
    if (size > 16) acc = fold_last_bytes_128(c, acc, text + size, size - 16);
    return reduce_128(c, acc);
}

// The register after `size` bytes, 16 to 79, block by block: in 32-bit
// code the calls and stack realignment of the byte-range kernels measured
// dear for so few blocks.
VELNOTRA_TARGET_PCLMUL inline std::uint32_t few_blocks_128(const ClmulConstants& c,
                                                           std::uint32_t reg,
                                                           const unsigned char* text,
                                                           std::size_t size) noexcept {
    const __m128i acc =
        _mm_xor_si128(load_block_128(text, byte_reverse_128()), register_block(reg));
    return finish_128(c, acc, text + 16, size - 16);
}

// The first two blocks of a text of at least 32 bytes, for the walk.
VELNOTRA_TARGET_PCLMUL inline __m128i first_two_blocks_128(const ClmulConstants& c,
                                                           std::uint32_t reg,
                                                           const unsigned char* text) noexcept {
    const __m128i reverse = byte_reverse_128();
    const __m128i acc = _mm_xor_si128(load_block_128(text, reverse), register_block(reg));
    return fold_128(acc, pair_128(c.by_128), load_block_128(text + 16, reverse));
}

// The bytes from the text on of the `blocks` aligned 16-byte blocks from the
// one that holds its first byte.
template <unsigned blocks>
inline std::size_t bytes_of_first_blocks(const unsigned char* text) noexcept {
    return 16 * blocks - (reinterpret_cast<std::uintptr_t>(text) & 15u);
}

// Whether a text ends within the `blocks` aligned 16-byte blocks from the
// one that holds its first byte: then with its length in `size` and, for a
// length below 16, the text's bytes from its start in `bytes` (the bytes
// after them arbitrary); otherwise with the number of those blocks' bytes
// from the text on in `size`, none of them a terminator.  Aligned blocks
// never straddle a page, and each is read only when those before it hold no
// terminator.  A text that ends in the first block gets its bytes from that
// block alone, since the next may lie in an unreadable page; a text that ends
// in a later one lies inside the blocks read, and so does its first 16-byte
// read.
template <unsigned blocks>
VELNOTRA_TARGET_PCLMUL VELNOTRA_READS_AROUND_TEXT inline bool ends_in_first_blocks(
    const unsigned char* text, std::size_t& size, __m128i& bytes) noexcept {
    const auto skip = static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(text) & 15u);
    const unsigned char* const block = text - skip;
    const __m128i first = _mm_load_si128(reinterpret_cast<const __m128i*>(block));
    const unsigned zeros = zero_bits_128(first) >> skip;
    if (zeros != 0) {
        bytes = _mm_shuffle_epi8(first, byte_shift(16 + skip));
        size = static_cast<std::size_t>(__builtin_ctz(zeros));
        return true;
    }
    // A loop, not unrolled: every text entry point holds a copy.
#pragma GCC unroll 1
    for (unsigned i = 1; i < blocks; ++i) {
        const unsigned next =
            zero_bits_128(_mm_load_si128(reinterpret_cast<const __m128i*>(block + 16 * i)));
        if (next != 0) {
            bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text));
            size = 16 * i - skip + static_cast<std::size_t>(__builtin_ctz(next));
            return true;
        }
    }
    size = bytes_of_first_blocks<blocks>(text);
    return false;
}

// The aligned blocks that the 32-bit text entry looks at.
constexpr unsigned kEntryBlocks = 5;

// The text kernel of one register width, shared by both CRCs: text_<bits>,
// the entry's part, and text_rest_<bits>, everything else, out of line.  The
// entry folds the texts it can with few registers and no stack frame; it
// calls text_rest_<bits> from one place only, so that the 16-bit CRC's entry
// point, which narrows the result after the call instead of jumping, sets up
// its frame on that path alone.
//
// In 64-bit code the entry measures the text, bounded by the two-pass
// limit, and folds texts up to 31 bytes, and from 32 bytes on those shorter
// than `entry_limit` by `entry_range` (32: none).  In 32-bit code, with its
// eight vector registers, the wide registers of the measure and of
// `entry_range` would give the entry a realigned frame: there it folds only
// texts that end within their first five aligned blocks (up to 79 bytes, and
// 64 bytes at every alignment), with 16-byte registers, and text_rest_<bits>
// measures the others on from those blocks and folds those below
// `entry_limit` by `entry_range` itself.
//
// Texts shorter than 32 bytes take at most two blocks, read inside them once
// their length is known; in 32-bit code longer texts that end in the entry's
// blocks fold in 16-byte blocks; texts below `entry_limit` go to
// `entry_range`, other texts below the two-pass limit to the byte-range
// kernel; longer ones walk on from the third block
// (walk_text_<bits>): two more blocks one by one, then groups, with blocks
// one by one where they stop, at a page boundary or the terminator's group.
// A macro, since each width has its own target and its own groups, measure
// and byte-range functions.
#define VELNOTRA_CRC_TEXT_KERNEL(bits, target, measure, entry_limit, entry_range)               \
    __attribute__((noinline)) target VELNOTRA_READS_AROUND_TEXT std::uint32_t walk_text_##bits( \
        const ClmulConstants& c, std::uint32_t reg, const unsigned char* text) noexcept {       \
        __m128i acc = first_two_blocks_128(c, reg, text);                                       \
        const unsigned char* at = text + 32;                                                    \
        if (text_blocks_128(c, acc, at, 2, reg)) return reg;                                    \
        for (;;) {                                                                              \
            acc = text_groups_##bits(c, acc, at);                                               \
            if (text_blocks_128(c, acc, at, 4, reg)) return reg;                                \
        }                                                                                       \
    }                                                                                           \
                                                                                                \
    /* size: in 64-bit code the measured length, at least 32, or below 16 */                    \
    /* with the text's first 16 bytes straddling a page; in 32-bit code    */                   \
    /* unused (the compiler drops it), the entry's blocks holding no       */                   \
    /* terminator.                                                         */                   \
    __attribute__((noinline)) target VELNOTRA_READS_AROUND_TEXT std::uint32_t text_rest_##bits( \
        const ClmulConstants& c, std::uint32_t reg, const unsigned char* text,                  \
        std::size_t size) noexcept {                                                            \
        if constexpr (sizeof(void*) < 8) {                                                      \
            const std::size_t known = bytes_of_first_blocks<kEntryBlocks>(text);                \
            size = known + measure(text + known, kTwoPassLimit - known);                        \
            if (size < (entry_limit)) return entry_range(c, reg, text, size);                   \
        } else if (size < 16) {                                                                 \
            unsigned zeros;                                                                     \
            const __m128i bytes = load_text_128(text, zeros);                                   \
            return short_text_128(c, reg, bytes, static_cast<unsigned>(size));                  \
        }                                                                                       \
        if (size < kTwoPassLimit) return range_##bits(c, reg, text, size);                      \
        return walk_text_##bits(c, reg, text);                                                  \
    }                                                                                           \
                                                                                                \
    target VELNOTRA_READS_AROUND_TEXT inline std::uint32_t text_##bits(                         \
        const ClmulConstants& c, std::uint32_t reg, const unsigned char* text) noexcept {       \
        if (sizeof(void*) < 8) {                                                                \
            __m128i bytes;                                                                      \
            std::size_t size;                                                                   \
            if (!ends_in_first_blocks<kEntryBlocks>(text, size, bytes))                         \
                return text_rest_##bits(c, reg, text, size);                                    \
            if (size < 16) return short_text_128(c, reg, bytes, static_cast<unsigned>(size));   \
            if (size < 32) return two_blocks_128(c, reg, text, size);                           \
            return few_blocks_128(c, reg, text, size);                                          \
        } else {                                                                                \
            const std::size_t size = measure(text, kTwoPassLimit);                              \
            if (size < 16 && !crosses_page(text, 16)) {                                         \
                const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text));  \
                return short_text_128(c, reg, bytes, static_cast<unsigned>(size));              \
            }                                                                                   \
            if (size >= 16 && size < 32) return two_blocks_128(c, reg, text, size);             \
            if (size >= 32 && size < (entry_limit)) return entry_range(c, reg, text, size);     \
            return text_rest_##bits(c, reg, text, size);                                        \
        }                                                                                       \
    }

VELNOTRA_CRC_TEXT_KERNEL(128, VELNOTRA_TARGET_PCLMUL, measure_blocks_128, 32, range_128)

// ---- 256-bit registers ---------------------------------------------------

VELNOTRA_TARGET_VPCLMUL_AVX2 inline __m256i pair_256(const FoldPair& pair) noexcept {
    return _mm256_broadcastsi128_si256(pair_128(pair));
}

VELNOTRA_TARGET_VPCLMUL_AVX2 inline __m256i load_block_256(const unsigned char* data,
                                                           __m256i reverse) noexcept {
    return _mm256_shuffle_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(data)), reverse);
}

VELNOTRA_TARGET_VPCLMUL_AVX2 inline __m256i fold_256(__m256i acc, __m256i pair,
                                                     __m256i next) noexcept {
    return _mm256_xor_si256(_mm256_xor_si256(_mm256_clmulepi64_epi128(acc, pair, 0x00),
                                             _mm256_clmulepi64_epi128(acc, pair, 0x11)),
                            next);
}

// Four accumulators of 32 bytes, 128 bytes a step; shorter ranges go to
// the 128-bit kernel.
__attribute__((noinline)) VELNOTRA_TARGET_VPCLMUL_AVX2 std::uint32_t range_256(
    const ClmulConstants& c, std::uint32_t reg, const unsigned char* data,
    std::size_t size) noexcept {
    if (size < 128) return range_128(c, reg, data, size);
    const __m256i reverse = _mm256_broadcastsi128_si256(byte_reverse_128());
    __m256i a0 =
        _mm256_xor_si256(load_block_256(data, reverse),
                         _mm256_inserti128_si256(_mm256_setzero_si256(), register_block(reg), 0));
    __m256i a1 = load_block_256(data + 32, reverse);
    __m256i a2 = load_block_256(data + 64, reverse);
    __m256i a3 = load_block_256(data + 96, reverse);
    data += 128;
    size -= 128;
    const __m256i by_1024 = pair_256(c.by_1024);
    for (; size >= 128; size -= 128, data += 128) {
        a0 = fold_256(a0, by_1024, load_block_256(data, reverse));
        a1 = fold_256(a1, by_1024, load_block_256(data + 32, reverse));
        a2 = fold_256(a2, by_1024, load_block_256(data + 64, reverse));
        a3 = fold_256(a3, by_1024, load_block_256(data + 96, reverse));
    }
    // Each accumulator moves on to the last one's place at once.
    const __m256i by_256 = pair_256(c.by_256);
    a3 = fold_256(a0, pair_256(c.by_768),
                  fold_256(a1, pair_256(c.by_512), fold_256(a2, by_256, a3)));
    for (; size >= 32; size -= 32, data += 32)
        a3 = fold_256(a3, by_256, load_block_256(data, reverse));
    // The two lanes: the first one moves 128 bits on onto the second.
    const __m128i acc =
        fold_128(_mm256_castsi256_si128(a3), pair_128(c.by_128), _mm256_extracti128_si256(a3, 1));
    return finish_128(c, acc, data, size);
}

// Two groups of 64 bytes, then groups of four 32-byte blocks from `at` on,
// as text_groups_128 does, then groups of 64 bytes again.
VELNOTRA_TARGET_VPCLMUL_AVX2 VELNOTRA_READS_AROUND_TEXT inline __m128i text_groups_256(
    const ClmulConstants& c, __m128i acc, const unsigned char*& at) noexcept {
    // Texts that end within the next 128 bytes never load a wide register.
    const unsigned char* const narrow_end = at + 128;
    acc = text_groups_128(c, acc, at, 2);
    if (at != narrow_end) return acc;
    const __m256i reverse = _mm256_broadcastsi128_si256(byte_reverse_128());
    const __m256i zero = _mm256_setzero_si256();
    __m256i a0 = zero, a1 = zero, a2 = zero, a3 = zero;
    bool started = false;
    while (can_read_group(at, 128)) {
        const __m256i d0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
        const __m256i d1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 32));
        const __m256i d2 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 64));
        const __m256i d3 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 96));
        const __m256i least = _mm256_min_epu8(_mm256_min_epu8(d0, d1), _mm256_min_epu8(d2, d3));
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi8(least, zero)) != 0) break;
        if (!started) {
            // acc moves on by one block onto the group's first.
            a0 = _mm256_shuffle_epi8(d0, reverse);
            a0 = _mm256_inserti128_si256(
                a0, fold_128(acc, pair_128(c.by_128), _mm256_castsi256_si128(a0)), 0);
            a1 = _mm256_shuffle_epi8(d1, reverse);
            a2 = _mm256_shuffle_epi8(d2, reverse);
            a3 = _mm256_shuffle_epi8(d3, reverse);
            started = true;
        } else {
            const __m256i by_1024 = pair_256(c.by_1024);
            a0 = fold_256(a0, by_1024, _mm256_shuffle_epi8(d0, reverse));
            a1 = fold_256(a1, by_1024, _mm256_shuffle_epi8(d1, reverse));
            a2 = fold_256(a2, by_1024, _mm256_shuffle_epi8(d2, reverse));
            a3 = fold_256(a3, by_1024, _mm256_shuffle_epi8(d3, reverse));
        }
        at += 128;
    }
    if (started) {
        a3 = fold_256(a0, pair_256(c.by_768),
                      fold_256(a1, pair_256(c.by_512), fold_256(a2, pair_256(c.by_256), a3)));
        acc = fold_128(_mm256_castsi256_si128(a3), pair_128(c.by_128),
                       _mm256_extracti128_si256(a3, 1));
    }
    return text_groups_128(c, acc, at);
}

VELNOTRA_CRC_TEXT_KERNEL(256, VELNOTRA_TARGET_VPCLMUL_AVX2, measure_blocks_256, 32, range_256)

// ---- 512-bit registers ---------------------------------------------------

// The unmasked broadcast and extract of GCC 12 start from an "undefined"
// vector that its own -Wmaybe-uninitialized flags; the zero-masked forms
// with every lane selected are the same instructions.
VELNOTRA_TARGET_VPCLMUL_AVX512 inline __m512i broadcast_512(__m128i lane) noexcept {
    return _mm512_maskz_broadcast_i32x4(0xFFFF, lane);
}

template <int lane>
VELNOTRA_TARGET_VPCLMUL_AVX512 inline __m128i extract_lane_512(__m512i value) noexcept {
    return _mm512_maskz_extracti32x4_epi32(0xF, value, lane);
}

VELNOTRA_TARGET_VPCLMUL_AVX512 inline __m512i pair_512(const FoldPair& pair) noexcept {
    return broadcast_512(pair_128(pair));
}

// Four fold pairs in a row as one vector.
VELNOTRA_TARGET_VPCLMUL_AVX512 inline __m512i pairs_512(const FoldPair (&pairs)[4]) noexcept {
    return _mm512_load_si512(pairs);
}

VELNOTRA_TARGET_VPCLMUL_AVX512 inline __m512i load_block_512(const unsigned char* data,
                                                             __m512i reverse) noexcept {
    return _mm512_shuffle_epi8(_mm512_loadu_si512(data), reverse);
}

VELNOTRA_TARGET_VPCLMUL_AVX512 inline __m512i fold_512(__m512i acc, __m512i pair,
                                                       __m512i next) noexcept {
    // 0x96: the XOR of all three operands.
    return _mm512_ternarylogic_epi64(_mm512_clmulepi64_epi128(acc, pair, 0x00),
                                     _mm512_clmulepi64_epi128(acc, pair, 0x11), next, 0x96);
}

// The four 128-bit lanes of a 512-bit accumulator moved by the four pairs
// and added up.
VELNOTRA_TARGET_VPCLMUL_AVX512 inline __m128i sum_lanes_512(__m512i acc, __m512i by_lane) noexcept {
    const __m512i moved = _mm512_xor_si512(_mm512_clmulepi64_epi128(acc, by_lane, 0x00),
                                           _mm512_clmulepi64_epi128(acc, by_lane, 0x11));
    return _mm_xor_si128(_mm_xor_si128(extract_lane_512<0>(moved), extract_lane_512<1>(moved)),
                         _mm_xor_si128(extract_lane_512<2>(moved), extract_lane_512<3>(moved)));
}

// The four lanes folded into one: lane k moves (3 - k) * 128 bits on onto
// lane 3, whose multiplier is zero so that it drops out of the products.
VELNOTRA_TARGET_VPCLMUL_AVX512 inline __m128i fold_lanes_512(const ClmulConstants& c,
                                                             __m512i a3) noexcept {
    return _mm_xor_si128(sum_lanes_512(a3, pairs_512(c.onto_last_lane)), extract_lane_512<3>(a3));
}

// The byte offsets 0 to 63 of a vector.
VELNOTRA_TARGET_VPCLMUL_AVX512 inline __m512i byte_offsets_512() noexcept {
    return _mm512_set_epi64(0x3F3E3D3C3B3A3938, 0x3736353433323130, 0x2F2E2D2C2B2A2928,
                            0x2726252423222120, 0x1F1E1D1C1B1A1918, 0x1716151413121110,
                            0x0F0E0D0C0B0A0908, 0x0706050403020100);
}

// The register as the first 32 message bits of a 64-byte vector in memory
// order whose byte `at` is the message's first (at may be negative or past
// the vector, the bytes taken modulo 256): its bytes, most significant
// first, at at to at + 3, zero elsewhere.  Byte j of the vector takes
// register byte (j - at) mod 4 from a broadcast of the register rotated by
// at, under the mask of the bytes whose j - at lies in 0 to 3.  Masks and
// broadcasts from 32-bit values, so that 32-bit code needs no 64-bit value
// from memory.
VELNOTRA_TARGET_VPCLMUL_AVX512 inline __m512i register_vector_512(std::uint32_t reg,
                                                                  int at) noexcept {
    const std::uint32_t bytes = __builtin_bswap32(reg);
    const unsigned rotate = 8u * (static_cast<unsigned>(at) & 3u);
    const std::uint32_t rotated =
        rotate == 0 ? bytes : (bytes << rotate) | (bytes >> (32u - rotate));
    const __m512i from_start =
        _mm512_sub_epi8(byte_offsets_512(), _mm512_set1_epi8(static_cast<char>(at)));
    const __mmask64 inside = _mm512_cmplt_epu8_mask(from_start, _mm512_set1_epi8(4));
    return _mm512_maskz_mov_epi8(inside, _mm512_set1_epi32(static_cast<int>(rotated)));
}

// The register for a 512-bit accumulator: its lanes moved onto the last
// one's place and on by 32 bits at once, each a value of fewer than 96 bits,
// and their sum reduced.
VELNOTRA_TARGET_VPCLMUL_AVX512 inline std::uint32_t reduce_512(const ClmulConstants& c,
                                                               __m512i acc) noexcept {
    return barrett_128(c, sum_lanes_512(acc, pairs_512(c.reduce_lanes)));
}

// Messages of 32 to 255 bytes: one to four vectors that end where the
// message ends, the first one starting up to 63 bytes before it.  The bytes
// before the message are masked off at the load (so they are never read)
// and stand as zero, which leaves the message's polynomial as it is; the
// register joins the bytes where the message starts.  The vectors fold
// straight onto the last one, whose four lanes reduce at once.
VELNOTRA_TARGET_VPCLMUL_AVX512 inline std::uint32_t short_range_512(const ClmulConstants& c,
                                                                    std::uint32_t reg,
                                                                    const unsigned char* data,
                                                                    std::size_t size) noexcept {
    const __m512i reverse = broadcast_512(byte_reverse_128());
    const auto vectors = static_cast<unsigned>((size + 63) / 64);
    const auto before = static_cast<unsigned>(64 * vectors - size);
    const unsigned char* const start = data - before;
    const int at = static_cast<int>(before);
    const __mmask64 message =
        _mm512_cmpge_epu8_mask(byte_offsets_512(), _mm512_set1_epi8(static_cast<char>(before)));
    const __m512i bytes = _mm512_maskz_loadu_epi8(message, start);
    const __m512i first = _mm512_xor_si512(bytes, register_vector_512(reg, at));
    __m512i acc = _mm512_shuffle_epi8(first, reverse);
    if (vectors >= 2) {
        // The register reaches into the second vector when the first holds
        // fewer of the message's bytes than the register has.
        __m512i second = _mm512_loadu_si512(start + 64);
        if (64 - before < 4) second = _mm512_xor_si512(second, register_vector_512(reg, at - 64));
        second = _mm512_shuffle_epi8(second, reverse);
        if (vectors == 2) {
            acc = fold_512(acc, pair_512(c.by_512), second);
        } else {
            const __m512i third = load_block_512(start + 128, reverse);
            if (vectors == 3) {
                acc =
                    fold_512(acc, pair_512(c.by_1024), fold_512(second, pair_512(c.by_512), third));
            } else {
                const __m512i fourth = load_block_512(start + 192, reverse);
                acc = fold_512(acc, pair_512(c.by_1536),
                               fold_512(second, pair_512(c.by_1024),
                                        fold_512(third, pair_512(c.by_512), fourth)));
            }
        }
    }
    return reduce_512(c, acc);
}

// Four accumulators of 64 bytes, 256 bytes a step.
__attribute__((noinline)) VELNOTRA_TARGET_VPCLMUL_AVX512 std::uint32_t range_512(
    const ClmulConstants& c, std::uint32_t reg, const unsigned char* data,
    std::size_t size) noexcept {
    if (size < 256) {
        // In 32-bit code a single vector measured slower than the four
        // blocks of the narrower kernel, whose loads do not wait for the
        // length; from two vectors on the vectors are faster.
        if (size < 32 || (sizeof(void*) < 8 && size <= 64)) return range_128(c, reg, data, size);
        return short_range_512(c, reg, data, size);
    }
    const __m512i reverse = broadcast_512(byte_reverse_128());
    __m512i a0 =
        _mm512_xor_si512(load_block_512(data, reverse),
                         _mm512_inserti32x4(_mm512_setzero_si512(), register_block(reg), 0));
    __m512i a1 = load_block_512(data + 64, reverse);
    __m512i a2 = load_block_512(data + 128, reverse);
    __m512i a3 = load_block_512(data + 192, reverse);
    data += 256;
    size -= 256;
    const __m512i by_2048 = pair_512(c.by_2048);
    for (; size >= 256; size -= 256, data += 256) {
        a0 = fold_512(a0, by_2048, load_block_512(data, reverse));
        a1 = fold_512(a1, by_2048, load_block_512(data + 64, reverse));
        a2 = fold_512(a2, by_2048, load_block_512(data + 128, reverse));
        a3 = fold_512(a3, by_2048, load_block_512(data + 192, reverse));
    }
    const __m512i by_512 = pair_512(c.by_512);
    a3 = fold_512(a0, pair_512(c.by_1536),
                  fold_512(a1, pair_512(c.by_1024), fold_512(a2, by_512, a3)));
    for (; size >= 64; size -= 64, data += 64)
        a3 = fold_512(a3, by_512, load_block_512(data, reverse));
    return finish_128(c, fold_lanes_512(c, a3), data, size);
}

// The 64-byte measure in 64-bit code.  In 32-bit code the 64-bit mask goes
// through memory, and measured side by side the 32-byte measure was faster
// there on texts below the two-pass limit.
VELNOTRA_TARGET_VPCLMUL_AVX512 VELNOTRA_READS_AROUND_TEXT inline std::size_t measure_text_512(
    const unsigned char* text, std::size_t limit) noexcept {
    if constexpr (sizeof(void*) < 8) {
        return measure_blocks_256(text, limit);
    } else {
        return measure_blocks_512(text, limit);
    }
}

// Two groups of 64 bytes, then groups of four 64-byte blocks from `at` on,
// as text_groups_128 does, then groups of 64 bytes again.
VELNOTRA_TARGET_VPCLMUL_AVX512 VELNOTRA_READS_AROUND_TEXT inline __m128i text_groups_512(
    const ClmulConstants& c, __m128i acc, const unsigned char*& at) noexcept {
    // Texts that end within the next 128 bytes never load a wide register.
    const unsigned char* const narrow_end = at + 128;
    acc = text_groups_128(c, acc, at, 2);
    if (at != narrow_end) return acc;
    const __m512i reverse = broadcast_512(byte_reverse_128());
    const __m512i zero = _mm512_setzero_si512();
    __m512i a0 = zero, a1 = zero, a2 = zero, a3 = zero;
    bool started = false;
    while (can_read_group(at, 256)) {
        const __m512i d0 = _mm512_loadu_si512(at), d1 = _mm512_loadu_si512(at + 64);
        const __m512i d2 = _mm512_loadu_si512(at + 128), d3 = _mm512_loadu_si512(at + 192);
        const __m512i least = _mm512_min_epu8(_mm512_min_epu8(d0, d1), _mm512_min_epu8(d2, d3));
        if (_mm512_testn_epi8_mask(least, least) != 0) break;
        if (!started) {
            // acc moves on by one block onto the group's first.
            a0 = _mm512_shuffle_epi8(d0, reverse);
            a0 = _mm512_inserti32x4(a0, fold_128(acc, pair_128(c.by_128), extract_lane_512<0>(a0)),
                                    0);
            a1 = _mm512_shuffle_epi8(d1, reverse);
            a2 = _mm512_shuffle_epi8(d2, reverse);
            a3 = _mm512_shuffle_epi8(d3, reverse);
            started = true;
        } else {
            const __m512i by_2048 = pair_512(c.by_2048);
            a0 = fold_512(a0, by_2048, _mm512_shuffle_epi8(d0, reverse));
            a1 = fold_512(a1, by_2048, _mm512_shuffle_epi8(d1, reverse));
            a2 = fold_512(a2, by_2048, _mm512_shuffle_epi8(d2, reverse));
            a3 = fold_512(a3, by_2048, _mm512_shuffle_epi8(d3, reverse));
        }
        at += 256;
    }
    if (started) {
        a3 = fold_512(a0, pair_512(c.by_1536),
                      fold_512(a1, pair_512(c.by_1024), fold_512(a2, pair_512(c.by_512), a3)));
        acc = fold_lanes_512(c, a3);
    }
    return text_groups_128(c, acc, at);
}

VELNOTRA_CRC_TEXT_KERNEL(512, VELNOTRA_TARGET_VPCLMUL_AVX512, measure_text_512, 256,
                         short_range_512)

#undef VELNOTRA_CRC_TEXT_KERNEL

// The 16-bit register in the 32-bit form, and back.
constexpr std::uint32_t widen(std::uint16_t reg) noexcept {
    return std::uint32_t{reg} << 16;
}
constexpr std::uint16_t narrow(std::uint32_t reg) noexcept {
    return static_cast<std::uint16_t>(reg >> 16);
}

}  // namespace

// The byte-range entry points carry no target attribute of their own (a
// second target on a declaration would make a C++ function multi-versioned);
// the text entry points carry theirs on the declaration too, so that the
// short paths of their kernel inline into them.  The byte-range entry points
// realign the stack on i686 before the kernel spills any vector register.
// The text entry points keep no vector register on the stack on their own
// paths, and the out-of-line parts they call realign where they need to, as
// the compiler does for any function whose stack slots need more than the
// 16 bytes that the exports set up.  Byte ranges shorter than a block go
// through the tables.

VELNOTRA_REALIGN_STACK std::uint16_t crc16_clmul_128(std::uint16_t reg, const unsigned char* data,
                                                     std::size_t size) noexcept {
    if (size < 16) return crc_slicing_tail(reg, data, size);
    return narrow(range_128(kCrc16Clmul, widen(reg), data, size));
}

VELNOTRA_REALIGN_STACK std::uint32_t crc32_clmul_128(std::uint32_t reg, const unsigned char* data,
                                                     std::size_t size) noexcept {
    if (size < 16) return crc_slicing_tail(reg, data, size);
    return range_128(kCrc32Clmul, reg, data, size);
}

VELNOTRA_REALIGN_STACK std::uint16_t crc16_clmul_256(std::uint16_t reg, const unsigned char* data,
                                                     std::size_t size) noexcept {
    if (size < 16) return crc_slicing_tail(reg, data, size);
    return narrow(range_256(kCrc16Clmul, widen(reg), data, size));
}

VELNOTRA_REALIGN_STACK std::uint32_t crc32_clmul_256(std::uint32_t reg, const unsigned char* data,
                                                     std::size_t size) noexcept {
    if (size < 16) return crc_slicing_tail(reg, data, size);
    return range_256(kCrc32Clmul, reg, data, size);
}

VELNOTRA_REALIGN_STACK std::uint16_t crc16_clmul_512(std::uint16_t reg, const unsigned char* data,
                                                     std::size_t size) noexcept {
    if (size < 16) return crc_slicing_tail(reg, data, size);
    return narrow(range_512(kCrc16Clmul, widen(reg), data, size));
}

VELNOTRA_REALIGN_STACK std::uint32_t crc32_clmul_512(std::uint32_t reg, const unsigned char* data,
                                                     std::size_t size) noexcept {
    if (size < 16) return crc_slicing_tail(reg, data, size);
    return range_512(kCrc32Clmul, reg, data, size);
}

VELNOTRA_TARGET_PCLMUL std::uint16_t crc16_text_clmul_128(std::uint16_t reg,
                                                          const unsigned char* text) noexcept {
    return narrow(text_128(kCrc16Clmul, widen(reg), text));
}

VELNOTRA_TARGET_PCLMUL std::uint32_t crc32_text_clmul_128(std::uint32_t reg,
                                                          const unsigned char* text) noexcept {
    return text_128(kCrc32Clmul, reg, text);
}

VELNOTRA_TARGET_VPCLMUL_AVX2 std::uint16_t crc16_text_clmul_256(
    std::uint16_t reg, const unsigned char* text) noexcept {
    return narrow(text_256(kCrc16Clmul, widen(reg), text));
}

VELNOTRA_TARGET_VPCLMUL_AVX2 std::uint32_t crc32_text_clmul_256(
    std::uint32_t reg, const unsigned char* text) noexcept {
    return text_256(kCrc32Clmul, reg, text);
}

VELNOTRA_TARGET_VPCLMUL_AVX512 std::uint16_t crc16_text_clmul_512(
    std::uint16_t reg, const unsigned char* text) noexcept {
    return narrow(text_512(kCrc16Clmul, widen(reg), text));
}

VELNOTRA_TARGET_VPCLMUL_AVX512 std::uint32_t crc32_text_clmul_512(
    std::uint32_t reg, const unsigned char* text) noexcept {
    return text_512(kCrc32Clmul, reg, text);
}

}  // namespace velnotra

#endif
