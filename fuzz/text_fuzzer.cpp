// The UTF-8 text utilities against plain references written from their
// contracts, on arbitrary bytes and positions.  Every text sits in a block
// that ends with its terminator, every output in a block of exactly the size
// the contract names, and q0434631 gets only the bytes it may read.
//
// Every input runs on one of the library's text kernels (the reference walk
// or a vector one), so each is held to the same references.
//
// Input: a flags byte (bit 0: trim in place; bits 1 to 3: take the position,
// start and count whole rather than as small numbers; bits 4 and 5: the text
// kernel: automatic, reference, SSE2 or AVX2, the reference where the
// processor lacks it), the position, start,
// count and high-bit argument (int32 each, least significant byte first),
// a length byte and that many bytes (mod 65) of a second string (the
// pattern, and the old string in the substring's buffer), then the text.
// Both strings end at their first zero byte.
#include <algorithm>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "text/text_kernel.h"
#include "velnotra.h"

namespace {

using velnotra_fuzz::ExactBuffer;

// ---- References --------------------------------------------------------

std::size_t claimed_length(unsigned char lead) {
    if (lead >= 0xFE) return 1;
    if (lead >= 0xFC) return 6;
    if (lead >= 0xF8) return 5;
    if (lead >= 0xF0) return 4;
    if (lead >= 0xE0) return 3;
    if (lead >= 0xC0) return 2;
    return 1;
}

// Characters whose lead byte lies before end, and where the last one ends.
struct Walk {
    std::size_t characters = 0;
    std::size_t index = 0;
};

Walk walk(const std::string& text, std::size_t from, std::size_t end, std::size_t limit) {
    Walk w;
    w.index = from;
    while (w.index < end && w.characters < limit) {
        w.index += claimed_length(static_cast<unsigned char>(text[w.index]));
        ++w.characters;
    }
    return w;
}

std::int32_t saturate(std::int64_t value) {
    return value > INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(value);
}

std::int32_t reference_count(const std::string& text) {
    return saturate(static_cast<std::int64_t>(walk(text, 0, text.size(), SIZE_MAX).characters));
}

std::int32_t reference_character_position(const std::string& text, std::int32_t position) {
    if (position <= 1) return 1;
    std::size_t lead = std::min<std::size_t>(static_cast<std::size_t>(position) - 1, text.size());
    auto at = [&](std::size_t i) {
        return i < text.size() ? static_cast<unsigned char>(text[i]) : 0;
    };
    while (lead > 0 && (at(lead) & 0xC0u) == 0x80u) --lead;
    if (lead == 0) return 1;
    return static_cast<std::int32_t>(walk(text, 0, lead, SIZE_MAX).characters + 1);
}

std::int32_t reference_byte_position(const std::string& text, std::int32_t position) {
    if (position <= 1) return 1;
    const auto steps = static_cast<std::size_t>(position) - 1;
    // Steps inside the text follow the leads; every step from the
    // terminator on advances one byte.
    const Walk inside = walk(text, 0, text.size(), steps);
    const std::int64_t index = static_cast<std::int64_t>(inside.index) +
                               static_cast<std::int64_t>(steps - inside.characters);
    return saturate(index + 1);
}

// The bytes z0447504 copies, or false when start lies past the last character.
bool reference_substring(const std::string& text, std::int32_t start, std::int32_t count,
                         std::string& copy) {
    const std::size_t characters = walk(text, 0, text.size(), SIZE_MAX).characters;
    const std::int64_t first = start <= 1 ? 0 : static_cast<std::int64_t>(start) - 1;
    const std::int64_t wanted = count <= 0 ? 1 : count;
    if (first >= static_cast<std::int64_t>(characters)) return false;
    const std::int64_t last =
        std::min<std::int64_t>(static_cast<std::int64_t>(characters), first + wanted);
    const Walk begin = walk(text, 0, text.size(), static_cast<std::size_t>(first));
    const Walk end = walk(text, begin.index, text.size(), static_cast<std::size_t>(last - first));
    copy = text.substr(begin.index, std::min(end.index, text.size()) - begin.index);
    return true;
}

bool is_blank(char byte) {
    return byte == ' ' || byte == '\t';
}

// The trimmed text, or false for an empty text or one of blanks only.
bool reference_trim(const std::string& text, std::string& trimmed) {
    std::size_t first = 0;
    while (first < text.size() && is_blank(text[first])) ++first;
    if (first == text.size()) return false;
    std::size_t end = text.size();
    while (is_blank(text[end - 1])) --end;
    trimmed = text.substr(first, end - first);
    return true;
}

std::int32_t reference_occurrences(const std::string& pattern, const std::string& text) {
    if (pattern.empty()) return 0;
    std::int32_t count = 0;
    for (std::size_t at = text.find(pattern); at != std::string::npos;
         at = text.find(pattern, at + pattern.size())) {
        ++count;
    }
    return count;
}

// ---- Checks ------------------------------------------------------------

// A text in a block ending with its terminator.
ExactBuffer text_block(const std::string& text) {
    return ExactBuffer::text(text);
}

void check_count(const std::string& text) {
    ExactBuffer block = text_block(text);
    FUZZ_CHECK(p0989916(block.chars()) == reference_count(text));
}

void check_character_position(const std::string& text, std::int32_t position) {
    const std::int32_t expected = reference_character_position(text, position);
    // The bytes q0434631 may read: none for a position of 1 or less, bytes
    // 0 to position - 1 for a position inside the text (no terminator
    // among them), the whole text with its terminator otherwise.
    std::string readable;
    if (position > 1 && static_cast<std::size_t>(position) <= text.size()) {
        readable = text.substr(0, static_cast<std::size_t>(position));
    } else if (position > 1) {
        readable = text + '\0';
    }
    ExactBuffer block = ExactBuffer::copy(readable);
    FUZZ_CHECK(q0434631(block.chars(), position) == expected);
    FUZZ_CHECK(block.str() == readable);
}

void check_byte_position(const std::string& text, std::int32_t position) {
    ExactBuffer block = text_block(text);
    FUZZ_CHECK(z0107202(block.chars(), position) == reference_byte_position(text, position));
}

void check_substring(const std::string& text, std::int32_t start, std::int32_t count,
                     const std::string& old_string) {
    std::string copy;
    const bool copies = reference_substring(text, start, count, copy);
    // Room for the old string and its terminator, and for the copy and the
    // zero byte after it; zero from the old terminator on.
    const std::size_t size = std::max(old_string.size(), copies ? copy.size() : 0) + 1;
    ExactBuffer out(size, 0);
    std::copy(old_string.begin(), old_string.end(), out.chars());

    std::string expected = out.str();
    if (copies) {
        std::fill(expected.begin(),
                  expected.begin() + static_cast<std::ptrdiff_t>(old_string.size()), '\0');
        std::copy(copy.begin(), copy.end(), expected.begin());
    }
    ExactBuffer block = text_block(text);
    FUZZ_CHECK(z0447504(block.chars(), start, count, out.chars()) == 0);
    FUZZ_CHECK(out.str() == expected);
    FUZZ_CHECK(block.str() == text + '\0');
}

void check_trim(const std::string& text, bool in_place) {
    std::string trimmed;
    const bool trims = reference_trim(text, trimmed);
    ExactBuffer block = text_block(text);
    if (in_place) {
        std::string expected = text + '\0';
        if (trims) {
            std::copy(trimmed.begin(), trimmed.end(), expected.begin());
            expected[trimmed.size()] = '\0';
        }
        FUZZ_CHECK(s0532462(block.chars(), block.chars()) == (trims ? 0 : -1));
        FUZZ_CHECK(block.str() == expected);
        return;
    }
    // Exactly the trimmed text and its terminator; nothing at all on failure.
    ExactBuffer out(trims ? trimmed.size() + 1 : 0);
    FUZZ_CHECK(s0532462(block.chars(), out.chars()) == (trims ? 0 : -1));
    if (trims) FUZZ_CHECK(out.str() == trimmed + '\0');
    FUZZ_CHECK(block.str() == text + '\0');
}

void check_occurrences(const std::string& pattern, const std::string& text) {
    ExactBuffer pattern_block = text_block(pattern);
    ExactBuffer text_block_ = text_block(text);
    FUZZ_CHECK(v1270983(pattern_block.chars(), text_block_.chars()) ==
               reference_occurrences(pattern, text));
}

void check_high_bit(std::int32_t c) {
    const auto low = static_cast<std::uint8_t>(c);
    FUZZ_CHECK(h0141294(c) == static_cast<std::uint8_t>(low | 0x80u));
    FUZZ_CHECK(p0994230(c) == static_cast<std::uint8_t>(low & 0x7Fu));
}

// Small positions, where the texts are (-3 to 508), unless whole is set.
std::int32_t position_of(std::int32_t value, bool whole) {
    return whole ? value : static_cast<std::int32_t>(value & 0x1FF) - 3;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    velnotra_fuzz::InputReader input(data, size);
    const std::uint8_t flags = input.byte();
    const bool in_place = (flags & 1u) != 0;
    // 0: the kernel the processor gets; then the reference, SSE2 and AVX2.
    static const velnotra::TextKernel kernels[] = {
        velnotra::TextKernel::reference, velnotra::TextKernel::reference,
        velnotra::TextKernel::sse2, velnotra::TextKernel::avx2};
    const unsigned choice = (flags >> 4) & 3u;
    if (choice == 0) {
        velnotra::reset_text_kernel();
    } else if (!velnotra::force_text_kernel(kernels[choice])) {
        velnotra::force_text_kernel(velnotra::TextKernel::reference);
    }
    const std::int32_t position = position_of(input.i32(), (flags & 2u) != 0);
    const std::int32_t start = position_of(input.i32(), (flags & 4u) != 0);
    const std::int32_t count = position_of(input.i32(), (flags & 8u) != 0);
    const std::int32_t c = input.i32();
    const std::string second = velnotra_fuzz::until_zero(input.bytes(input.byte() % 65u));
    const std::string text = velnotra_fuzz::until_zero(input.rest());

    check_count(text);
    check_character_position(text, position);
    check_byte_position(text, position);
    check_substring(text, start, count, second);
    check_trim(text, in_place);
    check_occurrences(second, text);
    check_occurrences(text, second);
    check_high_bit(c);
    return 0;
}
