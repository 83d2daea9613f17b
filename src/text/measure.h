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

#if defined(__i386__) || defined(__x86_64__)
// Whether the processor runs SSE2 (every x86-64 does, an i686 need not), for
// the 16-byte scans of the text functions.
inline bool processor_has_sse2() noexcept {
#if defined(__x86_64__) || defined(__SSE2__)
    return true;
#else
    return __builtin_cpu_supports("sse2");
#endif
}
#endif

// Byte-at-a-time forms, the reference the fast ones are tested against.
std::size_t measure_text_reference(const unsigned char* text) noexcept;
std::size_t measure_text_up_to_reference(const unsigned char* text, std::size_t limit) noexcept;

}  // namespace velnotra
