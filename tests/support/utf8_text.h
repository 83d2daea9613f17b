// Well-formed UTF-8 for tests and benchmarks: one encoder and one random
// generator.  Header-only, so the benchmark program uses it as it is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>

namespace velnotra_test {

// The UTF-8 bytes of a code point up to U+10FFFF.
inline std::string encode_utf8(std::uint32_t code_point) {
    std::string out;
    if (code_point < 0x80) {
        out += static_cast<char>(code_point);
    } else if (code_point < 0x800) {
        out += static_cast<char>(0xC0 | (code_point >> 6));
        out += static_cast<char>(0x80 | (code_point & 0x3F));
    } else if (code_point < 0x10000) {
        out += static_cast<char>(0xE0 | (code_point >> 12));
        out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code_point & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code_point >> 18));
        out += static_cast<char>(0x80 | ((code_point >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code_point & 0x3F));
    }
    return out;
}

// A random character of the given UTF-8 length (1..4), never U+0000 and
// never a surrogate.
inline std::uint32_t random_code_point(std::mt19937& rng, std::size_t length) {
    static constexpr std::uint32_t first[] = {0, 0x01, 0x80, 0x800, 0x10000};
    static constexpr std::uint32_t last[] = {0, 0x7F, 0x7FF, 0xFFFF, 0x10FFFF};
    std::uniform_int_distribution<std::uint32_t> pick(first[length], last[length]);
    for (;;) {
        const std::uint32_t code_point = pick(rng);
        if (code_point < 0xD800 || code_point > 0xDFFF) return code_point;
    }
}

// Valid UTF-8 of exactly the given byte length, mixing 1- to 4-byte characters.
inline std::string random_utf8(std::mt19937& rng, std::size_t size) {
    std::string text;
    while (text.size() < size) {
        const std::size_t room = size - text.size();
        std::uniform_int_distribution<std::size_t> pick(1, room < 4 ? room : 4);
        text += encode_utf8(random_code_point(rng, pick(rng)));
    }
    return text;
}

}  // namespace velnotra_test
