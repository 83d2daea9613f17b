#include "text/positions.h"

#include "text/text_kernel.h"
#include "text/utf8.h"

namespace velnotra {

std::int32_t count_characters(const unsigned char* text) noexcept {
    return saturate_to_int32(scan_walk_text(text, SIZE_MAX, SIZE_MAX).characters);
}

std::int32_t character_position_of_byte(const unsigned char* text,
                                        std::int32_t byte_position) noexcept {
    if (byte_position <= 1) return 1;
    // The 0-based index of the byte asked for, or of the terminator when the
    // position lies beyond it.  Measuring only that far reads no more of a
    // long text than the answer needs.
    std::size_t lead = scan_length_up_to(text, static_cast<std::size_t>(byte_position) - 1);
    // Back over continuation bytes to the byte that leads them; the scan
    // stops at index 0 and reads nothing before the text.
    while (lead > 0 && is_continuation_byte(text[lead])) --lead;
    if (lead == 0) return 1;
    // Walking only up to the lead byte counts the characters before it
    // without delimiting them in the text, so the text is never written: the
    // call works on read-only memory and on a text other threads read.
    const std::size_t before = scan_walk(text, 0, lead, SIZE_MAX).characters;
    return saturate_to_int32(static_cast<std::uint64_t>(before) + 1);
}

std::int32_t byte_position_of_character(const unsigned char* text,
                                        std::int32_t character_position) noexcept {
    if (character_position <= 1) return 1;
    const auto steps = static_cast<std::size_t>(character_position) - 1;
    // steps characters span at most kMaxUtf8SequenceLength bytes each, so the
    // terminator matters only within that reach; bytes past it are never
    // measured.
    const std::uint64_t reach = static_cast<std::uint64_t>(steps) * kMaxUtf8SequenceLength;
    const CharacterWalk walk =
        scan_walk_text(text, reach < SIZE_MAX ? static_cast<std::size_t>(reach) : SIZE_MAX, steps);
    // Whatever steps remain start at or beyond the terminator and advance one
    // byte each, as over zero bytes: added at once rather than walked.
    const std::uint64_t remaining = steps - walk.characters;
    return saturate_to_int32(static_cast<std::uint64_t>(walk.index) + remaining + 1);
}

}  // namespace velnotra
