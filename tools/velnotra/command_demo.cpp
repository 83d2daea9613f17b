// demo: the typical road of a host through the library, step by step: the
// start call, a profile-4 scramble, writing the scrambled text to a file,
// measuring and reading the file, and unscrambling what was read.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <memory>

#include "check/start_call.h"
#include "codec/codec.h"
#include "codec/length_header.h"
#include "codec/profiles.h"
#include "commands.h"
#include "errors.h"
#include "files/file_helpers.h"
#include "io.h"
#include "options.h"
#include "state/module_state.h"

namespace velnotra::cli {

namespace {

constexpr const char* kSample = "Grüße aus Köln – 東京の夜 ✓";

struct DemoOptions {
    std::string text = kSample;
    bool keep = false;
};

std::string hex_preview(const unsigned char* data, std::size_t size, std::size_t limit = 16) {
    const std::size_t shown = size < limit ? size : limit;
    std::string text = to_hex(Bytes(data, data + shown));
    text.pop_back();  // to_hex ends in a line end
    if (shown < size) text += " ... (" + std::to_string(size - shown) + " more)";
    return text;
}

void step(int number, const std::string& what, const std::string& detail) {
    std::printf("%d. %-11s %s\n", number, what.c_str(), detail.c_str());
}

void detail(const std::string& line) {
    std::printf("   %-11s %s\n", "", line.c_str());
}

std::string quoted_text(const unsigned char* data, std::size_t size) {
    return "\"" + std::string(reinterpret_cast<const char*>(data), size) + "\"";
}

void run_demo(const DemoOptions& options) {
    const Bytes text(options.text.begin(), options.text.end());
    if (text.empty()) refuse("the demo needs a text; the one given is empty");
    if (text.size() > static_cast<std::size_t>(velnotra::kLengthHeaderMaxCount))
        refuse("the demo text is longer than a length header carries (262143 bytes)");
    const std::size_t n = text.size();
    std::printf("velnotra demo: the road of a host that stores a text and reads it back\n\n");

    const unsigned stored = velnotra::load_stored_check_value();
    const unsigned start_value = velnotra::start_call(1);
    step(1, "start call",
         "o0505139(1) returns " + std::to_string(start_value) + " (1 x the stored check value " +
             std::to_string(stored) + ", modulo 256)");
    detail("and seeds this thread's generator from the clock for the header keys");

    // A zero-filled buffer one byte longer than the scrambled text, so that
    // the scrambled text is also a NUL-terminated string for the file helper.
    Bytes plain = text;
    plain.push_back(0);
    Bytes scrambled(velnotra::kLengthHeaderSize + n + 1, 0);
    if (velnotra::scramble_text(velnotra::kProfile4, plain.data(), scrambled.data()) != 0)
        refuse("the profile-4 scrambler refused the text");
    const std::size_t scrambled_size = velnotra::kLengthHeaderSize + n;
    step(2, "scramble",
         "x0798707, profile 4: " + quoted_text(text.data(), n) + " (" + std::to_string(n) +
             " bytes) becomes " + std::to_string(scrambled_size) + " bytes");
    detail("header  " + hex_preview(scrambled.data(), velnotra::kLengthHeaderSize) + "  (counts " +
           std::to_string(velnotra::read_length_header(scrambled.data())) + " bytes, key " +
           std::to_string(scrambled[3] & 0x7Fu) + ")");
    detail("payload " + hex_preview(scrambled.data() + velnotra::kLengthHeaderSize, n));
    for (std::size_t i = 0; i < scrambled_size; ++i) {
        if (scrambled[i] == 0)
            refuse("the scrambled text holds a zero byte at offset " + std::to_string(i) +
                   " (the text is not well-formed UTF-8), so the file helper would cut it short");
    }

    // The file goes into a fresh directory of the demo's own, never to a
    // name in the shared temporary directory that someone else could plant.
    const std::string directory = make_private_directory("velnotra-demo-");
    const std::string path = directory + "scrambled.vn";
    struct Cleanup {
        const std::string& directory;
        const std::string& path;
        bool keep;
        ~Cleanup() {
            if (keep) return;
            remove_file(path);
            remove_directory(directory);
        }
    } cleanup{directory, path, options.keep};

    const std::int32_t written =
        velnotra::write_text_file(reinterpret_cast<const char*>(scrambled.data()), path.c_str());
    if (written < 0) file_error("q0197935 could not write '" + path + "'");
    step(3, "write",
         "q0197935 writes " + path + ": returns " + std::to_string(written) + " (" +
             std::to_string(written - 1) + " bytes + 1)");

    const std::int32_t size = velnotra::measure_file(path.c_str());
    if (size < 0) file_error("u0181676 could not measure '" + path + "'");
    step(4, "measure", "u0181676 returns " + std::to_string(size) + " bytes");

    Bytes read_back(static_cast<std::size_t>(size) + 1, 0xAA);
    const std::int32_t read = velnotra::read_file(path.c_str(), read_back.data());
    if (read < 0) file_error("n0675811 could not read '" + path + "'");
    step(5, "read",
         "n0675811 fills a buffer of " + std::to_string(read_back.size()) + " bytes: returns " +
             std::to_string(read) + " (" + std::to_string(read - 1) + " bytes and a terminator)");

    Bytes restored(velnotra::unscrambled_size_limit(n) + 1, 0);
    const std::int32_t restored_size =
        velnotra::unscramble_text(velnotra::kProfile4, read_back.data(), restored.data());
    if (restored_size < 0) refuse("the profile-4 unscrambler refused what was read");
    step(6, "unscramble",
         "v0850872, profile 4: returns 0; the header counts " +
             std::to_string(velnotra::read_length_header(read_back.data())) + " bytes:");
    const auto restored_length = static_cast<std::size_t>(restored_size);
    detail(quoted_text(restored.data(), restored_length));

    const bool same =
        restored_length == n && std::equal(text.begin(), text.end(), restored.begin());
    std::printf("\n%s\n", same ? "The text came back byte for byte."
                               : "The text did NOT come back as it was.");
    if (options.keep)
        std::printf("The scrambled file stays: %s\n  velnotra unscramble -p 4 %s\n", path.c_str(),
                    path.c_str());
    std::fflush(stdout);
    if (!same) refuse("the restored text differs from the original (is it well-formed UTF-8?)");
}

}  // namespace

void add_demo_command(CLI::App& app) {
    auto options = std::make_shared<DemoOptions>();
    CLI::App* command = app.add_subcommand(
        "demo", "Walk a sample text through the library: start call, scramble, file, unscramble");
    command->group(kDemoGroup);
    command->add_option("-t,--text", options->text, "Use TEXT instead of the built-in sample");
    command->add_flag("--keep", options->keep, "Keep the scrambled file instead of removing it");
    command->footer(
        "\nEach step names the library function a host calls for it.  The scrambled file goes "
        "to the\ntemporary directory and is removed at the end unless --keep is given.\n\n"
        "Example:\n  velnotra demo\n  velnotra demo --text 'my own text' --keep\n");
    command->callback([options] { run_demo(*options); });
}

}  // namespace velnotra::cli
