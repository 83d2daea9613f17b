#include "passphrase.h"

#include <CLI/CLI.hpp>

#include "console.h"
#include "errors.h"
#include "io.h"

namespace velnotra::cli {

namespace {

// A passphrase file holds one line; its line end is not part of it.
std::string first_line(const Bytes& contents) {
    std::string text(contents.begin(), contents.end());
    const std::size_t end = text.find('\n');
    if (end != std::string::npos) {
        const bool rest_is_blank = text.find_first_not_of("\r\n", end) == std::string::npos;
        if (!rest_is_blank) {
            wipe(text);
            refuse(
                "the passphrase file holds more than one line; put the passphrase alone on "
                "its first line");
        }
        text.resize(end);
        if (!text.empty() && text.back() == '\r') text.pop_back();
    }
    return text;
}

std::string checked(std::string text, const std::string& origin, bool allow_empty) {
    if (text.find('\0') != std::string::npos) {
        wipe(text);
        refuse("the passphrase from " + origin +
               " holds a zero byte; the library reads a passphrase only up to its first zero byte");
    }
    if (text.empty() && !allow_empty)
        refuse("the passphrase from " + origin +
               " is empty; give --allow-empty-passphrase if an empty passphrase is meant");
    return text;
}

}  // namespace

void add_passphrase_options(CLI::App& command, PassphraseSource& source) {
    auto* file = command
                     .add_option("--passphrase-file", source.file,
                                 "Profile 0: read the passphrase from the first line of FILE")
                     ->type_name("FILE");
    auto* variable =
        command
            .add_option("--passphrase-env", source.environment,
                        "Profile 0: take the passphrase from the environment variable VAR")
            ->type_name("VAR");
    file->excludes(variable);
    variable->excludes(file);
    command.add_flag("--allow-empty-passphrase", source.allow_empty,
                     "Profile 0: take an empty passphrase instead of refusing it");
}

bool passphrase_given(const PassphraseSource& source) {
    return !source.file.empty() || !source.environment.empty();
}

Passphrase::~Passphrase() {
    wipe(text_);
}

Passphrase obtain_passphrase(const PassphraseSource& source, bool confirm) {
    if (!source.file.empty()) {
        Bytes contents = read_all(source.file);
        std::string text = first_line(contents);
        for (unsigned char& byte : contents) byte = 0;
        return Passphrase(checked(std::move(text), "'" + source.file + "'", source.allow_empty));
    }
    if (!source.environment.empty()) {
        std::optional<std::string> value = environment_variable(source.environment);
        if (!value) usage_error("the environment variable " + source.environment + " is not set");
        return Passphrase(checked(std::move(*value), source.environment, source.allow_empty));
    }
    std::optional<std::string> typed = read_hidden_line("Passphrase: ");
    if (!typed) {
        usage_error(
            "profile 0 needs a passphrase and there is no terminal to ask for it; give "
            "--passphrase-file FILE or --passphrase-env VAR");
    }
    Passphrase passphrase(checked(std::move(*typed), "the terminal", source.allow_empty));
    if (confirm) {
        std::optional<std::string> again = read_hidden_line("Passphrase again: ");
        const bool same = again && *again == passphrase.c_str();
        if (again) wipe(*again);
        if (!same) refuse("the two passphrases differ; nothing was scrambled");
    }
    return passphrase;
}

}  // namespace velnotra::cli
