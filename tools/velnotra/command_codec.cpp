// scramble, unscramble and header: the text scrambling codecs.
#include <CLI/CLI.hpp>
#include <functional>
#include <memory>

#include "codec/codec.h"
#include "codec/length_header.h"
#include "codec/passphrase_codec.h"
#include "codec/profiles.h"
#include "commands.h"
#include "errors.h"
#include "options.h"
#include "passphrase.h"
#include "seed.h"

namespace velnotra::cli {

namespace {

// --- what each profile carries

struct ProfileFacts {
    const velnotra::CodecProfile* constant;  // nullptr for profile 0 (passphrase keys)
    std::size_t header_size;
    std::size_t capacity;  // the longest payload its header counts exactly
    const char* header_name;
};

ProfileFacts profile_facts(int profile) {
    static const ProfileFacts count_header[] = {
        {&velnotra::kProfile1, 1, 127, "count header"},
        {&velnotra::kProfile2, 1, 127, "count header"},
        {&velnotra::kProfile3, 1, 127, "count header"},
    };
    const auto length_capacity = static_cast<std::size_t>(velnotra::kLengthHeaderMaxCount);
    if (profile == 0) return {nullptr, 4, length_capacity, "length header"};
    if (profile == 4) return {&velnotra::kProfile4, 4, length_capacity, "length header"};
    return count_header[profile - 1];
}

std::string profile_name(int profile) {
    return "profile " + std::to_string(profile);
}

// The longest prefix of whole sequences, as the scrambler walks them, that
// fits in limit bytes.
std::size_t whole_sequences_within(const Bytes& text, std::size_t limit) {
    std::size_t end = 0;
    while (end < text.size()) {
        const std::size_t next = end + velnotra::scheme_sequence_length(text[end]);
        if (next > limit) break;
        end = next;
    }
    return end;
}

// Where the text stops being UTF-8 as the scrambler walks it: a stray
// continuation byte, or a sequence that the end of the text cuts short.
std::size_t first_malformed_sequence(const Bytes& text) {
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t length = velnotra::scheme_sequence_length(text[at]);
        if (length == 1 && text[at] >= 0x80 && text[at] <= 0xBF) return at;
        if (at + length > text.size()) return at;
        for (std::size_t j = 1; j < length; ++j) {
            if (text[at + j] < 0x80 || text[at + j] > 0xBF) return at;
        }
        at += length;
    }
    return 0;
}

// --- the library calls; every buffer ends in a zero byte to spare.

Bytes scramble_bytes(int profile, const Bytes& text, const Passphrase* passphrase) {
    const ProfileFacts facts = profile_facts(profile);
    Bytes input = text;
    input.push_back(0);
    Bytes out(facts.header_size + text.size() + 1, 0);
    const std::int32_t result =
        profile == 0 ? velnotra::scramble_with_passphrase(
                           reinterpret_cast<const unsigned char*>(passphrase->c_str()),
                           input.data(), out.data())
                     : velnotra::scramble_text(*facts.constant, input.data(), out.data());
    if (result != 0) refuse("there is nothing to scramble: the text is empty");
    out.pop_back();
    return out;
}

// scrambled must be a whole scrambled text whose payload holds at least the
// sequences its count reaches into (checked by the caller).
Bytes unscramble_bytes(int profile, const Bytes& scrambled, std::size_t count,
                       const Passphrase* passphrase) {
    const ProfileFacts facts = profile_facts(profile);
    Bytes input = scrambled;
    input.push_back(0);
    if (profile == 0) {
        const std::int32_t result = velnotra::unscramble_in_place_with_passphrase(
            reinterpret_cast<const unsigned char*>(passphrase->c_str()), input.data());
        if (result != 0) refuse("profile 0 could not unscramble this text (out of memory?)");
        input.resize(count);
        return input;
    }
    Bytes out(velnotra::unscrambled_size_limit(count) + 1, 0);
    const std::int32_t written =
        velnotra::unscramble_text(*facts.constant, input.data(), out.data());
    if (written < 0) refuse("the header counts no bytes");
    out.resize(static_cast<std::size_t>(written));
    return out;
}

// What the unscrambler will take of a scrambled text: its header's count
// and the payload bytes it consumes for it (whole sequences).
struct ScrambledLayout {
    std::size_t count;
    std::size_t consumed;
    std::size_t trailing;  // bytes after the consumed payload
};

// Refuses a scrambled text from which the library would unscramble less than
// its header announces, or one that is no scrambled text of the profile.
ScrambledLayout check_scrambled(int profile, const Bytes& data) {
    const ProfileFacts facts = profile_facts(profile);
    if (data.size() < facts.header_size) {
        refuse("the input is " + std::to_string(data.size()) + " bytes, shorter than the " +
               std::to_string(facts.header_size) + "-byte header of a " + profile_name(profile) +
               " scrambled text");
    }
    const std::size_t count =
        facts.header_size == 1
            ? (data[0] & 0x7Fu)
            : static_cast<std::size_t>(velnotra::read_length_header(data.data()));
    if (count == 0) {
        refuse(std::string("the header counts no bytes: this is not a ") + profile_name(profile) +
               " scrambled text" +
               (facts.header_size == 1
                    ? " (or its text was a multiple of 128 bytes, which a count header cannot "
                      "carry)"
                    : ""));
    }
    if (count > facts.capacity) {
        refuse("the header announces " + std::to_string(count) +
               " bytes, more than a length header carries: this is not a " + profile_name(profile) +
               " scrambled text");
    }
    const std::size_t available = data.size() - facts.header_size;
    const unsigned char* payload = data.data() + facts.header_size;
    if (available < count) {
        refuse("the scrambled text is shorter than its header announces: the header counts " +
               std::to_string(count) + " payload bytes and " + std::to_string(available) +
               " follow it");
    }
    std::size_t consumed = 0;
    while (consumed < count) consumed += velnotra::scheme_sequence_length(payload[consumed]);
    if (consumed > available) {
        refuse(
            "the scrambled text is shorter than its header announces: it ends inside its "
            "last character");
    }
    // The library reads a scrambled text up to its first zero byte.
    for (std::size_t i = 0; i < consumed; ++i) {
        if (payload[i] == 0) {
            refuse("the scrambled text holds a zero byte at offset " +
                   std::to_string(facts.header_size + i) +
                   ", so the library would read less than its header announces");
        }
    }
    return {count, consumed, available - consumed};
}

// --- scramble

struct ScrambleOptions {
    std::string profile;
    Sources sources;
    ByteOutput output;
    PassphraseSource passphrase;
    bool truncate = false;
    bool lossy = false;
};

std::unique_ptr<Passphrase> passphrase_for(int profile, const PassphraseSource& source,
                                           bool confirm) {
    if (profile != 0) {
        if (passphrase_given(source))
            usage_error("only profile 0 takes a passphrase; " + profile_name(profile) +
                        " has keys of its own");
        return nullptr;
    }
    return std::make_unique<Passphrase>(obtain_passphrase(source, confirm));
}

int parse_profile(const std::string& text) {
    return parse_int32(text, "--profile", 0, 4);
}

// What to do with a text too long for the profile's header.
std::string longer_text_advice(int profile, const ProfileFacts& facts) {
    const std::string truncate =
        "give --truncate to scramble only as many whole characters as "
        "fit in " +
        std::to_string(facts.capacity) + " bytes";
    if (facts.header_size == 1)
        return "use profile 4 or 0 for texts of up to " +
               std::to_string(velnotra::kLengthHeaderMaxCount) + " bytes, or " + truncate;
    return "no profile carries more: split the text into parts of at most " +
           std::to_string(facts.capacity) + " bytes, or " + truncate + (profile == 4 ? "" : "");
}

[[noreturn]] void refuse_long_text(int profile, const ProfileFacts& facts, const std::string& name,
                                   const std::string& size) {
    refuse(name + " is " + size + " bytes and " + profile_name(profile) + "'s " +
           facts.header_name + " carries at most " + std::to_string(facts.capacity) + "; " +
           longer_text_advice(profile, facts));
}

// The text to scramble: a file too long for the profile is refused from its
// size before it is read, and no input is read further than the profile
// could use.
Bytes scramble_input(const ScrambleOptions& options, int profile, const ProfileFacts& facts) {
    if (options.sources.literal()) {
        Bytes text(options.sources.text.begin(), options.sources.text.end());
        refuse_zero_byte(text, "the text");
        if (text.size() > facts.capacity && !options.truncate)
            refuse_long_text(profile, facts, "the text", std::to_string(text.size()));
        return text;
    }
    InputFile input(options.sources.names().front());
    if (input.size() && *input.size() > facts.capacity && !options.truncate)
        refuse_long_text(profile, facts, input.name(), std::to_string(*input.size()));
    Bytes text = read_text(input, FinalLineEnd::kept, facts.capacity);
    if (text.size() > facts.capacity && !options.truncate)
        refuse_long_text(profile, facts, input.name(),
                         "more than " + std::to_string(facts.capacity));
    return text;
}

void truncate_to_profile(Bytes& text, const ProfileFacts& facts) {
    const std::size_t keep = whole_sequences_within(text, facts.capacity);
    std::fprintf(stderr,
                 "velnotra scramble: note: --truncate: scrambled the first %zu bytes (whole "
                 "characters) of a longer text\n",
                 keep);
    text.resize(keep);
}

void run_scramble(const ScrambleOptions& options) {
    const int profile = parse_profile(options.profile);
    const ProfileFacts facts = profile_facts(profile);
    Bytes text = scramble_input(options, profile, facts);
    if (text.empty()) refuse("there is nothing to scramble: the text is empty");
    if (text.size() > facts.capacity) truncate_to_profile(text, facts);
    const std::unique_ptr<Passphrase> passphrase =
        passphrase_for(profile, options.passphrase, true);
    if (facts.header_size == 4) seed_from_clock();
    const Bytes scrambled = scramble_bytes(profile, text, passphrase.get());

    // Not every byte string comes back byte for byte (stray continuation
    // bytes, a sequence cut short by the end): say so now, not when it is too
    // late, by unscrambling the result as the unscramble command would.
    bool restores = false;
    Bytes back;
    try {
        const ScrambledLayout layout = check_scrambled(profile, scrambled);
        back = unscramble_bytes(profile, scrambled, layout.count, passphrase.get());
        restores = back == text && layout.trailing == 0;
    } catch (const Failure&) {
        restores = false;
    }
    if (!restores && !options.lossy) {
        std::size_t at = 0;
        if (back.empty()) {
            at = first_malformed_sequence(text);
        } else {
            while (at < text.size() && at < back.size() && text[at] == back[at]) ++at;
        }
        const std::string byte = at < text.size() ? " (" + hex_byte(text[at]) + ")" : "";
        refuse("the text is not well-formed UTF-8 at byte offset " + std::to_string(at) + byte +
               ": unscrambling would not give it back exactly; give --lossy to scramble it "
               "anyway");
    }
    emit(options.output, scrambled);
}

void add_scramble(CLI::App& app) {
    auto options = std::make_shared<ScrambleOptions>();
    CLI::App* command = app.add_subcommand("scramble", "Scramble a text with profile 0 to 4");
    command->group(kScramblingGroup);
    command->add_option("-p,--profile", options->profile, "Codec profile, 0 to 4 (see below)")
        ->required()
        ->type_name("0-4");
    add_sources(*command, options->sources, "the text", false);
    add_byte_output(*command, options->output);
    add_passphrase_options(*command, options->passphrase);
    command->add_flag("--truncate", options->truncate,
                      "Scramble only as many whole characters as the profile's header carries");
    command->add_flag("--lossy", options->lossy,
                      "Scramble even text that is not well-formed UTF-8 and would not come back");
    command->footer(
        "\nProfiles: 1, 2 and 3 put a one-byte count header in front (texts of up to 127 "
        "bytes);\n4 a four-byte length header (up to 262143 bytes); 0 the same under keys from "
        "a\npassphrase, which comes from --passphrase-file, --passphrase-env or a prompt, never "
        "from\nthe command line.  The output is binary: redirect it, or add --hex.\n\n"
        "Example:\n  velnotra scramble -p 4 notes.txt -o notes.vn\n"
        "  velnotra scramble -p 3 --text 'héllo' --hex\n" +
        std::string(kEveryByte) + kOutputFile);
    command->callback([options] { run_scramble(*options); });
}

// --- unscramble

struct UnscrambleOptions {
    std::string profile;
    Sources sources;
    ByteOutput output;
    PassphraseSource passphrase;
    bool truncate = false;
};

// The bytes of a binary input, at most limit + 1 of them (more show that the
// input is longer): the literal text, a file or standard input as it
// stands, or the bytes its hex digits give.  too_long hears of a file longer
// than limit from its size, before anything is read.
Bytes read_binary(const Sources& sources, std::size_t limit,
                  const std::function<void(const std::string&, std::uint64_t)>& too_long) {
    if (sources.literal() && !sources.from_hex)
        return Bytes(sources.text.begin(), sources.text.end());
    if (sources.from_hex) {
        Sources text_only = sources;
        text_only.from_hex = false;
        return from_hex(read_whole_text(text_only, FinalLineEnd::kept),
                        source_name(sources, sources.names().front()));
    }
    InputFile input(sources.names().front());
    if (input.size() && *input.size() > limit) too_long(input.name(), *input.size());
    hint_if_terminal(input);
    return read_up_to(input, limit + 1);
}

// No scrambled text of a profile is longer than its header, the most its
// header counts and the rest of a last character that began within it.
std::size_t longest_scrambled(const ProfileFacts& facts) {
    return facts.header_size + facts.capacity + velnotra::kLongestSequence - 1;
}

Bytes unscramble_input(const UnscrambleOptions& options, int profile, const ProfileFacts& facts) {
    const std::size_t longest = longest_scrambled(facts);
    const auto too_long = [&](const std::string& name, const std::string& size) {
        refuse(name + " is " + size + " bytes, longer than any " + profile_name(profile) +
               " scrambled text (at most " + std::to_string(longest) +
               "); give --truncate to unscramble only the bytes its header counts");
    };
    Bytes data =
        read_binary(options.sources, longest, [&](const std::string& name, std::uint64_t size) {
            if (!options.truncate) too_long(name, std::to_string(size));
        });
    if (data.size() > longest) {
        if (!options.truncate)
            too_long(source_name(options.sources, options.sources.names().front()),
                     "more than " + std::to_string(longest));
        data.resize(longest);
    }
    return data;
}

void run_unscramble(const UnscrambleOptions& options) {
    const int profile = parse_profile(options.profile);
    const ProfileFacts facts = profile_facts(profile);
    const Bytes data = unscramble_input(options, profile, facts);
    const ScrambledLayout layout = check_scrambled(profile, data);
    if (layout.trailing > 0 && !options.truncate) {
        refuse(std::to_string(layout.trailing) + " bytes follow the " +
               std::to_string(layout.consumed) +
               " payload bytes the header counts and would be lost" +
               (facts.header_size == 1
                    ? " (a count header holds the length modulo 128: was the text longer than "
                      "127 bytes?)"
                    : "") +
               "; give --truncate to unscramble only the counted bytes");
    }
    const std::unique_ptr<Passphrase> passphrase =
        passphrase_for(profile, options.passphrase, false);
    const Bytes scrambled(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(
                                                           facts.header_size + layout.consumed));
    emit(options.output, unscramble_bytes(profile, scrambled, layout.count, passphrase.get()),
         Content::text);
}

void add_unscramble(CLI::App& app) {
    auto options = std::make_shared<UnscrambleOptions>();
    CLI::App* command =
        app.add_subcommand("unscramble", "Unscramble a scrambled text of profile 0 to 4");
    command->group(kScramblingGroup);
    command->add_option("-p,--profile", options->profile, "Codec profile, 0 to 4")
        ->required()
        ->type_name("0-4");
    add_sources(*command, options->sources, "the scrambled text", false, true);
    add_byte_output(*command, options->output);
    add_passphrase_options(*command, options->passphrase);
    command->add_flag("--truncate", options->truncate,
                      "Ignore bytes after the payload the header counts instead of refusing");
    command->footer(
        "\nNothing in a scrambled text names its profile: give the one it was scrambled with.\n"
        "A wrong profile or passphrase is not detected and yields other bytes.\n\n"
        "Example:\n  velnotra unscramble -p 4 notes.vn -o notes.txt\n"
        "  velnotra scramble -p 3 --text 'héllo' | velnotra unscramble -p 3\n"
        "  velnotra unscramble -p 3 --from-hex -t '86 38 c9 53 0d 0d b5'     # héllo\n" +
        std::string(kEveryByte) + kOutputFile);
    command->callback([options] { run_unscramble(*options); });
}

bool well_formed_header_byte(unsigned char byte) {
    return byte >= 0x80 && byte <= 0xBF;
}

struct HeaderWrite {
    std::string count;
    std::string key;
    ByteOutput output;
};

void run_header_write(const HeaderWrite& options) {
    const std::int32_t count =
        parse_int32(options.count, "COUNT", 0, velnotra::kLengthHeaderMaxCount);
    Bytes header(velnotra::kLengthHeaderSize);
    if (options.key.empty()) {
        seed_from_clock();
        velnotra::write_length_header(count, header.data());
    } else {
        const auto key = static_cast<std::uint8_t>(parse_int32(options.key, "--key", 3, 63));
        velnotra::write_length_header(count, key, header.data());
    }
    emit(options.output, header);
}

struct HeaderRead {
    Sources sources;
};

void run_header_read(const HeaderRead& options) {
    // Only the first four bytes matter, and only they are read.
    const Bytes data = read_binary(options.sources, velnotra::kLengthHeaderSize - 1,
                                   [](const std::string&, std::uint64_t) {});
    if (data.size() < velnotra::kLengthHeaderSize) {
        refuse("a length header is 4 bytes and the input holds only " +
               std::to_string(data.size()));
    }
    for (std::size_t i = 0; i < velnotra::kLengthHeaderSize; ++i) {
        const unsigned char byte = data[i];
        if (!well_formed_header_byte(byte)) {
            std::fprintf(stderr,
                         "velnotra header read: note: byte %zu is %s, outside 0x80..0xBF: the "
                         "library did not write this header\n",
                         i, hex_byte(byte).c_str());
        }
    }
    emit_line(std::to_string(velnotra::read_length_header(data.data())));
}

void add_header_commands(CLI::App& app) {
    CLI::App* header = app.add_subcommand("header", "Write or read a four-byte length header");
    header->group(kScramblingGroup);
    header->require_subcommand(1);
    header->footer(
        "\nA length header carries a count of 0 to 262143 under a key of its own, every byte in "
        "0x80..0xBF;\nprofiles 0 and 4 put one in front of their payload.\n\nExample:\n"
        "  velnotra header write 300 --hex | velnotra header read --from-hex     # prints 300\n");

    auto write = std::make_shared<HeaderWrite>();
    CLI::App* writer =
        header->add_subcommand("write", "Write the length header for COUNT (4 binary bytes)");
    writer->group("Commands");
    writer->add_option("count", write->count, "The count to carry, 0 to 262143")
        ->required()
        ->type_name("COUNT");
    writer
        ->add_option("--key", write->key,
                     "Use this key (3 to 63) instead of one drawn from the clock-seeded generator")
        ->type_name("KEY");
    add_byte_output(*writer, write->output);
    writer->footer("\nExample:\n  velnotra header write 300 --key 44 --hex     # ba 92 96 ac\n" +
                   std::string(kOutputFile));
    writer->callback([write] { run_header_write(*write); });

    auto read = std::make_shared<HeaderRead>();
    CLI::App* reader = header->add_subcommand("read", "Print the count a length header carries");
    reader->group("Commands");
    add_sources(*reader, read->sources, "the header", false, true);
    reader->footer(
        "\nThe input's first four bytes are read, so the header of a profile-0 or profile-4 "
        "file reads as\nits payload's length.\n\nExample:\n"
        "  velnotra header read notes.vn\n"
        "  echo 'ba 92 96 ac' | velnotra header read --from-hex     # prints 300\n" +
        std::string(kEveryByte));
    reader->callback([read] { run_header_read(*read); });
}

}  // namespace

void add_codec_commands(CLI::App& app) {
    add_scramble(app);
    add_unscramble(app);
    add_header_commands(app);
}

}  // namespace velnotra::cli
