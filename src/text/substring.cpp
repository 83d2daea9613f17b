#include "text/substring.h"

#include <cstring>

#include "text/text_kernel.h"
#include "text/utf8.h"

namespace velnotra {

void copy_characters(const unsigned char* text, std::int32_t start, std::int32_t count,
                     unsigned char* out) noexcept {
    // 0-based index of the first character to copy and the number wanted;
    // both fit their types for every 32-bit argument, INT32_MIN included.
    const std::size_t first = start <= 1 ? 0 : static_cast<std::size_t>(start) - 1;
    const std::size_t wanted = count <= 0 ? 1 : static_cast<std::size_t>(count);

    const std::size_t length = scan_length(text);
    const CharacterWalk skipped = scan_walk(text, 0, length, first);
    // Fewer than first + 1 characters: the start lies past the last one.
    if (skipped.index >= length) return;

    // The walk stops at the end of the text, so a count reaching past the
    // last character needs no sum that could overflow; a last character
    // claiming bytes past the terminator is cut there.  Every character
    // takes a byte at least, so a count of as many characters as bytes are
    // left takes the text to its end without a walk.
    const std::size_t begin = skipped.index;
    std::size_t end = length;
    if (wanted < length - begin) end = scan_walk(text, begin, length, wanted).index;
    if (end > length) end = length;

    // The old string is cleared up to (not including) its terminator: the
    // copy overwrites its first bytes, measuring them as it goes, so only
    // what lies past the copy is filled with zero bytes after it (the
    // buffer never overlaps the text).  A copy shorter than a block gains
    // nothing from measuring as it goes: the old string is measured first,
    // and the bytes are copied here, with no call between.
    constexpr std::size_t kShortCopy = 64;
    const std::size_t copied = end - begin;
    std::size_t old_length = 0;
    if (copied < kShortCopy) {
        old_length = scan_length(out);
        std::memcpy(out, text + begin, copied);
    } else {
        old_length = scan_copy_over(out, text + begin, copied);
    }
    if (old_length > copied) std::memset(out + copied, 0, old_length - copied);
}

}  // namespace velnotra
