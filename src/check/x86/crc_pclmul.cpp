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
// bytes of the message; messages shorter than a block go through the tables.
//
// Every load lies inside [data, data + size).
#include "check/x86/crc_pclmul.h"

#if VELNOTRA_X86

#include <immintrin.h>

#include "check/crc_polynomial.h"
#include "check/crc_slicing.h"

namespace velnotra {

namespace {

// x^D mod P and x^(D+64) mod P: the multipliers of the low and the high
// half of an accumulator moved D bits on.
struct FoldPair {
    std::uint64_t low;
    std::uint64_t high;
};

constexpr FoldPair fold_pair(unsigned distance, CrcModel model) noexcept {
    return {x_power_mod(distance, model), x_power_mod(distance + 64, model)};
}

template <typename Register>
struct ClmulConstants {
    static constexpr CrcModel model = sizeof(Register) == 2 ? kCrc16CcittModel : kCrc32Model;
    static constexpr FoldPair by_128 = fold_pair(128, model);
    static constexpr FoldPair by_256 = fold_pair(256, model);
    static constexpr FoldPair by_384 = fold_pair(384, model);
    static constexpr FoldPair by_512 = fold_pair(512, model);
    static constexpr FoldPair by_640 = fold_pair(640, model);
    static constexpr FoldPair by_768 = fold_pair(768, model);
    static constexpr FoldPair by_896 = fold_pair(896, model);
    static constexpr FoldPair by_1024 = fold_pair(1024, model);
    static constexpr FoldPair by_1536 = fold_pair(1536, model);
    static constexpr FoldPair by_2048 = fold_pair(2048, model);
    static constexpr std::uint64_t x_64_plus_width = x_power_mod(64 + model.width, model);
    // The four lanes of a 512-bit accumulator moved onto the last lane's
    // place and on by W bits, for the reduction.
    static constexpr FoldPair by_384_plus_width = fold_pair(384 + model.width, model);
    static constexpr FoldPair by_256_plus_width = fold_pair(256 + model.width, model);
    static constexpr FoldPair by_128_plus_width = fold_pair(128 + model.width, model);
    static constexpr FoldPair by_width = fold_pair(model.width, model);
    static constexpr std::uint64_t barrett = barrett_quotient_low(model);
};

static_assert(ClmulConstants<std::uint32_t>::model.width == 32);
static_assert(ClmulConstants<std::uint16_t>::model.width == 16);
// Folding by D and then by E is folding by D + E.
static_assert(multiply_mod(static_cast<std::uint32_t>(ClmulConstants<std::uint32_t>::by_512.high),
                           static_cast<std::uint32_t>(ClmulConstants<std::uint32_t>::by_512.low),
                           kCrc32Model) == ClmulConstants<std::uint32_t>::by_1024.high);

// The most accumulators of the 128-bit kernel: 32-bit code has eight vector
// registers, 64-bit code sixteen.
constexpr unsigned kLanes128 = sizeof(void*) == 8 ? 8 : 4;

// ---- 128-bit registers ---------------------------------------------------

VELNOTRA_TARGET_PCLMUL inline __m128i pair_128(FoldPair pair) noexcept {
    return _mm_set_epi64x(static_cast<long long>(pair.high), static_cast<long long>(pair.low));
}

VELNOTRA_TARGET_PCLMUL inline __m128i byte_reverse_128() noexcept {
    return _mm_set_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
}

VELNOTRA_TARGET_PCLMUL inline __m128i load_block_128(const unsigned char* data,
                                                     __m128i reverse) noexcept {
    return _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data)), reverse);
}

// acc moved on by the pair's distance, plus next.
VELNOTRA_TARGET_PCLMUL inline __m128i fold_128(__m128i acc, __m128i pair, __m128i next) noexcept {
    return _mm_xor_si128(
        _mm_xor_si128(_mm_clmulepi64_si128(acc, pair, 0x00), _mm_clmulepi64_si128(acc, pair, 0x11)),
        next);
}

// The register as the first W bits of a block.
template <typename Register>
VELNOTRA_TARGET_PCLMUL inline __m128i register_block(Register reg) noexcept {
    constexpr unsigned shift = 32 - 8 * sizeof(Register);
    return _mm_set_epi32(static_cast<int>(std::uint32_t{reg} << shift), 0, 0, 0);
}

// The register for a value T of fewer than 64 + W bits: T mod P.
template <typename Register>
VELNOTRA_TARGET_PCLMUL inline Register barrett_128(__m128i value) noexcept {
    using C = ClmulConstants<Register>;
    constexpr int width_bytes = static_cast<int>(sizeof(Register));
    // Low word the Barrett quotient, high word P without x^W.
    const __m128i barrett = _mm_set_epi64x(static_cast<long long>(C::model.low_terms),
                                           static_cast<long long>(C::barrett));
    // Barrett: with T = U x^W + V, q = floor(T / P) = U + floor(U q_low / x^64)
    // (q_low the quotient of x^(64+W) by P without its x^64 term), and the
    // remainder is V + q P mod x^W, whose low W bits are V + q (P - x^W).
    const __m128i upper = _mm_srli_si128(value, width_bytes);
    const __m128i quotient =
        _mm_xor_si128(_mm_srli_si128(_mm_clmulepi64_si128(upper, barrett, 0x00), 8), upper);
    const __m128i remainder = _mm_xor_si128(_mm_clmulepi64_si128(quotient, barrett, 0x10), value);
    return static_cast<Register>(static_cast<std::uint32_t>(_mm_cvtsi128_si32(remainder)));
}

// The register for an accumulator: A x^W mod P.
template <typename Register>
VELNOTRA_TARGET_PCLMUL inline Register reduce_128(__m128i acc) noexcept {
    using C = ClmulConstants<Register>;
    constexpr int width_bytes = static_cast<int>(sizeof(Register));
    const __m128i x_64_plus_width = _mm_set_epi64x(0, static_cast<long long>(C::x_64_plus_width));
    // With A = H x^64 + L: A x^W == H (x^(64+W) mod P) + L x^W = T, a value
    // of fewer than 64 + W bits.
    const __m128i value = _mm_xor_si128(_mm_clmulepi64_si128(acc, x_64_plus_width, 0x01),
                                        _mm_slli_si128(_mm_move_epi64(acc), width_bytes));
    return barrett_128<Register>(value);
}

// Byte shifts for _mm_shuffle_epi8: the 16 bytes from kByteShifts + 16 - r
// move a register up by r bytes, those from kByteShifts + 32 - r move its top
// r bytes down to the bottom; 0x80 gives a zero byte.
alignas(16) constexpr unsigned char kByteShifts[48] = {
    0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80,
    0,    1,    2,    3,    4,    5,    6,    7,    8,    9,    10,   11,   12,   13,   14,   15,
    0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80};

// Appends r bytes (0 to 15) to acc: appending R is A x^(8r) + R, so acc
// moves up by r bytes, its top r bytes fold 128 bits on onto the rest, and R
// fills the bottom.  last holds R's bytes reversed in its low r bytes; its
// other bytes are masked off, so that no byte goes through the tables one at
// a time.
template <typename Register>
VELNOTRA_TARGET_PCLMUL inline __m128i fold_in_last_bytes_128(__m128i acc, __m128i last,
                                                             std::size_t r) noexcept {
    const __m128i up = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kByteShifts + 16 - r));
    const __m128i down = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kByteShifts + 32 - r));
    const __m128i below_r =
        _mm_cmpgt_epi8(_mm_set1_epi8(static_cast<char>(r)),
                       _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15));
    const __m128i low = _mm_or_si128(_mm_shuffle_epi8(acc, up), _mm_and_si128(last, below_r));
    return fold_128(_mm_shuffle_epi8(acc, down), pair_128(ClmulConstants<Register>::by_128), low);
}

// The last r bytes of a message of at least 16 bytes, end being its end and
// acc standing for all the bytes before them: R is read as the message's
// last 16 bytes, all inside it.
template <typename Register>
VELNOTRA_TARGET_PCLMUL inline __m128i fold_last_bytes_128(__m128i acc, const unsigned char* end,
                                                          std::size_t r) noexcept {
    return fold_in_last_bytes_128<Register>(acc, load_block_128(end - 16, byte_reverse_128()), r);
}

// Folds the remaining whole blocks and the bytes after them into acc and
// reduces.  acc stands for at least one whole block already, so the last
// 16 bytes of the message lie inside it.
template <typename Register>
VELNOTRA_TARGET_PCLMUL inline Register finish_128(__m128i acc, const unsigned char* data,
                                                  std::size_t size) noexcept {
    const __m128i reverse = byte_reverse_128();
    const __m128i by_128 = pair_128(ClmulConstants<Register>::by_128);
    for (; size >= 16; size -= 16, data += 16)
        acc = fold_128(acc, by_128, load_block_128(data, reverse));
    if (size != 0) acc = fold_last_bytes_128<Register>(acc, data + size, size);
    return reduce_128<Register>(acc);
}

// acc moved on by the pair's distance.
VELNOTRA_TARGET_PCLMUL inline __m128i move_128(__m128i acc, __m128i pair) noexcept {
    return _mm_xor_si128(_mm_clmulepi64_si128(acc, pair, 0x00),
                         _mm_clmulepi64_si128(acc, pair, 0x11));
}

// Accumulators a[0..lanes) for consecutive blocks folded into one: each
// moves on to the last block at once, so that the products run side by side.
template <typename Register, unsigned lanes>
VELNOTRA_TARGET_PCLMUL inline __m128i combine_128(const __m128i (&a)[lanes]) noexcept {
    static_assert(lanes == 4 || lanes == 8);
    using C = ClmulConstants<Register>;
    const unsigned first = lanes - 4;
    const __m128i last_four =
        _mm_xor_si128(_mm_xor_si128(move_128(a[first], pair_128(C::by_384)),
                                    move_128(a[first + 1], pair_128(C::by_256))),
                      _mm_xor_si128(move_128(a[first + 2], pair_128(C::by_128)), a[first + 3]));
    if constexpr (lanes == 4) {
        return last_four;
    } else {
        const __m128i first_four = _mm_xor_si128(
            _mm_xor_si128(move_128(a[0], pair_128(C::by_896)), move_128(a[1], pair_128(C::by_768))),
            _mm_xor_si128(move_128(a[2], pair_128(C::by_640)),
                          move_128(a[3], pair_128(C::by_512))));
        return _mm_xor_si128(first_four, last_four);
    }
}

// Starting from acc for the first block, reads groups of `lanes` blocks
// into as many accumulators while at least a whole group is left, and
// returns them folded into one.  Needs lanes - 1 blocks after the first.
template <typename Register, unsigned lanes>
VELNOTRA_TARGET_PCLMUL inline __m128i fold_groups_128(__m128i acc, const unsigned char*& data,
                                                      std::size_t& size) noexcept {
    const __m128i reverse = byte_reverse_128();
    __m128i a[lanes];
    a[0] = acc;
#pragma GCC unroll 8
    for (unsigned i = 1; i < lanes; ++i) a[i] = load_block_128(data + 16 * (i - 1), reverse);
    data += 16 * (lanes - 1);
    size -= 16 * (lanes - 1);
    const __m128i by_group =
        pair_128(lanes == 8 ? ClmulConstants<Register>::by_1024 : ClmulConstants<Register>::by_512);
    for (; size >= 16 * lanes; size -= 16 * lanes, data += 16 * lanes) {
#pragma GCC unroll 8
        for (unsigned i = 0; i < lanes; ++i)
            a[i] = fold_128(a[i], by_group, load_block_128(data + 16 * i, reverse));
    }
    return combine_128<Register>(a);
}

template <typename Register>
VELNOTRA_TARGET_PCLMUL inline Register clmul_128(Register reg, const unsigned char* data,
                                                 std::size_t size) noexcept {
    if (size < 16) return crc_slicing_tail(reg, data, size);
    __m128i acc = _mm_xor_si128(load_block_128(data, byte_reverse_128()), register_block(reg));
    data += 16;
    size -= 16;
    // Eight accumulators for long inputs (where the registers allow), four
    // from four blocks on: more products in flight, a shorter final chain.
    if (kLanes128 == 8 && size >= 16 * 15) {
        acc = fold_groups_128<Register, 8>(acc, data, size);
    } else if (size >= 16 * 3) {
        acc = fold_groups_128<Register, 4>(acc, data, size);
    }
    return finish_128<Register>(acc, data, size);
}

// The byte-range entry points below, by register, for the text kernels to
// hand measured texts to without taking their frames.
inline std::uint16_t byte_range_128(std::uint16_t reg, const unsigned char* data,
                                    std::size_t size) noexcept {
    return crc16_clmul_128(reg, data, size);
}
inline std::uint32_t byte_range_128(std::uint32_t reg, const unsigned char* data,
                                    std::size_t size) noexcept {
    return crc32_clmul_128(reg, data, size);
}
inline std::uint16_t byte_range_256(std::uint16_t reg, const unsigned char* data,
                                    std::size_t size) noexcept {
    return crc16_clmul_256(reg, data, size);
}
inline std::uint32_t byte_range_256(std::uint32_t reg, const unsigned char* data,
                                    std::size_t size) noexcept {
    return crc32_clmul_256(reg, data, size);
}
inline std::uint16_t byte_range_512(std::uint16_t reg, const unsigned char* data,
                                    std::size_t size) noexcept {
    return crc16_clmul_512(reg, data, size);
}
inline std::uint32_t byte_range_512(std::uint32_t reg, const unsigned char* data,
                                    std::size_t size) noexcept {
    return crc32_clmul_512(reg, data, size);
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
// past the boundary, so the next page is readable.  Texts shorter than the
// register go through the tables.

constexpr std::uintptr_t kPageSize = 4096;

// Whether the bytes [at, at + size) straddle a page boundary.
inline bool crosses_page(const unsigned char* at, unsigned size) noexcept {
    return (reinterpret_cast<std::uintptr_t>(at) & (kPageSize - 1)) > kPageSize - size;
}

// One bit for each zero byte of a block.
VELNOTRA_TARGET_PCLMUL inline unsigned zero_bits_128(__m128i block) noexcept {
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, _mm_setzero_si128())));
}

// Whether the `size` bytes at `at`, from a text whose bytes before at hold
// no terminator, can be read: they lie inside one page, or the bytes from at
// to the page's end hold no zero byte either, so the text runs on into the
// next page.  The bytes to the page's end are read in aligned blocks.
VELNOTRA_TARGET_PCLMUL VELNOTRA_READS_AROUND_TEXT inline bool can_read_group(
    const unsigned char* at, unsigned size) noexcept {
    if (!crosses_page(at, size)) return true;
    const auto address = reinterpret_cast<std::uintptr_t>(at);
    const unsigned skip = static_cast<unsigned>(address & 15u);
    const unsigned char* block = at - skip;
    const unsigned char* const page_end = at + (kPageSize - (address & (kPageSize - 1)));
    unsigned zeros = zero_bits_128(_mm_load_si128(reinterpret_cast<const __m128i*>(block))) >> skip;
    for (block += 16; zeros == 0 && block != page_end; block += 16)
        zeros = zero_bits_128(_mm_load_si128(reinterpret_cast<const __m128i*>(block)));
    return zeros == 0;
}

// The 16 bytes at `at`, and in zeros a bit for each zero byte among them;
// when the terminator lies before a page boundary inside them, the bytes up
// to it, the rest of the block zero.
VELNOTRA_TARGET_PCLMUL VELNOTRA_READS_AROUND_TEXT inline __m128i load_text_128(
    const unsigned char* at, unsigned& zeros) noexcept {
    if (crosses_page(at, 16)) {
        const unsigned skip = static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(at) & 15u);
        const __m128i aligned = _mm_load_si128(reinterpret_cast<const __m128i*>(at - skip));
        zeros = zero_bits_128(aligned) >> skip;
        if (zeros != 0) {
            const __m128i down =
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(kByteShifts + 16 + skip));
            return _mm_shuffle_epi8(aligned, down);
        }
    }
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    zeros = zero_bits_128(block);
    return block;
}

// The register after a text of `size` bytes (W/8 to 15), block holding
// them: reversed into the low `size` bytes, zero bytes above, the register
// XORed into their first W bits.
template <typename Register>
VELNOTRA_TARGET_PCLMUL inline Register short_text_128(Register reg, __m128i block,
                                                      unsigned size) noexcept {
    const __m128i order =
        _mm_add_epi8(byte_reverse_128(), _mm_set1_epi8(static_cast<char>(size - 16)));
    const __m128i down = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kByteShifts + 32 - size));
    return reduce_128<Register>(
        _mm_xor_si128(_mm_shuffle_epi8(block, order), _mm_shuffle_epi8(register_block(reg), down)));
}

// Block by block from `at` on, acc standing for the bytes before it: the
// register after the text once a block holds the terminator (true), or
// false after `blocks` blocks without one.
template <typename Register>
VELNOTRA_TARGET_PCLMUL VELNOTRA_READS_AROUND_TEXT inline bool text_blocks_128(
    __m128i& acc, const unsigned char*& at, unsigned blocks, Register& reg) noexcept {
    const __m128i by_128 = pair_128(ClmulConstants<Register>::by_128);
    for (unsigned i = 0; i < blocks; ++i, at += 16) {
        unsigned zeros;
        const __m128i block = load_text_128(at, zeros);
        if (zeros != 0) {
            const auto rest = static_cast<unsigned>(__builtin_ctz(zeros));
            if (rest != 0) acc = fold_last_bytes_128<Register>(acc, at + rest, rest);
            reg = reduce_128<Register>(acc);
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
template <typename Register>
VELNOTRA_TARGET_PCLMUL VELNOTRA_READS_AROUND_TEXT inline __m128i text_groups_128(
    __m128i acc, const unsigned char*& at, unsigned most = ~0u) noexcept {
    using C = ClmulConstants<Register>;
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
            a[3] = fold_128(acc, pair_128(C::by_512), _mm_shuffle_epi8(d3, reverse));
            started = true;
        } else {
            const __m128i by_512 = pair_128(C::by_512);
            a[0] = fold_128(a[0], by_512, _mm_shuffle_epi8(d0, reverse));
            a[1] = fold_128(a[1], by_512, _mm_shuffle_epi8(d1, reverse));
            a[2] = fold_128(a[2], by_512, _mm_shuffle_epi8(d2, reverse));
            a[3] = fold_128(a[3], by_512, _mm_shuffle_epi8(d3, reverse));
        }
        at += 64;
    }
    return started ? combine_128<Register>(a) : acc;
}

// Texts up to this length are measured first and then folded from their
// length, with all the accumulators of the byte-range kernels at once:
// reading them twice from the first-level cache costs less than the serial
// folds that a one-pass walk needs before its groups start and after the
// terminator.
constexpr std::size_t kTwoPassLimit = 2048;

// The length of a text if it is below `limit`, some value of at least limit
// otherwise.  The measures read aligned blocks of their register's width,
// which never straddle a page.
VELNOTRA_TARGET_PCLMUL VELNOTRA_READS_AROUND_TEXT inline std::size_t measure_up_to_128(
    const unsigned char* text, std::size_t limit) noexcept {
    const auto skip = static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(text) & 15u);
    const unsigned char* block = text - skip;
    unsigned zeros = zero_bits_128(_mm_load_si128(reinterpret_cast<const __m128i*>(block))) >> skip;
    if (zeros != 0) return static_cast<unsigned>(__builtin_ctz(zeros));
    for (std::size_t size = 16 - skip; size < limit; size += 16) {
        block += 16;
        zeros = zero_bits_128(_mm_load_si128(reinterpret_cast<const __m128i*>(block)));
        if (zeros != 0) return size + static_cast<unsigned>(__builtin_ctz(zeros));
    }
    return limit;
}

// The register after a text of 16 to 31 bytes: two reads inside it.
template <typename Register>
VELNOTRA_TARGET_PCLMUL inline Register two_blocks_128(Register reg, const unsigned char* text,
                                                      std::size_t size) noexcept {
    __m128i acc = _mm_xor_si128(load_block_128(text, byte_reverse_128()), register_block(reg));
    if (size > 16) acc = fold_last_bytes_128<Register>(acc, text + size, size - 16);
    return reduce_128<Register>(acc);
}

// The register after a text of `size` bytes, fewer than 16.
template <typename Register>
VELNOTRA_TARGET_PCLMUL VELNOTRA_READS_AROUND_TEXT inline Register short_text(
    Register reg, const unsigned char* text, unsigned size) noexcept {
    if (size < sizeof(Register)) return crc_bytewise(reg, text, size);
    unsigned zeros;
    return short_text_128(reg, load_text_128(text, zeros), size);
}

// The first block: the register after a text shorter than 16 bytes (true),
// or acc for the first 16 bytes (false).
template <typename Register>
VELNOTRA_TARGET_PCLMUL VELNOTRA_READS_AROUND_TEXT inline bool start_text_128(
    Register& reg, const unsigned char* text, __m128i& acc) noexcept {
    unsigned zeros;
    const __m128i block = load_text_128(text, zeros);
    if (zeros != 0) {
        const auto size = static_cast<unsigned>(__builtin_ctz(zeros));
        reg = size < sizeof(Register) ? crc_bytewise(reg, text, size)
                                      : short_text_128(reg, block, size);
        return true;
    }
    acc = _mm_xor_si128(_mm_shuffle_epi8(block, byte_reverse_128()), register_block(reg));
    return false;
}

// The text kernel of one register width: walk_text_<bits>, the one-pass walk
// past the first 32 bytes (acc standing for them), kept out of line so that
// shorter texts run with a small frame, and clmul_text_<bits>.  The measure
// is bounded by the two-pass limit.  Texts shorter than 32 bytes take at most
// two blocks, read inside them once their length is known; in 32-bit code,
// where the calls and stack realignment of the byte-range entry measured
// dear, texts up to 64 bytes fold right here in 16-byte blocks; texts below
// the limit go to the byte-range kernel; longer ones walk on from the third
// block: two more blocks one by one, then groups, with blocks one by one
// where they stop, at a page boundary or the terminator's group.  A macro,
// since each width has its own target and its own groups, measure and
// byte-range functions.
#define VELNOTRA_CRC_TEXT_KERNEL(bits, target)                                             \
    template <typename Register>                                                           \
    __attribute__((noinline)) target VELNOTRA_READS_AROUND_TEXT Register walk_text_##bits( \
        Register reg, const unsigned char* text, __m128i acc) noexcept {                   \
        const unsigned char* at = text + 32;                                               \
        if (text_blocks_128(acc, at, 2, reg)) return reg;                                  \
        for (;;) {                                                                         \
            acc = text_groups_##bits<Register>(acc, at);                                   \
            if (text_blocks_128(acc, at, 4, reg)) return reg;                              \
        }                                                                                  \
    }                                                                                      \
                                                                                           \
    template <typename Register>                                                           \
    target VELNOTRA_READS_AROUND_TEXT inline Register clmul_text_##bits(                   \
        Register reg, const unsigned char* text) noexcept {                                \
        const std::size_t size = measure_up_to_##bits(text, kTwoPassLimit);                \
        if (size < 16) return short_text(reg, text, static_cast<unsigned>(size));          \
        if (size < 32) return two_blocks_128(reg, text, size);                             \
        if (sizeof(void*) < 8 && size <= 64) return clmul_128(reg, text, size);            \
        if (size < kTwoPassLimit) return byte_range_##bits(reg, text, size);               \
        __m128i acc = _mm_setzero_si128();                                                 \
        start_text_128(reg, text, acc);                                                    \
        const unsigned char* second = text + 16;                                           \
        text_blocks_128(acc, second, 1, reg);                                              \
        return walk_text_##bits(reg, text, acc);                                           \
    }

VELNOTRA_CRC_TEXT_KERNEL(128, VELNOTRA_TARGET_PCLMUL)

// ---- 256-bit registers ---------------------------------------------------

VELNOTRA_TARGET_VPCLMUL_AVX2 inline __m256i pair_256(FoldPair pair) noexcept {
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

// Four accumulators of 32 bytes, 128 bytes a step.
template <typename Register>
VELNOTRA_TARGET_VPCLMUL_AVX2 inline Register clmul_256(Register reg, const unsigned char* data,
                                                       std::size_t size) noexcept {
    if (size < 128) return clmul_128(reg, data, size);
    using C = ClmulConstants<Register>;
    const __m256i reverse = _mm256_broadcastsi128_si256(byte_reverse_128());
    __m256i a0 =
        _mm256_xor_si256(load_block_256(data, reverse),
                         _mm256_inserti128_si256(_mm256_setzero_si256(), register_block(reg), 0));
    __m256i a1 = load_block_256(data + 32, reverse);
    __m256i a2 = load_block_256(data + 64, reverse);
    __m256i a3 = load_block_256(data + 96, reverse);
    data += 128;
    size -= 128;
    const __m256i by_1024 = pair_256(C::by_1024);
    for (; size >= 128; size -= 128, data += 128) {
        a0 = fold_256(a0, by_1024, load_block_256(data, reverse));
        a1 = fold_256(a1, by_1024, load_block_256(data + 32, reverse));
        a2 = fold_256(a2, by_1024, load_block_256(data + 64, reverse));
        a3 = fold_256(a3, by_1024, load_block_256(data + 96, reverse));
    }
    // Each accumulator moves on to the last one's place at once.
    const __m256i by_256 = pair_256(C::by_256);
    a3 = fold_256(a0, pair_256(C::by_768),
                  fold_256(a1, pair_256(C::by_512), fold_256(a2, by_256, a3)));
    for (; size >= 32; size -= 32, data += 32)
        a3 = fold_256(a3, by_256, load_block_256(data, reverse));
    // The two lanes: the first one moves 128 bits on onto the second.
    const __m128i acc =
        fold_128(_mm256_castsi256_si128(a3), pair_128(C::by_128), _mm256_extracti128_si256(a3, 1));
    return finish_128<Register>(acc, data, size);
}

// measure_up_to_128 in 32-byte blocks.
VELNOTRA_TARGET_VPCLMUL_AVX2 VELNOTRA_READS_AROUND_TEXT inline std::size_t measure_up_to_256(
    const unsigned char* text, std::size_t limit) noexcept {
    const auto skip = static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(text) & 31u);
    const unsigned char* block = text - skip;
    const __m256i zero = _mm256_setzero_si256();
    auto zeros = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(
                     _mm256_load_si256(reinterpret_cast<const __m256i*>(block)), zero))) >>
                 skip;
    if (zeros != 0) return static_cast<unsigned>(__builtin_ctz(zeros));
    for (std::size_t size = 32 - skip; size < limit; size += 32) {
        block += 32;
        zeros = static_cast<std::uint32_t>(_mm256_movemask_epi8(
            _mm256_cmpeq_epi8(_mm256_load_si256(reinterpret_cast<const __m256i*>(block)), zero)));
        if (zeros != 0) return size + static_cast<unsigned>(__builtin_ctz(zeros));
    }
    return limit;
}

// Two groups of 64 bytes, then groups of four 32-byte blocks from `at` on,
// as text_groups_128 does, then groups of 64 bytes again.
template <typename Register>
VELNOTRA_TARGET_VPCLMUL_AVX2 VELNOTRA_READS_AROUND_TEXT inline __m128i text_groups_256(
    __m128i acc, const unsigned char*& at) noexcept {
    using C = ClmulConstants<Register>;
    // Texts that end within the next 128 bytes never load a wide register.
    const unsigned char* const narrow_end = at + 128;
    acc = text_groups_128<Register>(acc, at, 2);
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
                a0, fold_128(acc, pair_128(C::by_128), _mm256_castsi256_si128(a0)), 0);
            a1 = _mm256_shuffle_epi8(d1, reverse);
            a2 = _mm256_shuffle_epi8(d2, reverse);
            a3 = _mm256_shuffle_epi8(d3, reverse);
            started = true;
        } else {
            const __m256i by_1024 = pair_256(C::by_1024);
            a0 = fold_256(a0, by_1024, _mm256_shuffle_epi8(d0, reverse));
            a1 = fold_256(a1, by_1024, _mm256_shuffle_epi8(d1, reverse));
            a2 = fold_256(a2, by_1024, _mm256_shuffle_epi8(d2, reverse));
            a3 = fold_256(a3, by_1024, _mm256_shuffle_epi8(d3, reverse));
        }
        at += 128;
    }
    if (started) {
        a3 = fold_256(a0, pair_256(C::by_768),
                      fold_256(a1, pair_256(C::by_512), fold_256(a2, pair_256(C::by_256), a3)));
        acc = fold_128(_mm256_castsi256_si128(a3), pair_128(C::by_128),
                       _mm256_extracti128_si256(a3, 1));
    }
    return text_groups_128<Register>(acc, at);
}

VELNOTRA_CRC_TEXT_KERNEL(256, VELNOTRA_TARGET_VPCLMUL_AVX2)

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

VELNOTRA_TARGET_VPCLMUL_AVX512 inline __m512i pair_512(FoldPair pair) noexcept {
    return broadcast_512(pair_128(pair));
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

// The four 128-bit lanes of a 512-bit accumulator folded into one.
template <typename Register>
VELNOTRA_TARGET_VPCLMUL_AVX512 inline __m128i fold_lanes_512(__m512i a3) noexcept {
    using C = ClmulConstants<Register>;
    // The four lanes: lane k moves (3 - k) * 128 bits on onto lane 3, whose
    // multiplier is zero so that it drops out of the products.
    const __m512i by_lane = _mm512_set_epi64(
        0, 0, static_cast<long long>(C::by_128.high), static_cast<long long>(C::by_128.low),
        static_cast<long long>(C::by_256.high), static_cast<long long>(C::by_256.low),
        static_cast<long long>(C::by_384.high), static_cast<long long>(C::by_384.low));
    const __m512i moved = _mm512_xor_si512(_mm512_clmulepi64_epi128(a3, by_lane, 0x00),
                                           _mm512_clmulepi64_epi128(a3, by_lane, 0x11));
    return _mm_xor_si128(_mm_xor_si128(extract_lane_512<0>(moved), extract_lane_512<1>(moved)),
                         _mm_xor_si128(extract_lane_512<2>(moved), extract_lane_512<3>(a3)));
}

// The byte offsets 0 to 63 of a vector.
VELNOTRA_TARGET_VPCLMUL_AVX512 inline __m512i byte_offsets_512() noexcept {
    return _mm512_set_epi64(0x3F3E3D3C3B3A3938, 0x3736353433323130, 0x2F2E2D2C2B2A2928,
                            0x2726252423222120, 0x1F1E1D1C1B1A1918, 0x1716151413121110,
                            0x0F0E0D0C0B0A0908, 0x0706050403020100);
}

// The register as the first W message bits of a 64-byte vector in memory
// order whose byte `at` is the message's first (at may be negative or past
// the vector, the bytes taken modulo 256): its bytes, most significant
// first, at at to at + W/8 - 1, zero elsewhere.  Byte j of the vector takes
// register byte (j - at) mod 4 from a broadcast of the register rotated by
// at, under the mask of the bytes whose j - at lies in 0 to W/8 - 1.  Masks
// and broadcasts from 32-bit values, so that 32-bit code needs no 64-bit
// value from memory.
template <typename Register>
VELNOTRA_TARGET_VPCLMUL_AVX512 inline __m512i register_vector_512(Register reg, int at) noexcept {
    const std::uint32_t bytes = sizeof(Register) == 2
                                    ? __builtin_bswap16(static_cast<std::uint16_t>(reg))
                                    : __builtin_bswap32(static_cast<std::uint32_t>(reg));
    const unsigned rotate = 8u * (static_cast<unsigned>(at) & 3u);
    const std::uint32_t rotated =
        rotate == 0 ? bytes : (bytes << rotate) | (bytes >> (32u - rotate));
    const __m512i from_start =
        _mm512_sub_epi8(byte_offsets_512(), _mm512_set1_epi8(static_cast<char>(at)));
    const __mmask64 inside =
        _mm512_cmplt_epu8_mask(from_start, _mm512_set1_epi8(static_cast<char>(sizeof(Register))));
    return _mm512_maskz_mov_epi8(inside, _mm512_set1_epi32(static_cast<int>(rotated)));
}

// The register for a 512-bit accumulator: its lanes moved onto the last
// one's place and on by W bits at once, each a value of fewer than 64 + W
// bits, and their sum reduced.
template <typename Register>
VELNOTRA_TARGET_VPCLMUL_AVX512 inline Register reduce_512(__m512i acc) noexcept {
    using C = ClmulConstants<Register>;
    const __m512i by_lane = _mm512_set_epi64(static_cast<long long>(C::by_width.high),
                                             static_cast<long long>(C::by_width.low),
                                             static_cast<long long>(C::by_128_plus_width.high),
                                             static_cast<long long>(C::by_128_plus_width.low),
                                             static_cast<long long>(C::by_256_plus_width.high),
                                             static_cast<long long>(C::by_256_plus_width.low),
                                             static_cast<long long>(C::by_384_plus_width.high),
                                             static_cast<long long>(C::by_384_plus_width.low));
    const __m512i moved = _mm512_xor_si512(_mm512_clmulepi64_epi128(acc, by_lane, 0x00),
                                           _mm512_clmulepi64_epi128(acc, by_lane, 0x11));
    return barrett_128<Register>(
        _mm_xor_si128(_mm_xor_si128(extract_lane_512<0>(moved), extract_lane_512<1>(moved)),
                      _mm_xor_si128(extract_lane_512<2>(moved), extract_lane_512<3>(moved))));
}

// Messages of 32 to 255 bytes: one to four vectors that end where the
// message ends, the first one starting up to 63 bytes before it.  The bytes
// before the message are masked off at the load (so they are never read)
// and stand as zero, which leaves the message's polynomial as it is; the
// register joins the bytes where the message starts.  The vectors fold
// straight onto the last one, whose four lanes reduce at once.
template <typename Register>
VELNOTRA_TARGET_VPCLMUL_AVX512 inline Register short_range_512(Register reg,
                                                               const unsigned char* data,
                                                               std::size_t size) noexcept {
    using C = ClmulConstants<Register>;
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
        if (64 - before < sizeof(Register))
            second = _mm512_xor_si512(second, register_vector_512(reg, at - 64));
        second = _mm512_shuffle_epi8(second, reverse);
        if (vectors == 2) {
            acc = fold_512(acc, pair_512(C::by_512), second);
        } else {
            const __m512i third = load_block_512(start + 128, reverse);
            if (vectors == 3) {
                acc = fold_512(acc, pair_512(C::by_1024),
                               fold_512(second, pair_512(C::by_512), third));
            } else {
                const __m512i fourth = load_block_512(start + 192, reverse);
                acc = fold_512(acc, pair_512(C::by_1536),
                               fold_512(second, pair_512(C::by_1024),
                                        fold_512(third, pair_512(C::by_512), fourth)));
            }
        }
    }
    return reduce_512<Register>(acc);
}

// Four accumulators of 64 bytes, 256 bytes a step.
template <typename Register>
VELNOTRA_TARGET_VPCLMUL_AVX512 inline Register clmul_512(Register reg, const unsigned char* data,
                                                         std::size_t size) noexcept {
    if (size < 256) {
        // In 32-bit code a single vector measured slower than the four
        // blocks of the narrower kernel, whose loads do not wait for the
        // length; from two vectors on the vectors are faster.
        if (size < 32 || (sizeof(void*) < 8 && size <= 64)) return clmul_256(reg, data, size);
        return short_range_512(reg, data, size);
    }
    using C = ClmulConstants<Register>;
    const __m512i reverse = broadcast_512(byte_reverse_128());
    __m512i a0 =
        _mm512_xor_si512(load_block_512(data, reverse),
                         _mm512_inserti32x4(_mm512_setzero_si512(), register_block(reg), 0));
    __m512i a1 = load_block_512(data + 64, reverse);
    __m512i a2 = load_block_512(data + 128, reverse);
    __m512i a3 = load_block_512(data + 192, reverse);
    data += 256;
    size -= 256;
    const __m512i by_2048 = pair_512(C::by_2048);
    for (; size >= 256; size -= 256, data += 256) {
        a0 = fold_512(a0, by_2048, load_block_512(data, reverse));
        a1 = fold_512(a1, by_2048, load_block_512(data + 64, reverse));
        a2 = fold_512(a2, by_2048, load_block_512(data + 128, reverse));
        a3 = fold_512(a3, by_2048, load_block_512(data + 192, reverse));
    }
    const __m512i by_512 = pair_512(C::by_512);
    a3 = fold_512(a0, pair_512(C::by_1536),
                  fold_512(a1, pair_512(C::by_1024), fold_512(a2, by_512, a3)));
    for (; size >= 64; size -= 64, data += 64)
        a3 = fold_512(a3, by_512, load_block_512(data, reverse));
    const __m128i acc = fold_lanes_512<Register>(a3);
    return finish_128<Register>(acc, data, size);
}

// measure_up_to_128 in 64-byte blocks, in 64-bit code.  In 32-bit code the
// 64-bit mask goes through memory, and measured side by side the 32-byte
// measure was faster there on texts below the two-pass limit.
VELNOTRA_TARGET_VPCLMUL_AVX512 VELNOTRA_READS_AROUND_TEXT inline std::size_t measure_up_to_512(
    const unsigned char* text, std::size_t limit) noexcept {
    if constexpr (sizeof(void*) < 8) {
        return measure_up_to_256(text, limit);
    } else {
        const auto skip = static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(text) & 63u);
        const unsigned char* block = text - skip;
        __m512i bytes = _mm512_load_si512(block);
        std::uint64_t zeros = _mm512_testn_epi8_mask(bytes, bytes) >> skip;
        if (zeros != 0) return static_cast<unsigned>(__builtin_ctzll(zeros));
        for (std::size_t size = 64 - skip; size < limit; size += 64) {
            block += 64;
            bytes = _mm512_load_si512(block);
            zeros = _mm512_testn_epi8_mask(bytes, bytes);
            if (zeros != 0) return size + static_cast<unsigned>(__builtin_ctzll(zeros));
        }
        return limit;
    }
}

// Two groups of 64 bytes, then groups of four 64-byte blocks from `at` on,
// as text_groups_128 does, then groups of 64 bytes again.
template <typename Register>
VELNOTRA_TARGET_VPCLMUL_AVX512 VELNOTRA_READS_AROUND_TEXT inline __m128i text_groups_512(
    __m128i acc, const unsigned char*& at) noexcept {
    using C = ClmulConstants<Register>;
    // Texts that end within the next 128 bytes never load a wide register.
    const unsigned char* const narrow_end = at + 128;
    acc = text_groups_128<Register>(acc, at, 2);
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
            a0 = _mm512_inserti32x4(a0, fold_128(acc, pair_128(C::by_128), extract_lane_512<0>(a0)),
                                    0);
            a1 = _mm512_shuffle_epi8(d1, reverse);
            a2 = _mm512_shuffle_epi8(d2, reverse);
            a3 = _mm512_shuffle_epi8(d3, reverse);
            started = true;
        } else {
            const __m512i by_2048 = pair_512(C::by_2048);
            a0 = fold_512(a0, by_2048, _mm512_shuffle_epi8(d0, reverse));
            a1 = fold_512(a1, by_2048, _mm512_shuffle_epi8(d1, reverse));
            a2 = fold_512(a2, by_2048, _mm512_shuffle_epi8(d2, reverse));
            a3 = fold_512(a3, by_2048, _mm512_shuffle_epi8(d3, reverse));
        }
        at += 256;
    }
    if (started) {
        a3 = fold_512(a0, pair_512(C::by_1536),
                      fold_512(a1, pair_512(C::by_1024), fold_512(a2, pair_512(C::by_512), a3)));
        acc = fold_lanes_512<Register>(a3);
    }
    return text_groups_128<Register>(acc, at);
}

VELNOTRA_CRC_TEXT_KERNEL(512, VELNOTRA_TARGET_VPCLMUL_AVX512)

#undef VELNOTRA_CRC_TEXT_KERNEL

}  // namespace

// The entry points carry no target attribute of their own (a second target
// on a declaration would make a C++ function multi-versioned); they realign
// the stack on i686 before the kernel spills any vector register.

VELNOTRA_REALIGN_STACK std::uint16_t crc16_clmul_128(std::uint16_t reg, const unsigned char* data,
                                                     std::size_t size) noexcept {
    return clmul_128(reg, data, size);
}

VELNOTRA_REALIGN_STACK std::uint32_t crc32_clmul_128(std::uint32_t reg, const unsigned char* data,
                                                     std::size_t size) noexcept {
    return clmul_128(reg, data, size);
}

VELNOTRA_REALIGN_STACK std::uint16_t crc16_clmul_256(std::uint16_t reg, const unsigned char* data,
                                                     std::size_t size) noexcept {
    return clmul_256(reg, data, size);
}

VELNOTRA_REALIGN_STACK std::uint32_t crc32_clmul_256(std::uint32_t reg, const unsigned char* data,
                                                     std::size_t size) noexcept {
    return clmul_256(reg, data, size);
}

VELNOTRA_REALIGN_STACK std::uint16_t crc16_clmul_512(std::uint16_t reg, const unsigned char* data,
                                                     std::size_t size) noexcept {
    return clmul_512(reg, data, size);
}

VELNOTRA_REALIGN_STACK std::uint32_t crc32_clmul_512(std::uint32_t reg, const unsigned char* data,
                                                     std::size_t size) noexcept {
    return clmul_512(reg, data, size);
}

VELNOTRA_REALIGN_STACK VELNOTRA_READS_AROUND_TEXT std::uint16_t crc16_text_clmul_128(
    std::uint16_t reg, const unsigned char* text) noexcept {
    return clmul_text_128(reg, text);
}

VELNOTRA_REALIGN_STACK VELNOTRA_READS_AROUND_TEXT std::uint32_t crc32_text_clmul_128(
    std::uint32_t reg, const unsigned char* text) noexcept {
    return clmul_text_128(reg, text);
}

VELNOTRA_REALIGN_STACK VELNOTRA_READS_AROUND_TEXT std::uint16_t crc16_text_clmul_256(
    std::uint16_t reg, const unsigned char* text) noexcept {
    return clmul_text_256(reg, text);
}

VELNOTRA_REALIGN_STACK VELNOTRA_READS_AROUND_TEXT std::uint32_t crc32_text_clmul_256(
    std::uint32_t reg, const unsigned char* text) noexcept {
    return clmul_text_256(reg, text);
}

VELNOTRA_REALIGN_STACK VELNOTRA_READS_AROUND_TEXT std::uint16_t crc16_text_clmul_512(
    std::uint16_t reg, const unsigned char* text) noexcept {
    return clmul_text_512(reg, text);
}

VELNOTRA_REALIGN_STACK VELNOTRA_READS_AROUND_TEXT std::uint32_t crc32_text_clmul_512(
    std::uint32_t reg, const unsigned char* text) noexcept {
    return clmul_text_512(reg, text);
}

}  // namespace velnotra

#endif
