#include "options.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "errors.h"

namespace velnotra::cli {

bool Sources::literal() const {
    return text_option != nullptr && text_option->count() > 0;
}

std::vector<std::string> Sources::names() const {
    return files.empty() ? std::vector<std::string>{"-"} : files;
}

void add_sources(CLI::App& command, Sources& sources, const std::string& what, bool several,
                 bool hex) {
    CLI::Option* file =
        command
            .add_option("file", sources.files,
                        several ? "Read " + what +
                                      " from each FILE in turn (- or none: standard "
                                      "input)"
                                : "Read " + what + " from FILE (- or none: standard input)")
            ->type_name("FILE");
    if (!several) file->expected(1);
    sources.text_option =
        command.add_option("-t,--text", sources.text, "Take TEXT itself as " + what)
            ->excludes(file);
    file->excludes(sources.text_option);
    if (hex)
        command.add_flag("--from-hex", sources.from_hex,
                         "The input is hex digits (as --hex writes them), white space ignored");
}

std::string source_name(const Sources& sources, const std::string& file) {
    if (sources.literal()) return "the text";
    return file == "-" ? "standard input" : "'" + file + "'";
}

void hint_if_terminal(const InputFile& input) {
    if (input.is_standard_input() && stdin_is_terminal())
        std::fputs(
            "velnotra: reading standard input from the terminal; end it with Ctrl-D "
            "(Ctrl-Z on Windows)\n",
            stderr);
}

namespace {

constexpr std::size_t kChunk = 65536;

bool is_line_end_kept(FinalLineEnd rule) {
    return rule == FinalLineEnd::kept;
}

// The bytes of a final LF or CR LF at the end of data.
std::size_t final_line_end(const unsigned char* data, std::size_t size) {
    if (size == 0 || data[size - 1] != '\n') return 0;
    return size >= 2 && data[size - 2] == '\r' ? 2 : 1;
}

// Feeds a whole input to a digest.  The last two bytes are held back until
// the end shows whether they are a final line end.
void feed(InputFile& input, FinalLineEnd rule, Digest& digest) {
    hint_if_terminal(input);
    const std::size_t held_back = is_line_end_kept(rule) ? 0 : 2;
    std::vector<unsigned char> buffer(kChunk + held_back);
    std::size_t held = 0;
    std::uint64_t offset = 0;
    const auto pass_on = [&](std::size_t size) {
        refuse_zero_byte(buffer.data(), size, input.name(), offset);
        digest.update(buffer.data(), size);
        offset += size;
    };
    for (;;) {
        const std::size_t got = input.read(buffer.data() + held, kChunk);
        if (got == 0) break;
        const std::size_t size = held + got;
        held = std::min(size, held_back);
        pass_on(size - held);
        std::memmove(buffer.data(), buffer.data() + size - held, held);
    }
    if (!is_line_end_kept(rule)) held -= final_line_end(buffer.data(), held);
    pass_on(held);
}

std::string digest_of(const Sources& sources, const std::string& file, FinalLineEnd rule,
                      const DigestFactory& make) {
    const std::unique_ptr<Digest> digest = make();
    if (sources.literal()) {
        const auto* text = reinterpret_cast<const unsigned char*>(sources.text.data());
        refuse_zero_byte(text, sources.text.size(), "the text");
        digest->update(text, sources.text.size());
    } else {
        InputFile input(file);
        feed(input, rule, *digest);
    }
    return digest->result();
}

[[noreturn]] void refuse_too_long(const std::string& name, const std::string& size,
                                  std::size_t limit) {
    refuse(name + " is " + size + " bytes, more than the " + std::to_string(limit) +
           " bytes a text may have here");
}

}  // namespace

void print_digests(const std::string& where, const Sources& sources, FinalLineEnd rule,
                   const DigestFactory& make) {
    const std::vector<std::string> names = sources.names();
    const bool several = names.size() > 1;
    int failed = 0;
    for (const std::string& file : names) {
        try {
            const std::string value = digest_of(sources, file, rule, make);
            emit_line(several ? value + "  " + file : value);
        } catch (const Failure& failure) {
            if (!several) throw;
            std::fflush(stdout);
            std::fprintf(stderr, "%s: %s\n", where.c_str(), failure.what());
            if (failed == 0) failed = failure.exit_code();
        }
    }
    if (failed != 0) throw Failure(static_cast<Exit>(failed), "");
}

void add_digest_sources(CLI::App& command, FinalLineEnd rule, DigestFactory make) {
    auto sources = std::make_shared<Sources>();
    add_sources(command, *sources, "the text", true);
    command.callback(
        [sources, rule, make = std::move(make), where = "velnotra " + command.get_name()] {
            print_digests(where, *sources, rule, make);
        });
}

Bytes read_text(InputFile& input, FinalLineEnd rule, std::size_t limit) {
    hint_if_terminal(input);
    const std::size_t line_end = is_line_end_kept(rule) ? 0 : 2;
    Bytes data = read_up_to(input, limit + 1 + line_end);
    const bool ended = data.size() <= limit + line_end;
    if (ended) data.resize(data.size() - (line_end ? final_line_end(data.data(), data.size()) : 0));
    if (data.size() > limit) data.resize(limit + 1);
    refuse_zero_byte(data.data(), std::min(data.size(), limit), input.name());
    return data;
}

Bytes read_whole_text(const Sources& sources, FinalLineEnd rule, std::size_t limit) {
    if (sources.literal()) {
        Bytes text(sources.text.begin(), sources.text.end());
        refuse_zero_byte(text, "the text");
        if (text.size() > limit) refuse_too_long("the text", std::to_string(text.size()), limit);
        return text;
    }
    InputFile input(sources.names().front());
    const std::uint64_t slack = is_line_end_kept(rule) ? 0 : 2;
    if (input.size() && *input.size() > limit + slack)
        refuse_too_long(input.name(), std::to_string(*input.size()), limit);
    Bytes text = read_text(input, rule, limit);
    if (text.size() > limit)
        refuse_too_long(input.name(), "more than " + std::to_string(limit), limit);
    if (sources.from_hex) return from_hex(text, input.name());
    return text;
}

void add_byte_output(CLI::App& command, ByteOutput& output) {
    command
        .add_option("-o,--output", output.path,
                    "Write the result to FILE (only once all of it is ready; see below); "
                    "default: standard output")
        ->type_name("FILE");
    command.add_flag("--force", output.force,
                     "Replace an output FILE even where you could not write it yourself");
    command.add_flag("--hex", output.hex, "Write the result as hex digits, 16 bytes a line");
}

namespace {

// Well-formed UTF-8 (up to four bytes a character) without control
// characters other than tab and line ends.
bool printable_utf8(const Bytes& data) {
    std::size_t at = 0;
    while (at < data.size()) {
        const unsigned char lead = data[at];
        if (lead < 0x80) {
            const bool control = lead < 0x20 || lead == 0x7F;
            if (control && lead != '\t' && lead != '\n' && lead != '\r') return false;
            ++at;
            continue;
        }
        const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
        if (length == 0 || lead > 0xF4 || at + length > data.size()) return false;
        for (std::size_t j = 1; j < length; ++j) {
            if ((data[at + j] & 0xC0u) != 0x80u) return false;
        }
        // C1 controls, U+0080 to U+009F.
        if (lead == 0xC2 && data[at + 1] < 0xA0) return false;
        at += length;
    }
    return true;
}

}  // namespace

void emit(const ByteOutput& output, const Bytes& data, Content content) {
    Bytes bytes = data;
    if (output.hex) {
        const std::string text = to_hex(data);
        bytes.assign(text.begin(), text.end());
    }
    if (!output.path.empty() && output.path != "-") {
        write_file_whole(output.path, bytes, output.force);
        return;
    }
    if (!output.hex && stdout_is_terminal()) {
        if (content == Content::binary) {
            usage_error(
                "the result is binary and standard output is a terminal; redirect it "
                "(> FILE or -o FILE), or add --hex to see it as hex digits");
        }
        if (!printable_utf8(data)) {
            usage_error(
                "the result is not printable UTF-8 (a wrong profile or passphrase?) and "
                "standard output is a terminal; redirect it (> FILE or -o FILE), or add --hex");
        }
    }
    write_stdout(bytes);
}

void emit_text(const Bytes& text, bool no_newline) {
    Bytes line = text;
    if (!no_newline) line.push_back('\n');
    write_stdout(line);
}

void emit_line(const std::string& line) {
    write_stdout(line + "\n");
}

std::string to_hex(const Bytes& data) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(data.size() * 3 + 1);
    for (std::size_t i = 0; i < data.size(); ++i) {
        text += digits[data[i] >> 4];
        text += digits[data[i] & 0xFu];
        text += (i % 16 == 15 || i + 1 == data.size()) ? '\n' : ' ';
    }
    return text;
}

Bytes from_hex(const Bytes& text, const std::string& origin) {
    Bytes data;
    int pending = -1;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = text[i];
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') continue;
        int value = -1;
        if (c >= '0' && c <= '9') value = c - '0';
        if (c >= 'a' && c <= 'f') value = c - 'a' + 10;
        if (c >= 'A' && c <= 'F') value = c - 'A' + 10;
        if (value < 0) {
            refuse(origin + " is not hex: " + hex_byte(c) + " at offset " + std::to_string(i) +
                   " is not a hex digit");
        }
        if (pending < 0) {
            pending = value;
        } else {
            data.push_back(static_cast<unsigned char>(pending * 16 + value));
            pending = -1;
        }
    }
    if (pending >= 0) refuse(origin + " is not hex: it ends in half a byte (an odd digit count)");
    return data;
}

std::int32_t parse_int32(const std::string& text, const std::string& name) {
    return parse_int32(text, name, INT32_MIN, INT32_MAX);
}

std::int32_t parse_int32(const std::string& text, const std::string& name, std::int64_t low,
                         std::int64_t high) {
    const std::size_t digits_at = (!text.empty() && (text[0] == '-' || text[0] == '+')) ? 1 : 0;
    const bool is_hex = text.size() > digits_at + 2 && text[digits_at] == '0' &&
                        (text[digits_at + 1] == 'x' || text[digits_at + 1] == 'X');
    const std::size_t first = digits_at + (is_hex ? 2 : 0);
    bool well_formed = text.size() > first;
    for (std::size_t i = first; i < text.size() && well_formed; ++i) {
        const char c = text[i];
        const bool digit = (c >= '0' && c <= '9') ||
                           (is_hex && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')));
        well_formed = digit;
    }
    if (!well_formed) usage_error(name + " must be a whole number, not '" + text + "'");
    errno = 0;
    const long long value = std::strtoll(text.c_str(), nullptr, is_hex ? 16 : 10);
    if (errno == ERANGE || value < low || value > high) {
        usage_error(name + " must lie in " + std::to_string(low) + ".." + std::to_string(high) +
                    ", not " + text);
    }
    return static_cast<std::int32_t>(value);
}

void refuse_zero_byte(const unsigned char* data, std::size_t size, const std::string& what,
                      std::uint64_t offset) {
    // An empty vector's data() may be null, which memchr must not get.
    const void* zero = size == 0 ? nullptr : std::memchr(data, 0, size);
    if (zero == nullptr) return;
    const auto at =
        offset + static_cast<std::uint64_t>(static_cast<const unsigned char*>(zero) - data);
    refuse(what + " holds a zero byte at offset " + std::to_string(at) +
           "; the library's texts end at their first zero byte, so the rest would be lost");
}

void refuse_zero_byte(const Bytes& text, const std::string& what) {
    refuse_zero_byte(text.data(), text.size(), what);
}

}  // namespace velnotra::cli
