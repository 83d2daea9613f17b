#include "text/trim.h"

#include <cstddef>
#include <cstring>

#include "base/measure.h"

namespace velnotra {

bool trim_blanks_portable(const unsigned char* text, unsigned char* out) noexcept {
    const std::size_t n = measure_text(text);
    std::size_t first = 0;
    while (first < n && is_blank(text[first])) ++first;
    if (first == n) return false;  // empty, or blanks only
    std::size_t end = n;
    while (end > first + 1 && is_blank(text[end - 1])) --end;
    // With out == text the bytes move towards the front, which memmove does
    // as the byte loop of the reference does.
    const std::size_t length = end - first;
    std::memmove(out, text + first, length);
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
