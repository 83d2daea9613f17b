// velnotra: the library's functions on the command line.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "commands.h"
#include "console.h"
#include "errors.h"
#include "guidance.h"
#include "io.h"

namespace {

using velnotra::cli::Failure;

constexpr const char* kDescription =
    "velnotra: scramble and unscramble UTF-8 text, checksums, number transforms and UTF-8 "
    "text utilities.\nScrambling is obfuscation, not encryption: anyone with this tool can undo "
    "it.";

constexpr const char* kFooter =
    "\nRun 'velnotra help COMMAND' (or 'velnotra COMMAND --help') for a command's options and "
    "an example.\n"
    "Start with 'velnotra demo'.\n\n"
    "Exit status: 0 success; 1 input refused (it would lose or invent data, see the message);\n"
    "2 wrong command line; 3 a file or stream could not be read or written (or memory ran out).\n"
    "\nInput: every command that takes a text reads FILE, or standard input for - or no FILE, "
    "or\ntakes -t TEXT itself.  The checksums and the codecs take every byte of a file or "
    "pipe; the\ntext utilities take a final line end (LF or CR LF) there as the end of the "
    "last line,\nnot as part of the text.  crc16, crc32, nibble, count and occurrences take "
    "several\nfiles and print VALUE  NAME for each.\n";

// "velnotra header write": the command that was running, for messages.
std::string command_path(const CLI::App& app) {
    std::string path = "velnotra";
    const CLI::App* current = &app;
    for (;;) {
        const auto chosen = current->get_subcommands();
        if (chosen.empty()) break;
        current = chosen.front();
        path += " " + current->get_name();
    }
    return path;
}

void report(const std::string& where, const std::string& message) {
    // An empty message was reported where it arose.
    if (!message.empty()) std::fprintf(stderr, "%s: %s\n", where.c_str(), message.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    velnotra::cli::use_binary_stdio();
    velnotra::cli::use_utf8_console();
    velnotra::cli::Utf8Arguments arguments(argc, argv);

    CLI::App app{kDescription, "velnotra"};
    app.footer(kFooter);
    app.require_subcommand(1);
    app.get_formatter()->column_width(34);
    velnotra::cli::add_demo_command(app);
    velnotra::cli::add_codec_commands(app);
    velnotra::cli::add_check_commands(app);
    velnotra::cli::add_text_commands(app);
    app.add_subcommand("help", "Show the help of a command: velnotra help COMMAND")
        ->group(velnotra::cli::kDemoGroup)
        ->footer("\nExample:\n  velnotra help scramble\n  velnotra help header write\n")
        ->allow_extras();
    velnotra::cli::add_version_flags(app, "velnotra " VELNOTRA_VERSION);

    if (arguments.count() <= 1) {
        std::fputs(app.help().c_str(), stderr);
        return static_cast<int>(velnotra::cli::Exit::usage);
    }
    const std::vector<std::string> words(arguments.values(),
                                         arguments.values() + arguments.count());
    if (words[1] == "help" && (words.size() == 2 || words[2].front() != '-'))
        return velnotra::cli::run_help_command(app, {words.begin() + 2, words.end()});
    if (const auto unknown = velnotra::cli::unknown_word(app, words)) {
        report("velnotra", *unknown);
        return static_cast<int>(velnotra::cli::Exit::usage);
    }
    try {
        app.parse(arguments.count(), arguments.values());
    } catch (const CLI::CallForHelp& help) {
        return app.exit(help);
    } catch (const CLI::CallForAllHelp& help) {
        return app.exit(help);
    } catch (const CLI::CallForVersion& version) {
        return app.exit(version);
    } catch (const CLI::ParseError& error) {
        const std::string where = command_path(app);
        report(where, error.what());
        std::fprintf(stderr, "Run '%s --help' for the options and an example.\n", where.c_str());
        return static_cast<int>(velnotra::cli::Exit::usage);
    } catch (const Failure& failure) {
        report(command_path(app), failure.what());
        return failure.exit_code();
    } catch (const std::bad_alloc&) {
        report(command_path(app), "out of memory");
        return static_cast<int>(velnotra::cli::Exit::file);
    }
    return 0;
}
