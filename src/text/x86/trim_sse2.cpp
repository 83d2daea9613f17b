// Trimming with 16-byte vectors (SSE2): the blank scans go 16 bytes at a
// time from each end of the measured text, and short results are copied in
// vector steps.  Compiled for SSE2 even for 32-bit x86 (target attributes),
// and called only once the processor is known to have it.
#include "base/platform.h"

#if VELNOTRA_X86

#include <emmintrin.h>

#include <cstring>

#include "base/measure.h"
#include "text/trim.h"
#include "text/x86/trim_kernels.h"

namespace velnotra {
namespace detail {
namespace {

// One bit for each byte of the 16 at `at` that is not a blank.
VELNOTRA_TARGET_SSE2 unsigned non_blanks_in(const unsigned char* at) noexcept {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    const __m128i blanks = _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(0x20)),
                                        _mm_cmpeq_epi8(bytes, _mm_set1_epi8(0x09)));
    return ~static_cast<unsigned>(_mm_movemask_epi8(blanks)) & 0xFFFFu;
}

// The first of the n bytes that is not a blank, or n; every load lies
// inside the text, and the byte loop finishes what is left.
VELNOTRA_TARGET_SSE2 std::size_t first_non_blank(const unsigned char* text,
                                                 std::size_t n) noexcept {
    std::size_t i = 0;
    for (; n - i >= 16; i += 16) {
        const unsigned found = non_blanks_in(text + i);
        if (found != 0) return i + static_cast<std::size_t>(__builtin_ctz(found));
    }
    while (i < n && is_blank(text[i])) ++i;
    return i;
}

// One past the last byte before end that is not a blank, searching down to
// first, a byte known not to be one.
VELNOTRA_TARGET_SSE2 std::size_t end_of_non_blanks(const unsigned char* text, std::size_t first,
                                                   std::size_t end) noexcept {
    for (; end - first >= 16; end -= 16) {
        const unsigned found = non_blanks_in(text + end - 16);
        if (found != 0) return end - 16 + static_cast<std::size_t>(32 - __builtin_clz(found));
    }
    while (end > first + 1 && is_blank(text[end - 1])) --end;
    return end;
}

// Copies length bytes from text to out front to back, out being text
// itself, before it or apart from it.  From 16 bytes on, every 16-byte
// block is loaded before it is stored and the last 16 bytes are loaded
// before any store; long copies go to memmove, while short ones stay here,
// where a C library call would cost more than the copy (msvcrt's memmove
// under wine most of all).
VELNOTRA_TARGET_SSE2 void copy_forward(unsigned char* out, const unsigned char* text,
                                       std::size_t length) noexcept {
    constexpr std::size_t kShort = 256;
    if (length >= kShort) {
        std::memmove(out, text, length);
    } else if (length >= 16) {
        const __m128i last = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + length - 16));
        for (std::size_t i = 0; length - i > 16; i += 16) {
            const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), block);
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + length - 16), last);
    } else {
        for (std::size_t i = 0; i < length; ++i) out[i] = text[i];
    }
}

}  // namespace

VELNOTRA_TARGET_SSE2 VELNOTRA_REALIGN_STACK bool trim_blanks_sse2(const unsigned char* text,
                                                                  unsigned char* out) noexcept {
    const std::size_t n = measure_text(text);
    const std::size_t first = first_non_blank(text, n);
    if (first == n) return false;  // empty, or blanks only
    const std::size_t length = end_of_non_blanks(text, first, n) - first;
    copy_forward(out, text + first, length);
    out[length] = 0;
    return true;
}

}  // namespace detail
}  // namespace velnotra

#endif
