// The kinds of input and output the subcommands share, their options and
// the checks that keep a command from losing data without a word.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "io.h"

namespace CLI {
class App;
class Option;
}  // namespace CLI

namespace velnotra::cli {

// Where a command's input comes from: positional FILE arguments ("-", or
// none at all, for standard input) or a literal --text TEXT.
struct Sources {
    std::vector<std::string> files;
    std::string text;
    CLI::Option* text_option = nullptr;
    bool from_hex = false;

    bool literal() const;
    // The files to read in turn: "-" when none was given.
    std::vector<std::string> names() const;
};
// several: FILE... (a result for each), else [FILE]; hex adds --from-hex,
// for input that --hex wrote.
void add_sources(CLI::App& command, Sources& sources, const std::string& what, bool several,
                 bool hex = false);

// What a final line end (LF or CR LF) of input from a file or a pipe is:
// part of the bytes for the checksums and the codecs, the end of the last
// line for the text utilities.  A --text TEXT is always taken as given.
enum class FinalLineEnd { kept, dropped };

// Takes an input's bytes a chunk at a time, so that no input needs to fit
// in memory, and gives the result for it.
class Digest {
  public:
    virtual ~Digest() = default;
    virtual void update(const unsigned char* data, std::size_t size) = 0;
    virtual std::string result() const = 0;
};
using DigestFactory = std::function<std::unique_ptr<Digest>()>;

// Prints a digest of the literal text or of each file: its value alone for
// one input, "VALUE  NAME" a line for several.  A file that cannot be read,
// or holds a zero byte, is reported on standard error and the others still
// run; the exit status is then that of the failure.
void print_digests(const std::string& where, const Sources& sources, FinalLineEnd rule,
                   const DigestFactory& make);

// Gives a command FILE... and -t TEXT, and makes it print the digest of
// each input in turn (print_digests); make gives a fresh digest for each.
void add_digest_sources(CLI::App& command, FinalLineEnd rule, DigestFactory make);

// The longest text the text utilities take: their results are 32-bit.
inline constexpr std::size_t kLongestText = 0x7FFFFFFE;

// Up to limit bytes of an input's text, the final line end dropped by rule,
// a zero byte among them refused; limit + 1 bytes when the input holds more.
Bytes read_text(InputFile& input, FinalLineEnd rule, std::size_t limit);

// The single text a command works on; a text longer than limit is refused,
// from its size where it has one, before it is read.
Bytes read_whole_text(const Sources& sources, FinalLineEnd rule, std::size_t limit = kLongestText);

// Says that a terminal is read until its end, which would look like a hang.
void hint_if_terminal(const InputFile& input);

// Binary results: to --output FILE or standard output, raw or as --hex.
struct ByteOutput {
    std::string path;
    bool hex = false;
    bool force = false;
};
void add_byte_output(CLI::App& command, ByteOutput& output);
// Binary content is refused for a terminal, which would garble it (and
// could send it control sequences).  Text, what an unscrambler gives back,
// goes there when it is printable UTF-8; a wrong profile or passphrase gives
// bytes that are not, and they are refused like binary content.
enum class Content { binary, text };
void emit(const ByteOutput& output, const Bytes& data, Content content = Content::binary);

// A text result on standard output, followed by a line end unless
// no_newline; the bytes themselves are written as they are.
void emit_text(const Bytes& text, bool no_newline);
void emit_line(const std::string& line);

// Hex dump, 16 bytes a line; and the reverse, which ignores white space.
std::string to_hex(const Bytes& data);
Bytes from_hex(const Bytes& text, const std::string& origin);

// A 32-bit signed number in decimal, or hex with 0x; anything else, or a
// value outside what the library takes, is a usage error naming the argument.
std::int32_t parse_int32(const std::string& text, const std::string& name);
std::int32_t parse_int32(const std::string& text, const std::string& name, std::int64_t low,
                         std::int64_t high);

// Refuses a text holding a zero byte: the library's texts end at the first.
// offset is where the bytes stand in the whole input.
void refuse_zero_byte(const unsigned char* data, std::size_t size, const std::string& what,
                      std::uint64_t offset = 0);
void refuse_zero_byte(const Bytes& text, const std::string& what);

// "the text" for a literal, else the input's name, for messages.
std::string source_name(const Sources& sources, const std::string& file);

}  // namespace velnotra::cli
