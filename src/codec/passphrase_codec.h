// Profile 0: the KeySet comes from a passphrase, and the unscrambler works in
// place on the host's buffer, through scratch memory of its own.
#pragma once

#include <cstddef>
#include <cstdint>

#include "codec/scramble_scheme.h"

namespace velnotra {

// The KeySet of a NUL-terminated passphrase (the empty one included): from
// the CRC-16/CCITT-FALSE of its bytes, see passphrase_key_set.
KeySet key_set_for_passphrase(const unsigned char* passphrase) noexcept;

// Scrambles a text with profile 0 under a passphrase, as scramble_text does
// (codec/codec.h): LengthHeader with one draw of the calling thread's
// generator, then the payload, n + 4 bytes and no terminator.  Returns 0, or
// kCodecFailure for an empty text.
std::int32_t scramble_with_passphrase(const unsigned char* passphrase, const unsigned char* text,
                                      unsigned char* out) noexcept;

// The largest count whose scratch area is memory of the call's own stack:
// its unscrambled_size_limit bytes keep the frame well inside one 4 KiB page
// (no stack probes in the 32-bit DLL, a small share of any host thread's
// stack), and above it the scratch source's fixed cost, some tens of
// nanoseconds, is small beside unscrambling and copying the text.
inline constexpr std::size_t kLargestStackScratchCount = 1024;

// Unscrambles a profile-0 text in place under a passphrase.
//
// The count n comes from the LengthHeader in bytes 0 to 3.  The result is
// kCodecFailure, with the text untouched, when the text ends inside its
// header, when n is 0 or above 0x3FFFF, when the text ends before n + 4
// bytes (its header announces more than it holds), or when no scratch memory
// can be had (counts above kLargestStackScratchCount only).
//
// Otherwise the payload is unscrambled into a scratch area of
// unscrambled_size_limit(n) bytes (zero-filled when it comes from the
// scratch source), room for a sequence the count reaches into,
// which is read whole but never past the terminator.  Bytes 0 to n of the
// text are then cleared and the first n plain bytes copied over bytes 0 to
// n - 1, so byte n terminates the plain text; bytes from n + 1 on are not
// written.  Returns 0.  A payload of at most kShortText bytes without lead
// bytes may instead be unscrambled straight over bytes 0 to n - 1 by a
// kernel that reads all of it before it writes (unscramble_singles_fast),
// with the same result.  The text is read up to byte n + 3, and up to five
// bytes further only while the last sequence continues and no terminator
// comes first; the fast paths load those bytes in whole aligned blocks of
// vector width, as a C library's strlen does, never reaching a page that
// holds none of them, and the other bytes of a block decide nothing.
//
// The scratch area, which held plain text, and the derived KeySet are wiped
// before they are released, on the stack as from the scratch source.
std::int32_t unscramble_in_place_with_passphrase(const unsigned char* passphrase,
                                                 unsigned char* text) noexcept;

// Where the scratch memory for counts above kLargestStackScratchCount comes
// from: allocate returns size bytes of
// zero-filled memory or nullptr; release takes back what allocate gave.
struct ScratchMemory {
    void* (*allocate)(std::size_t size) noexcept;
    void (*release)(void* memory) noexcept;
};

// Replaces the scratch memory source and returns the previous one.  Meant for
// tests; it must not change while any call runs on another thread.
ScratchMemory replace_scratch_memory(ScratchMemory memory) noexcept;

}  // namespace velnotra
