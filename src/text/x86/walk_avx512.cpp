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

}  // namespace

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
        const BlockWalk settled = settle_blocks_avx2(text, at, end, left);
        characters += settled.characters;
        if (settled.stop != settled.index) return {settled.index, characters, settled.stop};
        at = settled.index;
    }
}

}  // namespace detail
}  // namespace velnotra

#endif
