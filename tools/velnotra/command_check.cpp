// crc16, crc32, nibble, chain7 and transform: checksums and number transforms.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <memory>

#include "check/chain_transform.h"
#include "check/check_nibble.h"
#include "check/crc.h"
#include "check/crc_kernels.h"
#include "check/integer_transforms.h"
#include "commands.h"
#include "options.h"

namespace velnotra::cli {

namespace {

std::string format_unsigned(std::uint32_t value, int hex_digits, bool decimal) {
    if (decimal) return std::to_string(value);
    char text[16];
    std::snprintf(text, sizeof text, "0x%0*x", hex_digits, static_cast<unsigned>(value));
    return text;
}

CLI::App* add_check_command(CLI::App& app, const std::string& name, const std::string& summary,
                            const std::string& footer) {
    CLI::App* command = app.add_subcommand(name, summary);
    command->group(kCheckGroup);
    command->footer(footer);
    return command;
}

// A CRC chained over the chunks of an input: the register after one chunk
// is the starting value for the next, which gives the CRC of the whole.
template <typename Register>
class ChainedCrc final : public Digest {
  public:
    using Update = Register (*)(velnotra::CrcKernel, Register, const unsigned char*,
                                std::size_t) noexcept;
    ChainedCrc(Update chain, Register initial, int hex_digits, bool decimal)
        : update_(chain), register_(initial), hex_digits_(hex_digits), decimal_(decimal) {}
    void update(const unsigned char* data, std::size_t size) override {
        register_ = update_(kernel_, register_, data, size);
    }
    std::string result() const override {
        return format_unsigned(register_, hex_digits_, decimal_);
    }

  private:
    Update update_;
    velnotra::CrcKernel kernel_ = velnotra::crc_kernel_in_use();
    Register register_;
    int hex_digits_;
    bool decimal_;
};

template <typename Register>
void add_crc(CLI::App& app, const std::string& name, const std::string& summary,
             typename ChainedCrc<Register>::Update chain, Register initial,
             const std::string& footer) {
    auto decimal = std::make_shared<bool>(false);
    CLI::App* command = add_check_command(app, name, summary, footer + kEveryByte);
    command->add_flag("-d,--decimal", *decimal, "Print the value in decimal");
    add_digest_sources(*command, FinalLineEnd::kept, [decimal, chain, initial] {
        constexpr int hex_digits = sizeof(Register) * 2;
        return std::make_unique<ChainedCrc<Register>>(chain, initial, hex_digits, *decimal);
    });
}

// The check nibble depends on the low four bits of the byte sum only.
class NibbleSum final : public Digest {
  public:
    void update(const unsigned char* data, std::size_t size) override {
        low_bits_ = (low_bits_ + 15u - velnotra::check_nibble(data, size)) & 0x0Fu;
    }
    std::string result() const override { return std::to_string(15u - low_bits_); }

  private:
    unsigned low_bits_ = 0;
};

void add_nibble(CLI::App& app) {
    CLI::App* command = add_check_command(
        app, "nibble", "The check nibble of a text: 15 minus the low 4 bits of its byte sum",
        std::string("\nExample:\n  velnotra nibble -t 123456789     # 2\n"
                    "  velnotra nibble *.txt\n") +
            kEveryByte);
    add_digest_sources(*command, FinalLineEnd::kept, [] { return std::make_unique<NibbleSum>(); });
}

struct ChainOptions {
    Sources sources;
    ByteOutput output;
};

void add_chain7(CLI::App& app) {
    auto options = std::make_shared<ChainOptions>();
    CLI::App* command = add_check_command(
        app, "chain7", "Map a text onto seven-bit bytes, each mixed with the byte before it",
        "\nThe result has one byte per text byte, each below 0x80, zero bytes included: it is "
        "binary,\nso redirect it or add --hex.\n\nExample:\n"
        "  velnotra chain7 -t abc --hex     # 6f 74 77\n  velnotra chain7 notes.txt -o notes.c7\n" +
            std::string(kEveryByte) + kOutputFile);
    add_sources(*command, options->sources, "the text", false);
    add_byte_output(*command, options->output);
    command->callback([options] {
        Bytes text = read_whole_text(options->sources, FinalLineEnd::kept);
        Bytes out(text.size() + 1, 0);
        text.push_back(0);
        const std::int32_t written = velnotra::chain_seven_bit(text.data(), out.data());
        out.resize(static_cast<std::size_t>(written));
        emit(options->output, out);
    });
}

struct TransformOptions {
    std::string kind;
    std::string value;
};

void add_transform(CLI::App& app) {
    auto options = std::make_shared<TransformOptions>();
    CLI::App* command = add_check_command(
        app, "transform", "Map a 32-bit signed integer by transform r, m or n",
        "\nVALUE is decimal or 0x hex, -2147483648 to 2147483647; the result is printed in "
        "decimal.\n\nExample:\n  velnotra transform r 123456789\n  velnotra transform n -- "
        "-42     # -- before a negative VALUE is optional\n");
    command->add_option("kind", options->kind, "r, m or n")
        ->required()
        ->check(CLI::IsMember({"r", "m", "n"}))
        ->type_name("r|m|n");
    command->add_option("value", options->value, "The integer to transform")
        ->required()
        ->type_name("VALUE");
    command->callback([options] {
        const std::int32_t value = parse_int32(options->value, "VALUE");
        const std::int32_t result = options->kind == "r"   ? velnotra::r_transform(value)
                                    : options->kind == "m" ? velnotra::m_transform(value)
                                                           : velnotra::n_transform(value);
        emit_line(std::to_string(result));
    });
}

}  // namespace

void add_check_commands(CLI::App& app) {
    add_crc<std::uint16_t>(app, "crc16", "CRC-16/CCITT-FALSE of a text",
                           velnotra::crc16_ccitt_false_update, velnotra::kCrc16CcittInitial,
                           "\nExample:\n  velnotra crc16 -t 123456789     # 0x29b1\n"
                           "  velnotra crc16 notes.txt\n  velnotra crc16 *.txt     # one line "
                           "a file: VALUE  NAME\n");
    add_crc<std::uint32_t>(
        app, "crc32", "The library's 32-bit CRC of a text", velnotra::crc32_update,
        velnotra::kCrc32Initial,
        "\nThe same bitwise rule as crc16 on 32 bits, with a polynomial of the library's own: "
        "not\nthe CRC-32 of zip or Ethernet.\n\nExample:\n  velnotra crc32 -t 123456789\n"
        "  velnotra crc32 notes.txt notes.vn\n");
    add_nibble(app);
    add_chain7(app);
    add_transform(app);
}

}  // namespace velnotra::cli
