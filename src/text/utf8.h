// The UTF-8 sequence-length table and the character walk that every text
// utility counts and steps characters with.
//
// A character is a lead byte together with the bytes its table entry claims.
// The claimed bytes are never inspected, so malformed text is walked by the
// table alone: E4 61 62 is one character of three bytes, a stray
// continuation byte is a character of one byte, and a lead byte near the end
// of a text may claim bytes beyond its terminator.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace velnotra {

namespace detail {

// The five- and six-byte leads of the original UTF-8 design are kept; 0xFE
// and 0xFF, continuation bytes and the zero byte start one-byte characters.
// The scramble scheme counts 0xFE and 0xFF as six-byte leads instead
// (kSequenceLengths in codec/codec_tables.h): the two tables differ there
// alone, and on purpose.
constexpr std::uint8_t sequence_length_of(unsigned byte) noexcept {
    if (byte < 0xC0) return 1;
    if (byte < 0xE0) return 2;
    if (byte < 0xF0) return 3;
    if (byte < 0xF8) return 4;
    if (byte < 0xFC) return 5;
    if (byte < 0xFE) return 6;
    return 1;
}

constexpr std::array<std::uint8_t, 256> make_sequence_length_table() noexcept {
    std::array<std::uint8_t, 256> table{};
    for (unsigned byte = 0; byte < 256; ++byte) table[byte] = sequence_length_of(byte);
    return table;
}

// The number of leading one bits of a byte: the length a lead byte announces.
constexpr unsigned leading_ones(unsigned byte) noexcept {
    unsigned ones = 0;
    while (ones < 8 && (byte & (0x80u >> ones)) != 0) ++ones;
    return ones;
}

}  // namespace detail

// The number of bytes of the character that a byte of each value begins.
inline constexpr std::array<std::uint8_t, 256> Utf8SequenceLength =
    detail::make_sequence_length_table();

// The most bytes a single step of the walk can advance.
inline constexpr std::size_t kMaxUtf8SequenceLength = 6;

namespace detail {

constexpr bool sequence_length_table_is_sound() noexcept {
    for (unsigned byte = 0; byte < 256; ++byte) {
        const unsigned entry = Utf8SequenceLength[byte];
        // Every step advances, so every walk ends.
        if (entry < 1 || entry > kMaxUtf8SequenceLength) return false;
        // A lead byte of two to six leading ones announces that many bytes;
        // every other byte is a character of its own.
        const unsigned ones = leading_ones(byte);
        const unsigned expected = (ones >= 2 && ones <= 6) ? ones : 1;
        if (entry != expected) return false;
    }
    return true;
}

}  // namespace detail

static_assert(detail::sequence_length_table_is_sound());
static_assert(Utf8SequenceLength[0x00] == 1 && Utf8SequenceLength[0x7F] == 1);
static_assert(Utf8SequenceLength[0x80] == 1 && Utf8SequenceLength[0xBF] == 1);
static_assert(Utf8SequenceLength[0xC0] == 2 && Utf8SequenceLength[0xDF] == 2);
static_assert(Utf8SequenceLength[0xE0] == 3 && Utf8SequenceLength[0xEF] == 3);
static_assert(Utf8SequenceLength[0xF0] == 4 && Utf8SequenceLength[0xF7] == 4);
static_assert(Utf8SequenceLength[0xF8] == 5 && Utf8SequenceLength[0xFB] == 5);
static_assert(Utf8SequenceLength[0xFC] == 6 && Utf8SequenceLength[0xFD] == 6);
static_assert(Utf8SequenceLength[0xFE] == 1 && Utf8SequenceLength[0xFF] == 1);

// A byte whose two top bits are 10.
constexpr bool is_continuation_byte(unsigned char byte) noexcept {
    return (byte & 0xC0u) == 0x80u;
}

// The byte length of a text, but at most limit: the index of the first zero
// byte below limit, or limit.  Reads bytes 0 up to the smaller of the text's
// length and limit - 1, so never a byte past the terminator.
constexpr std::size_t bounded_length(const unsigned char* text, std::size_t limit) noexcept {
    std::size_t length = 0;
    while (length < limit && text[length] != 0) ++length;
    return length;
}

constexpr std::size_t text_length(const unsigned char* text) noexcept {
    return bounded_length(text, SIZE_MAX);
}

// Counts and positions leave the library as 32-bit signed results; anything
// larger (only possible for texts beyond 2 GiB or for steps past the end of
// a text) is reported as INT32_MAX.
constexpr std::int32_t saturate_to_int32(std::uint64_t value) noexcept {
    return value > static_cast<std::uint64_t>(INT32_MAX) ? INT32_MAX
                                                         : static_cast<std::int32_t>(value);
}

// Where a character walk stopped and how many characters it stepped over.
struct CharacterWalk {
    std::size_t index;
    std::size_t characters;
};

// The character walk: from index from, step over whole characters while the
// index is below end and fewer than max_characters have been taken.  It reads
// only lead bytes below end, never a byte at or beyond end, so a character
// that begins before end and claims bytes past it is counted once and ends
// the walk with an index beyond end.  end must not exceed the text's length.
constexpr CharacterWalk walk_characters(const unsigned char* text, std::size_t from,
                                        std::size_t end,
                                        std::size_t max_characters = SIZE_MAX) noexcept {
    CharacterWalk walk{from, 0};
    while (walk.index < end && walk.characters < max_characters) {
        walk.index += Utf8SequenceLength[text[walk.index]];
        ++walk.characters;
    }
    return walk;
}

}  // namespace velnotra
