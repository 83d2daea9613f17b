// Measuring NUL-terminated texts: the one place the library finds a
// terminator before its bounded loops run.
#pragma once

#include <cstddef>

namespace velnotra {

// The number of bytes before the terminator.
std::size_t measure_text(const unsigned char* text) noexcept;

// The smaller of limit and the number of bytes before the terminator; no
// byte at or beyond text + limit decides the result.
std::size_t measure_text_up_to(const unsigned char* text, std::size_t limit) noexcept;

// Byte-at-a-time forms, the reference the fast ones are tested against.
std::size_t measure_text_reference(const unsigned char* text) noexcept;
std::size_t measure_text_up_to_reference(const unsigned char* text, std::size_t limit) noexcept;

}  // namespace velnotra
