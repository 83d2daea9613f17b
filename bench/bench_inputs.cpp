#include "bench_inputs.h"

#include <map>
#include <memory>
#include <random>
#include <string>

#include "utf8_text.h"

namespace velnotra_bench {

namespace {

void append_code_point(std::vector<char>& out, std::uint32_t code_point) {
    const std::string bytes = velnotra_test::encode_utf8(code_point);
    out.insert(out.end(), bytes.begin(), bytes.end());
}

// Words of 1 to 9 characters between spaces, exactly size bytes: a
// character that would not fit is replaced by ASCII letters.
std::vector<char> make_words(std::mt19937& random, std::size_t size, bool ascii_only) {
    std::uniform_int_distribution<int> word_length(1, 9);
    std::uniform_int_distribution<int> width(ascii_only ? 1 : 1, ascii_only ? 1 : 3);
    std::uniform_int_distribution<std::uint32_t> letter('a', 'z');
    std::uniform_int_distribution<std::uint32_t> two_byte(0x400, 0x4FF);      // Cyrillic
    std::uniform_int_distribution<std::uint32_t> three_byte(0x4E00, 0x9FFF);  // CJK
    std::vector<char> text;
    text.reserve(size + 1);
    int left_in_word = word_length(random);
    while (text.size() < size) {
        if (left_in_word-- == 0) {
            text.push_back(' ');
            left_in_word = word_length(random);
            continue;
        }
        const int bytes = width(random);
        if (text.size() + static_cast<std::size_t>(bytes) > size) {
            text.push_back(static_cast<char>(letter(random)));
        } else if (bytes == 1) {
            text.push_back(static_cast<char>(letter(random)));
        } else {
            append_code_point(text, bytes == 2 ? two_byte(random) : three_byte(random));
        }
    }
    return text;
}

void spoil(std::mt19937& random, std::vector<char>& text) {
    std::uniform_int_distribution<std::size_t> gap(1, 63);
    std::uniform_int_distribution<int> what(0, 2);
    std::uniform_int_distribution<int> continuation(0x80, 0xBF);
    std::uniform_int_distribution<int> lead(0xC2, 0xF4);
    std::uniform_int_distribution<int> high(0xF8, 0xFF);
    for (std::size_t at = gap(random); at < text.size(); at += gap(random)) {
        const int value = what(random) == 0   ? continuation(random)
                          : what(random) == 1 ? lead(random)
                                              : high(random);
        text[at] = static_cast<char>(value);
    }
}

std::vector<char> make_random_bytes(std::mt19937& random, std::size_t size) {
    std::uniform_int_distribution<int> byte(1, 255);
    std::vector<char> text(size);
    for (char& c : text) c = static_cast<char>(byte(random));
    return text;
}

}  // namespace

const char* kind_name(TextKind kind) {
    switch (kind) {
        case TextKind::ascii:
            return "ascii";
        case TextKind::mixed:
            return "mixed";
        case TextKind::malformed:
            return "malformed";
        case TextKind::random:
            return "random";
    }
    return "?";
}

TextSet::TextSet(TextKind kind, std::size_t size) : size_(size) {
    for (std::size_t i = 0; i < kRotation; ++i) {
        std::mt19937 random(static_cast<std::uint32_t>(size * 31 + i * 7 + static_cast<int>(kind)));
        std::vector<char> text = kind == TextKind::random
                                     ? make_random_bytes(random, size)
                                     : make_words(random, size, kind == TextKind::ascii);
        if (kind == TextKind::malformed) spoil(random, text);
        text.push_back('\0');
        texts_.push_back(std::move(text));
        outs_.emplace_back(size + 64, '\0');
    }
}

TextSet& text_set(TextKind kind, std::size_t size) {
    static std::map<std::pair<TextKind, std::size_t>, std::unique_ptr<TextSet>> sets;
    std::unique_ptr<TextSet>& set = sets[{kind, size}];
    if (!set) set = std::make_unique<TextSet>(kind, size);
    return *set;
}

}  // namespace velnotra_bench
