// count, byte-to-char, char-to-byte, substr, trim, occurrences and high-bit:
// the UTF-8 text utilities.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

#include "commands.h"
#include "errors.h"
#include "options.h"
#include "text/high_bit.h"
#include "text/positions.h"
#include "text/substring.h"
#include "text/trim.h"
#include "text/utf8.h"

namespace velnotra::cli {

namespace {

// The library reads texts up to their terminator.
Bytes terminated(Bytes text) {
    text.push_back(0);
    return text;
}

CLI::App* add_text_command(CLI::App& app, const std::string& name, const std::string& summary,
                           const std::string& footer) {
    CLI::App* command = app.add_subcommand(name, summary);
    command->group(kTextGroup);
    command->footer(footer);
    return command;
}

// The character walk over an input in chunks: a character whose lead byte
// ends one chunk claims bytes of the next, which are skipped there.
class CharacterCount final : public Digest {
  public:
    void update(const unsigned char* data, std::size_t size) override {
        std::size_t at = skip_;
        for (; at < size; at += velnotra::Utf8SequenceLength[data[at]]) ++count_;
        skip_ = at - size;
    }
    std::string result() const override { return std::to_string(count_); }

  private:
    std::uint64_t count_ = 0;
    std::size_t skip_ = 0;
};

void add_count(CLI::App& app) {
    CLI::App* command = add_text_command(
        app, "count", "Count the characters of a text",
        std::string("\nCharacters are counted by their lead bytes, five- and six-byte forms "
                    "included.\n\nExample:\n  velnotra count -t 'héllo'     # 5\n"
                    "  velnotra count notes.txt README.md\n") +
            kLineText);
    add_digest_sources(*command, FinalLineEnd::dropped,
                       [] { return std::make_unique<CharacterCount>(); });
}

struct PositionOptions {
    std::string position;
    Sources sources;
};

// The single text of a text utility, terminated as the library reads it.
Bytes read_terminated(const Sources& sources) {
    return terminated(read_whole_text(sources, FinalLineEnd::dropped));
}

void add_byte_to_char(CLI::App& app) {
    auto options = std::make_shared<PositionOptions>();
    CLI::App* command = add_text_command(
        app, "byte-to-char", "Character position of the byte at a byte position (1-based)",
        "\nPositions of 1 or less give 1; a position past the end gives the character count "
        "+ 1.\n\nExample:\n  velnotra byte-to-char 3 -t 'héllo'     # 2: byte 3 belongs to é\n" +
            std::string(kLineText));
    command->add_option("position", options->position, "1-based byte position")
        ->required()
        ->type_name("POSITION");
    add_sources(*command, options->sources, "the text", false);
    command->callback([options] {
        const std::int32_t position = parse_int32(options->position, "POSITION");
        const Bytes text = read_terminated(options->sources);
        emit_line(std::to_string(velnotra::character_position_of_byte(text.data(), position)));
    });
}

void add_char_to_byte(CLI::App& app) {
    auto options = std::make_shared<PositionOptions>();
    CLI::App* command = add_text_command(
        app, "char-to-byte", "Byte position where a character begins (1-based)",
        "\nPositions of 1 or less give 1; one past the last character gives the length + 1.\n\n"
        "Example:\n  velnotra char-to-byte 3 -t 'héllo'     # 4: the third character starts at "
        "byte 4\n" +
            std::string(kLineText));
    command->add_option("position", options->position, "1-based character position")
        ->required()
        ->type_name("POSITION");
    add_sources(*command, options->sources, "the text", false);
    command->callback([options] {
        const std::int32_t position = parse_int32(options->position, "POSITION");
        const Bytes text = read_terminated(options->sources);
        emit_line(std::to_string(velnotra::byte_position_of_character(text.data(), position)));
    });
}

struct SubstringOptions {
    std::string start;
    std::string count;
    Sources sources;
    bool no_newline = false;
};

void add_substr(CLI::App& app) {
    auto options = std::make_shared<SubstringOptions>();
    CLI::App* command = add_text_command(
        app, "substr", "Copy COUNT whole characters from character position START",
        "\nA START of 1 or less starts at the first character, a COUNT of 0 or less copies one "
        "character,\nand a COUNT past the end copies up to the end.  A START past the last "
        "character prints\nan empty line.\n\nExample:\n  velnotra substr 2 3 -t 'héllo'     # éll\n"
        "  velnotra substr 1 80 notes.txt\n" +
            std::string(kLineText));
    command->add_option("start", options->start, "1-based character position of the first")
        ->required()
        ->type_name("START");
    command->add_option("count", options->count, "Number of characters to copy")
        ->required()
        ->type_name("COUNT");
    add_sources(*command, options->sources, "the text", false);
    command->add_flag("-n,--no-newline", options->no_newline,
                      "Do not end the output with a line end");
    command->callback([options] {
        const std::int32_t start = parse_int32(options->start, "START");
        const std::int32_t count = parse_int32(options->count, "COUNT");
        const Bytes text = read_terminated(options->sources);
        // A zero-filled buffer of the text's size: the copy never outgrows
        // the text and its end stays a terminator.
        Bytes out(text.size(), 0);
        velnotra::copy_characters(text.data(), start, count, out.data());
        std::size_t length = 0;
        while (out[length] != 0) ++length;
        out.resize(length);
        emit_text(out, options->no_newline);
    });
}

struct TrimOptions {
    Sources sources;
    bool no_newline = false;
};

void add_trim(CLI::App& app) {
    auto options = std::make_shared<TrimOptions>();
    CLI::App* command = add_text_command(
        app, "trim", "Remove leading and trailing blanks (spaces and tabs only)",
        "\nLine ends and other white space are kept.  A text of blanks only, or an empty one, is "
        "refused:\nthe library has no result for it.\n\nExample:\n"
        "  velnotra trim -t '  two words  '     # two words\n"
        "  echo '  x  ' | velnotra trim     # x\n" +
            std::string(kLineText));
    add_sources(*command, options->sources, "the text", false);
    command->add_flag("-n,--no-newline", options->no_newline,
                      "Do not end the output with a line end");
    command->callback([options] {
        const Bytes text = read_terminated(options->sources);
        Bytes out(text.size(), 0);
        if (!velnotra::trim_blanks(text.data(), out.data()))
            refuse("the text is empty or holds only blanks (spaces and tabs): nothing is left");
        std::size_t length = 0;
        while (out[length] != 0) ++length;
        out.resize(length);
        emit_text(out, options->no_newline);
    });
}

// Non-overlapping matches from the left over an input in chunks.  The bytes
// after the last match that could still begin one are carried into the
// next chunk; a match is never counted twice, since the carry starts past it.
class OccurrenceCount final : public Digest {
  public:
    explicit OccurrenceCount(const std::string& pattern)
        : pattern_(pattern.begin(), pattern.end()) {}
    void update(const unsigned char* data, std::size_t size) override {
        window_.insert(window_.end(), data, data + size);
        const std::boyer_moore_horspool_searcher search(pattern_.begin(), pattern_.end());
        auto from = window_.begin();
        for (;;) {
            const auto match = std::search(from, window_.end(), search);
            if (match == window_.end()) break;
            ++count_;
            from = match + static_cast<std::ptrdiff_t>(pattern_.size());
        }
        const std::size_t reach = pattern_.size() - 1;
        const std::size_t done = static_cast<std::size_t>(from - window_.begin());
        const std::size_t keep_from =
            std::max(done, window_.size() > reach ? window_.size() - reach : 0);
        window_.erase(window_.begin(), window_.begin() + static_cast<std::ptrdiff_t>(keep_from));
    }
    std::string result() const override { return std::to_string(count_); }

  private:
    Bytes pattern_;
    Bytes window_;
    std::uint64_t count_ = 0;
};

void add_occurrences(CLI::App& app) {
    auto pattern = std::make_shared<std::string>();
    CLI::App* command = add_text_command(
        app, "occurrences", "Count the non-overlapping occurrences of PATTERN in a text",
        "\nMatches are counted from the left and never overlap; bytes are compared as they "
        "stand.\n\nExample:\n  velnotra occurrences aa -t aaaaa     # 2\n"
        "  velnotra occurrences velnotra README.md\n" +
            std::string(kLineText));
    command->add_option("pattern", *pattern, "The byte string to look for")
        ->required()
        ->type_name("PATTERN")
        ->check([](const std::string& given) {
            return given.empty() ? std::string("PATTERN is empty; give at least one byte")
                                 : std::string();
        });
    add_digest_sources(*command, FinalLineEnd::dropped,
                       [pattern] { return std::make_unique<OccurrenceCount>(*pattern); });
}

struct HighBitOptions {
    std::string value;
};

void add_high_bit(CLI::App& app) {
    CLI::App* command = add_text_command(app, "high-bit", "Set or clear bit 7 of a byte",
                                         "\nExample:\n  velnotra high-bit set 0x41     # 0xc1\n");
    command->require_subcommand(1);
    for (const bool set : {true, false}) {
        auto options = std::make_shared<HighBitOptions>();
        CLI::App* action = command->add_subcommand(
            set ? "set" : "clear", set ? "Print BYTE OR 0x80" : "Print BYTE AND 0x7F");
        action->group("Commands");
        action->add_option("byte", options->value, "A byte, 0 to 255 (decimal or 0x hex)")
            ->required()
            ->type_name("BYTE");
        action->footer(set ? "\nExample:\n  velnotra high-bit set 0x41     # 0xc1\n"
                           : "\nExample:\n  velnotra high-bit clear 0xc1     # 0x41\n");
        action->callback([options, set] {
            const std::int32_t value = parse_int32(options->value, "BYTE", 0, 255);
            const unsigned result =
                set ? velnotra::set_high_bit(value) : velnotra::clear_high_bit(value);
            char text[8];
            std::snprintf(text, sizeof text, "0x%02x", result);
            emit_line(text);
        });
    }
}

}  // namespace

void add_text_commands(CLI::App& app) {
    add_count(app);
    add_byte_to_char(app);
    add_char_to_byte(app);
    add_substr(app);
    add_trim(app);
    add_occurrences(app);
    add_high_bit(app);
}

}  // namespace velnotra::cli
