// The vector parts of the character walk: entry points of walk_sse2.cpp,
// walk_avx2.cpp and walk_avx512.cpp.  This header declares them only; it pulls in no inline code,
// so that nothing compiled for those instruction sets can be shared by the
// linker with code that runs on every processor.
#pragma once

#include <cstddef>
#include <cstdint>

namespace velnotra {
namespace detail {

// Where a block walk stopped.  index is a place the character walk from
// from reaches, after characters steps; stop is a byte the blocks could not
// take (end when they stopped for lack of bytes or of characters, and so
// always on a text of 16 bytes or more, whose every byte they take): the
// plain walk goes on from index, past stop, before blocks are tried again.
struct BlockWalk {
    std::size_t index;
    std::size_t characters;
    std::size_t stop;
};

// Walks text from the place from, a place the character walk reaches, over
// whole blocks below end, well-formed or not, taking at most
// max_characters characters.  Reads only bytes below end; end must not
// exceed the text's length.  Requires from < end.
BlockWalk walk_blocks_sse2(const unsigned char* text, std::size_t from, std::size_t end,
                           std::size_t max_characters) noexcept;
BlockWalk walk_blocks_avx2(const unsigned char* text, std::size_t from, std::size_t end,
                           std::size_t max_characters) noexcept;
// walk_blocks_avx2 from a block that a check rejected, settled without
// checking it again.
BlockWalk walk_rejected_blocks_avx2(const unsigned char* text, std::size_t from, std::size_t end,
                                    std::size_t max_characters) noexcept;
// Up to kBlocks blocks of 64 bytes that follow each other, sorted into
// lead classes, bit j of a mask for byte j of its block: at_least[k - 2]
// holds the bytes that begin a character of k bytes or more (k = 2..6)
// when the walk reaches them, unhandled those of F8 and above.  claimed
// and spill are each block settled as if nothing claimed into it: the
// bytes the characters of that walk claim, and those they claim of the
// next block (carry bits).
struct ClassifiedBatch {
    static constexpr std::size_t kBlocks = 16;
    alignas(64) std::uint64_t at_least[5][kBlocks];
    alignas(64) std::uint64_t unhandled[kBlocks];
    alignas(64) std::uint64_t claimed[kBlocks];
    alignas(64) std::uint64_t spill[kBlocks];
};

// A run of settled blocks, kept from one batch of classified blocks to the
// next: at is where the next block starts, carry the bytes of it that a
// character from before claims (bits 0 to 4), clean the well-formed blocks
// in a row that claim nothing past them.
struct SettledRun {
    std::size_t at;
    std::size_t characters;
    std::uint64_t carry;
    std::size_t clean;
    // Once the walk stops for lack of characters: the claimed bytes of the
    // block at at, in which it stops.
    std::uint64_t claimed;
};

// Why settle_classified_blocks returned.
enum class SettledEnd {
    batch,      // every block of the batch taken
    hand_back,  // enough clean blocks in a row for the check to take over
    stopped,    // the next block holds more characters than the walk may take
};

// Settles the first count blocks of a batch, from run.at on, as the
// settled loop of the block walk does, taking at most max_characters
// characters in all.  Only bit work on the general registers, compiled
// without AVX-512, so that the 64-bit masks stay there.
SettledEnd settle_classified_blocks_avx2(const ClassifiedBatch& batch, std::size_t count,
                                         const unsigned char* text, std::size_t max_characters,
                                         SettledRun& run) noexcept;

// Checks blocks with 64-byte vectors and leaves to the 32-byte kernel
// the blocks the check rejects and the last bytes of a text.
BlockWalk walk_blocks_avx512(const unsigned char* text, std::size_t from, std::size_t end,
                             std::size_t max_characters) noexcept;

// Why the walk from the start of a text stopped.
enum class StartEnd : unsigned char {
    open,   // at a block it could not take, or for lack of characters
    ended,  // at the end: measured is the length up to limit
    // At the aligned block at index, after blocks with bytes of 80 and
    // above, for continue_text_walk_avx512 to go on from there (a character
    // before index may claim bytes of that block).
    mixed,
};

// How far the walk from the start of a text got while it measured the text
// in the same blocks.
struct TextStart {
    std::size_t index;       // a place the walk from 0 reaches
    std::size_t characters;  // the characters it stepped over to get there
    std::size_t measured;    // the first bytes, below limit, known to hold no zero byte
    StartEnd end;
};

// The start of walk_characters(text, 0, min(length, limit), max_characters),
// measuring as it goes: aligned 64-byte blocks, read only up to the one that
// holds the terminator or the last byte below limit, are walked while the
// check passes them and the characters last.  Bytes past the terminator or
// at and beyond limit, read inside those blocks, decide nothing.
TextStart start_text_walk_avx512(const unsigned char* text, std::size_t limit,
                                 std::size_t max_characters) noexcept;

// TextScan::copy_over with 64-byte vectors: the old string is measured in
// the blocks the copy overwrites, each read before it is written, and past
// them only if it reaches so far.
std::size_t copy_over_avx512(unsigned char* out, const unsigned char* from, std::size_t n) noexcept;

// The start walk from where it stopped with StartEnd::mixed, at and
// characters its index and characters: the same walk, with the blocks of
// bytes of 80 and above checked in runs, which measures faster on long
// mixed texts.
TextStart continue_text_walk_avx512(const unsigned char* text, std::size_t limit,
                                    std::size_t max_characters, std::size_t at,
                                    std::size_t characters) noexcept;

}  // namespace detail
}  // namespace velnotra
