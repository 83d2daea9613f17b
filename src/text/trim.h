// Trimming leading and trailing blanks.  Blanks are single bytes below 0x80,
// so trimming never cuts into a multi-byte character.
#pragma once

#include <cstdint>

namespace velnotra {

// Space and horizontal tab, and nothing else.
constexpr bool is_blank(unsigned char byte) noexcept {
    return byte == 0x20 || byte == 0x09;
}

// Copies text without its leading and trailing blanks to out and terminates
// the copy; writes trimmed length + 1 bytes.  Returns false, writing
// nothing, when the text is empty or holds only blanks.  The copy runs front
// to back and its source never starts before its destination, so out may be
// the text itself (trimming in place); it must not overlap it otherwise.
// Runs the form of the text kernel in use (text/text_kernel.h): the vector
// kernels measure the text, then scan for blanks from each end 16 bytes at a
// time.
bool trim_blanks(const unsigned char* text, unsigned char* out) noexcept;

// The same after measuring, by byte loops from each end: the reference
// kernel's form.
bool trim_blanks_portable(const unsigned char* text, unsigned char* out) noexcept;

// The same result by one byte at a time: the reference the fast form is
// tested against.
bool trim_blanks_reference(const unsigned char* text, unsigned char* out) noexcept;

}  // namespace velnotra
