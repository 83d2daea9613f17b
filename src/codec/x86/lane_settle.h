// The misread lead bytes of a run of 64-byte blocks, settled ahead of their
// translation: once a block of the AVX-512 loop needs them, the blocks
// from there on are sorted into lead classes, a batch at a time, and
// settled eight side by side, one in each 64-bit lane of a vector, each as
// if no sequence from before reached into it.  The loop then takes a
// block's misread lead bytes from the batch; only a block that a sequence
// from before enters at a lead byte, which that settling did not assume,
// is settled again on its own.  The 32-bit build takes the lead bytes that
// a first round of settling leaves in doubt from here; the 64-bit build's
// walk of them on the general registers measured faster.
//
// Included by the AVX-512 kernel after codec/kernel_loop.h.
#pragma once

#ifndef VELNOTRA_KERNEL_TARGET
#error "define VELNOTRA_KERNEL_TARGET before including codec/x86/lane_settle.h"
#endif

#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "codec/codec_tables.h"

namespace velnotra {
namespace {

// Eight 64-bit masks, one per block, in the lanes of a vector.  Plain
// vector arithmetic: the unmasked shift and logic intrinsics start from an
// undefined vector that GCC 12's -Wmaybe-uninitialized flags.
using MaskLanes = std::uint64_t __attribute__((vector_size(64)));

class LaneSettledBlocks {
  public:
    static constexpr std::size_t kWidth = 64;
    static constexpr std::size_t kLanes = 8;
    static constexpr std::size_t kBlocks = 16;

    // The misread lead bytes of the block at in, assuming that nothing
    // from before reaches into it; room is how many bytes from in on may
    // be read (a block at least).  Sorts and settles a new batch from in
    // on when the last one does not hold it: eight blocks, or sixteen when
    // it follows the last batch straight on, as on random bytes.
    VELNOTRA_KERNEL_TARGET __mmask64* misread_of(const unsigned char* in,
                                                 std::size_t room) noexcept {
        if (count_ != 0 && in >= first_) {
            const auto index = static_cast<std::size_t>(in - first_) / kWidth;
            if (index < count_) return &misread_[index];
        }
        settle_batch(in, room);
        return &misread_[0];
    }

  private:
    // Out of line: the loop that calls misread_of keeps its registers.
    VELNOTRA_KERNEL_TARGET __attribute__((noinline)) void settle_batch(const unsigned char* in,
                                                                       std::size_t room) noexcept {
        const bool straight_on = count_ != 0 && in == first_ + count_ * kWidth;
        const std::size_t wanted = straight_on ? kBlocks : kLanes;
        const std::size_t blocks = room / kWidth;
        count_ = blocks < wanted ? blocks : wanted;
        first_ = in;
        for (std::size_t i = 0; i < count_; ++i) classify(in + i * kWidth, i);
        for (std::size_t lane = 0; lane < count_; lane += kLanes) settle_lanes(lane);
    }

    // Lead bytes of a length above k, k = 1..5, of block i.
    VELNOTRA_KERNEL_TARGET void classify(const unsigned char* block, std::size_t i) noexcept {
        constexpr unsigned char kLeadAbove[kLongestSequence - 1] = {0xC0, 0xE0, 0xF0, 0xF8, 0xFC};
        const __m512i bytes = _mm512_loadu_si512(block);
        for (std::size_t k = 0; k < kLongestSequence - 1; ++k)
            _store_mask64(
                &above_[k][i],
                _mm512_cmpge_epu8_mask(bytes, _mm512_set1_epi8(static_cast<char>(kLeadAbove[k]))));
    }

    // The bytes that the sequences of the lead bytes in starts take as
    // continuation bytes in their block, in each lane: a lead byte of
    // length L is in above[0] to above[L - 2], which shifted by one to
    // L - 1 places cover its sequence.
    VELNOTRA_KERNEL_TARGET static MaskLanes covered_by(
        const MaskLanes (&above)[kLongestSequence - 1], MaskLanes starts) noexcept {
        return (starts << 1) | ((starts & above[1]) << 2) | ((starts & above[2]) << 3) |
               ((starts & above[3]) << 4) | ((starts & above[4]) << 5);
    }

    // Eight blocks from first on, side by side: a lead byte that no
    // remaining lead byte covers starts a sequence, and the lead bytes that
    // its sequence covers are misread; rounds go on until no lane has a
    // lead byte left that a remaining one covers.  Lanes past the batch
    // hold no lead bytes.
    VELNOTRA_KERNEL_TARGET void settle_lanes(std::size_t first) noexcept {
        const std::size_t left = count_ - first;
        const auto lanes = static_cast<__mmask8>(left >= kLanes ? 0xFFu : (1u << left) - 1u);
        MaskLanes above[kLongestSequence - 1];
        for (std::size_t k = 0; k < kLongestSequence - 1; ++k)
            above[k] =
                reinterpret_cast<MaskLanes>(_mm512_maskz_loadu_epi64(lanes, &above_[k][first]));
        MaskLanes starts = above[0];
        MaskLanes covered = covered_by(above, starts);
        while (_mm512_test_epi64_mask(reinterpret_cast<__m512i>(starts),
                                      reinterpret_cast<__m512i>(covered)) != 0) {
            starts &= ~covered_by(above, starts & ~covered);
            covered = covered_by(above, starts);
        }
        _mm512_storeu_si512(&misread_[first], reinterpret_cast<__m512i>(above[0] & ~starts));
    }

    alignas(64) __mmask64 above_[kLongestSequence - 1][kBlocks];
    alignas(64) __mmask64 misread_[kBlocks];
    const unsigned char* first_ = nullptr;
    std::size_t count_ = 0;
};

}  // namespace
}  // namespace velnotra
