// The short path of the SSSE3 and AVX2 kernels, and the byte map by 16-entry
// shuffles that it shares with their blocks (codec/x86/shuffle_block.h).
//
// Included after codec/kernel_loop.h by a kernel file whose Ops has, beyond
// what shuffle_block.h lists:
//
//   load_halves(p, q)         a vector of the kWidth / 2 bytes at p, then those at q
//   store_halves(p, q, v)     its two halves back to p and q
#pragma once

#ifndef VELNOTRA_KERNEL_TARGET
#error "define VELNOTRA_KERNEL_TARGET before including codec/x86/shuffle_short.h"
#endif

#include <cstddef>
#include <cstdint>

#include "base/measure.h"
#include "codec/codec_tables.h"
#include "codec/kernel_short.h"

namespace velnotra {
namespace {

// The rows of the byte map that bytes outside any sequence reach: 0..127
// for text, 0..63 and 128..191 for scrambled text.
template <class Ops, CodecDirection kDirection>
VELNOTRA_KERNEL_TARGET inline void load_start_rows(const CodecTables& tables,
                                                   typename Ops::Vec (&rows)[8]) noexcept {
    constexpr bool kScramble = kDirection == CodecDirection::kScramble;
    for (std::size_t row = 0; row < 8; ++row) {
        const std::size_t first = kScramble || row < 4 ? 16 * row : 16 * (row + 4);
        rows[row] = Ops::row(tables.byte_map + first);
    }
    // Without a one-instruction select the map is a chain of shuffles,
    // which reads the differences of successive rows.
    if (!Ops::kCheapSelect) {
        for (std::size_t row = 7; row > 0; --row)
            rows[row] = Ops::bit_xor(rows[row], rows[row - 1]);
    }
}

// The rows by bits 4, 5 and 6 (text) or 7 (scrambled text), each row
// shuffled by the low nibble: a tree of selects.
template <class Ops, CodecDirection kDirection>
VELNOTRA_KERNEL_TARGET inline typename Ops::Vec select_start_rows(
    const typename Ops::Vec (&rows)[8], typename Ops::Vec low_nibble,
    typename Ops::Vec bytes) noexcept {
    using Vec = typename Ops::Vec;
    constexpr bool kScramble = kDirection == CodecDirection::kScramble;
    const Vec index = kScramble ? bytes : Ops::bit_and(bytes, low_nibble);
    Vec level[8];
    for (std::size_t row = 0; row < 8; ++row) level[row] = Ops::shuffle(rows[row], index);
    const Vec bit4 = Ops::template shift_left<3>(bytes);
    for (std::size_t k = 0; k < 4; ++k)
        level[k] = Ops::select_top(level[2 * k], level[2 * k + 1], bit4);
    const Vec bit5 = Ops::template shift_left<2>(bytes);
    for (std::size_t k = 0; k < 2; ++k)
        level[k] = Ops::select_top(level[2 * k], level[2 * k + 1], bit5);
    return Ops::select_top(level[0], level[1], kScramble ? Ops::add(bytes, bytes) : bytes);
}

// The same from the differences of successive rows: with index t (0..127)
// lowered by 16 for each row, the shuffles of the rows above t's give 0
// (bit 7 set) and those up to it add up to row t / 16.  Scrambled bytes
// 128..191 take the places 64..127.
template <class Ops, CodecDirection kDirection>
VELNOTRA_KERNEL_TARGET inline typename Ops::Vec shuffle_start_rows(
    const typename Ops::Vec (&rows)[8], typename Ops::Vec bytes) noexcept {
    using Vec = typename Ops::Vec;
    Vec index = bytes;
    if (kDirection != CodecDirection::kScramble) {
        const Vec high = Ops::select_top(Ops::splat(0), Ops::splat(64), bytes);
        index = Ops::sub(bytes, high);
    }
    const Vec sixteen = Ops::splat(16);
    Vec mapped = Ops::shuffle(rows[0], index);
    for (std::size_t row = 1; row < 8; ++row) {
        index = Ops::sub(index, sixteen);
        mapped = Ops::bit_xor(mapped, Ops::shuffle(rows[row], index));
    }
    return mapped;
}

// byte_map for bytes outside any sequence, from the rows of load_start_rows;
// lead bytes (and the bytes the map leaves alone) come back unchanged.
template <class Ops, CodecDirection kDirection>
VELNOTRA_KERNEL_TARGET inline typename Ops::Vec map_start_bytes(const typename Ops::Vec (&rows)[8],
                                                                typename Ops::Vec low_nibble,
                                                                typename Ops::Vec bytes) noexcept {
    using Vec = typename Ops::Vec;
    constexpr bool kScramble = kDirection == CodecDirection::kScramble;
    const Vec mapped = Ops::kCheapSelect
                           ? select_start_rows<Ops, kDirection>(rows, low_nibble, bytes)
                           : shuffle_start_rows<Ops, kDirection>(rows, bytes);
    // Text: bytes 0x80 and above unchanged.  Scrambled text: bytes with bit
    // 6 set (64..127, lead bytes) unchanged.
    return Ops::select_top(mapped, bytes, kScramble ? bytes : Ops::add(bytes, bytes));
}

// Short texts of at most kShortText bytes in which no byte is a lead byte,
// so that every byte stands alone: whole vectors, the last one overlapping
// the one before it, or for fewer than kWidth bytes two overlapping halves;
// below half a vector, byte by byte.  Reads and writes exactly the limit
// bytes.  Spares such texts the block loop, which starts byte by byte for
// the look-back of its first block and ends byte by byte after its last.
// Returns false, having written nothing, for any other text.
template <class Ops, CodecDirection kDirection>
class ShortSingles {
    using Vec = typename Ops::Vec;
    static constexpr std::size_t kWidth = Ops::kWidth;

  public:
    VELNOTRA_KERNEL_TARGET static bool run(const CodecTables& tables, const unsigned char* in,
                                           std::size_t limit, unsigned char* out) noexcept {
        if (limit == 0 || limit > kShortText) return false;
        if (limit < kWidth) return run_below_width(tables, in, limit, out);
        const std::size_t last = limit - kWidth;
        for (std::size_t i = 0; i < last; i += kWidth)
            if (Ops::top_bits(lead_marks(Ops::load(in + i))) != 0) return false;
        if (Ops::top_bits(lead_marks(Ops::load(in + last))) != 0) return false;
        const Map map(tables);
        for (std::size_t i = 0; i < last; i += kWidth) Ops::store(out + i, map(Ops::load(in + i)));
        Ops::store(out + last, map(Ops::load(in + last)));
        return true;
    }

    // The same for a payload that may be unscrambled over the bytes just
    // before it: every byte is loaded before any is stored, and a payload
    // that ends before the limit is refused as one with a lead byte is,
    // measured first so that no byte past its terminator is loaded.
    VELNOTRA_KERNEL_TARGET static bool run_loading_first(const CodecTables& tables,
                                                         const unsigned char* in, std::size_t limit,
                                                         unsigned char* out) noexcept {
        if (limit == 0 || limit > kShortText) return false;
        if (measure_text_up_to(in, limit) < limit) return false;
        if (limit < kWidth) return run_below_width(tables, in, limit, out);
        // Whole vectors, the last one ending at the limit.
        constexpr std::size_t kMost = kShortText / kWidth + 1;
        Vec bytes[kMost];
        const std::size_t vectors = (limit - 1) / kWidth + 1;
        for (std::size_t k = 0; k < vectors; ++k) {
            bytes[k] = Ops::load(in + (k + 1 < vectors ? k * kWidth : limit - kWidth));
            if (Ops::top_bits(lead_marks(bytes[k])) != 0) return false;
        }
        const Map map(tables);
        for (std::size_t k = 0; k < vectors; ++k)
            Ops::store(out + (k + 1 < vectors ? k * kWidth : limit - kWidth), map(bytes[k]));
        return true;
    }

  private:
    // map_start_bytes with its rows.
    class Map {
      public:
        VELNOTRA_KERNEL_TARGET explicit Map(const CodecTables& tables) noexcept
            : low_nibble_(Ops::splat(0x0F)) {
            load_start_rows<Ops, kDirection>(tables, rows_);
        }
        VELNOTRA_KERNEL_TARGET Vec operator()(Vec bytes) const noexcept {
            return map_start_bytes<Ops, kDirection>(rows_, low_nibble_, bytes);
        }

      private:
        Vec rows_[8];
        Vec low_nibble_;
    };

    // Fewer than kWidth bytes: byte by byte, or two overlapping halves.  The
    // bytes are checked before the rows of the map are loaded, so that text
    // with lead bytes leaves at once, and each byte is read before any byte
    // is written.
    VELNOTRA_KERNEL_TARGET static bool run_below_width(const CodecTables& tables,
                                                       const unsigned char* in, std::size_t limit,
                                                       unsigned char* out) noexcept {
        if (limit < kWidth / 2) return run_bytes(tables, in, limit, out);
        const std::size_t back = limit - kWidth / 2;
        const Vec bytes = Ops::load_halves(in, in + back);
        if (Ops::top_bits(lead_marks(bytes)) != 0) return false;
        const Map map(tables);
        Ops::store_halves(out, out + back, map(bytes));
        return true;
    }

    // Bit 7 set for the bytes 0xC0 and above.
    VELNOTRA_KERNEL_TARGET static Vec lead_marks(Vec bytes) noexcept {
        return Ops::bit_and(bytes, Ops::add(bytes, bytes));
    }

    VELNOTRA_KERNEL_TARGET static bool run_bytes(const CodecTables& tables, const unsigned char* in,
                                                 std::size_t limit, unsigned char* out) noexcept {
        unsigned highest = 0;
        for (std::size_t i = 0; i < limit; ++i) {
            const unsigned byte = in[i];
            highest |= byte & (byte << 1);
        }
        if ((highest & 0x80u) != 0) return false;
        for (std::size_t i = 0; i < limit; ++i) out[i] = tables.byte_map[in[i]];
        return true;
    }
};

// unscramble_singles_fast by ShortSingles::run_loading_first.
template <class Ops>
VELNOTRA_KERNEL_TARGET inline SinglesResult unscramble_singles_loading_first(
    const CodecTables& tables, const unsigned char* payload, std::size_t count,
    unsigned char* out) noexcept {
    return ShortSingles<Ops, CodecDirection::kUnscramble>::run_loading_first(tables, payload, count,
                                                                             out)
               ? SinglesResult::done
               : SinglesResult::refused;
}

}  // namespace
}  // namespace velnotra
