#include "text/trim.h"

#include <cstddef>
#include <cstring>

#include "text/measure.h"

#if defined(__x86_64__) || defined(__i386__)
#include <emmintrin.h>
#include "frame/stack_alignment.h"
#define VELNOTRA_TRIM_SSE2 1
#endif

namespace velnotra {

namespace {

// The first byte of the n bytes at text that is not a blank, or n.
std::size_t skip_leading_blanks(const unsigned char* text, std::size_t from,
                                std::size_t n) noexcept {
    while (from < n && is_blank(text[from])) ++from;
    return from;
}

// One past the last byte before end that is not a blank, searching down to
// first, a byte known not to be one.
std::size_t drop_trailing_blanks(const unsigned char* text, std::size_t first,
                                 std::size_t end) noexcept {
    while (end > first + 1 && is_blank(text[end - 1])) --end;
    return end;
}

#ifdef VELNOTRA_TRIM_SSE2

// The blank scans 16 bytes at a time, from each end of the measured text;
// every load lies inside it.  The byte loops above finish what is left.

// One bit for each byte of the 16 at `at` that is not a blank.
__attribute__((target("sse2"))) inline unsigned non_blanks_in(const unsigned char* at) noexcept {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    const __m128i blanks = _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(0x20)),
                                        _mm_cmpeq_epi8(bytes, _mm_set1_epi8(0x09)));
    return ~static_cast<unsigned>(_mm_movemask_epi8(blanks)) & 0xFFFFu;
}

// Copies length bytes (16 or more) from text to out front to back, out being
// text itself, before it or apart from it: every 16-byte block is loaded
// before it is stored, and the last 16 bytes are loaded before any store.
__attribute__((target("sse2"))) VELNOTRA_REALIGN_STACK void copy_forward_sse2(
    unsigned char* out, const unsigned char* text, std::size_t length) noexcept {
    const __m128i last = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + length - 16));
    for (std::size_t i = 0; length - i > 16; i += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), block);
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + length - 16), last);
}

__attribute__((target("sse2"))) VELNOTRA_REALIGN_STACK std::size_t first_non_blank_sse2(
    const unsigned char* text, std::size_t n) noexcept {
    std::size_t i = 0;
    for (; n - i >= 16; i += 16) {
        const unsigned found = non_blanks_in(text + i);
        if (found != 0) return i + static_cast<std::size_t>(__builtin_ctz(found));
    }
    return skip_leading_blanks(text, i, n);
}

__attribute__((target("sse2"))) VELNOTRA_REALIGN_STACK std::size_t end_of_non_blanks_sse2(
    const unsigned char* text, std::size_t first, std::size_t end) noexcept {
    for (; end - first >= 16; end -= 16) {
        const unsigned found = non_blanks_in(text + end - 16);
        if (found != 0) return end - 16 + static_cast<std::size_t>(32 - __builtin_clz(found));
    }
    return drop_trailing_blanks(text, first, end);
}

#endif

std::size_t first_non_blank(const unsigned char* text, std::size_t n) noexcept {
#ifdef VELNOTRA_TRIM_SSE2
    if (processor_has_sse2()) return first_non_blank_sse2(text, n);
#endif
    return skip_leading_blanks(text, 0, n);
}

std::size_t end_of_non_blanks(const unsigned char* text, std::size_t first,
                              std::size_t end) noexcept {
#ifdef VELNOTRA_TRIM_SSE2
    if (processor_has_sse2()) return end_of_non_blanks_sse2(text, first, end);
#endif
    return drop_trailing_blanks(text, first, end);
}

// The trimmed bytes to out; with out == text they move towards the front,
// which memmove and a front-to-back copy both do as the byte loop of the
// reference does.  Short copies stay in the library: a C library call
// costs more than the copy there (msvcrt's memmove under wine most of all).
void copy_forward(unsigned char* out, const unsigned char* text, std::size_t length) noexcept {
    constexpr std::size_t kShort = 256;
    if (length >= kShort) {
        std::memmove(out, text, length);
        return;
    }
#ifdef VELNOTRA_TRIM_SSE2
    if (length >= 16 && processor_has_sse2()) {
        copy_forward_sse2(out, text, length);
        return;
    }
#endif
    for (std::size_t i = 0; i < length; ++i) out[i] = text[i];
}

}  // namespace

bool trim_blanks(const unsigned char* text, unsigned char* out) noexcept {
    const std::size_t n = measure_text(text);
    const std::size_t first = first_non_blank(text, n);
    if (first == n) return false;  // empty, or blanks only
    const std::size_t length = end_of_non_blanks(text, first, n) - first;
    copy_forward(out, text + first, length);
    out[length] = 0;
    return true;
}

bool trim_blanks_reference(const unsigned char* text, unsigned char* out) noexcept {
    std::size_t first = 0;
    while (is_blank(text[first])) ++first;
    if (text[first] == 0) return false;  // empty, or blanks only

    std::size_t end = first + 1;  // one past the last byte that is not a blank
    for (std::size_t i = end; text[i] != 0; ++i) {
        if (!is_blank(text[i])) end = i + 1;
    }

    // Byte by byte from the front: with out == text each byte is read before
    // the copy can overwrite it.
    const std::size_t length = end - first;
    for (std::size_t i = 0; i < length; ++i) out[i] = text[first + i];
    out[length] = 0;
    return true;
}

}  // namespace velnotra
