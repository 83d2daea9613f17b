#include "guidance.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>

#include "errors.h"

namespace velnotra::cli {

namespace {

// Edit distance with adjacent transpositions (optimal string alignment).
std::size_t distance(const std::string& a, const std::string& b) {
    std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
    for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
    for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    }
    return d[a.size()][b.size()];
}

std::string path_of(const CLI::App& command) {
    std::string path;
    for (const CLI::App* at = &command; at != nullptr; at = at->get_parent())
        path = path.empty() ? at->get_name() : at->get_name() + " " + path;
    return path;
}

std::vector<std::string> command_names(const CLI::App& command) {
    std::vector<std::string> names;
    for (const CLI::App* sub : command.get_subcommands({})) names.push_back(sub->get_name());
    return names;
}

const CLI::App* find_command(const CLI::App& command, const std::string& name) {
    for (const CLI::App* sub : command.get_subcommands({}))
        if (sub->get_name() == name) return sub;
    return nullptr;
}

std::vector<std::string> option_names(const CLI::App& command) {
    std::vector<std::string> names;
    for (const CLI::Option* option : command.get_options()) {
        for (const std::string& name : option->get_lnames()) names.push_back("--" + name);
        for (const std::string& name : option->get_snames()) names.push_back("-" + name);
    }
    return names;
}

std::string suggestion(const std::string& typed, const std::vector<std::string>& known) {
    const std::optional<std::string> near = nearest_name(typed, known);
    return near ? "; did you mean '" + *near + "'?" : "";
}

std::string unknown_command(const CLI::App& parent, const std::string& typed) {
    const std::string path = path_of(parent);
    return "unknown command '" + typed + "'" + suggestion(typed, command_names(parent)) +
           "\nRun '" + path + " --help' for the list of commands.";
}

// A word that is an option and not a value: negative numbers are values.
bool is_option_word(const std::string& word) {
    if (word.size() < 2 || word[0] != '-') return false;
    return !(word[1] >= '0' && word[1] <= '9');
}

// The option name in "--name=value", or "-x" of "-xvalue".
std::string option_name(const std::string& word) {
    if (word[1] == '-') return word.substr(0, word.find('='));
    return word.substr(0, 2);
}

}  // namespace

std::optional<std::string> nearest_name(const std::string& typed,
                                        const std::vector<std::string>& known) {
    std::optional<std::string> best;
    std::size_t best_distance = typed.size() <= 3 ? 1 : 2;
    for (const std::string& name : known) {
        const std::size_t d = distance(typed, name);
        if (d <= best_distance && d < name.size()) {
            if (!best || d < best_distance) best = name;
            best_distance = d;
        }
    }
    return best;
}

std::optional<std::string> unknown_word(const CLI::App& app, const std::vector<std::string>& args) {
    const CLI::App* command = &app;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& word = args[i];
        if (word == "--") break;
        if (is_option_word(word)) {
            const std::string name = option_name(word);
            if (command->get_option_no_throw(name) == nullptr)
                return "unknown option '" + name + "'" + suggestion(name, option_names(*command)) +
                       "\nRun '" + path_of(*command) + " --help' for the options" +
                       (command == &app ? " and the commands." : " and an example.");
            continue;
        }
        if (command->get_subcommands({}).empty()) continue;
        const CLI::App* next = find_command(*command, word);
        if (next == nullptr) return unknown_command(*command, word);
        command = next;
    }
    return std::nullopt;
}

int run_help_command(const CLI::App& app, const std::vector<std::string>& words) {
    const CLI::App* command = &app;
    for (const std::string& word : words) {
        const CLI::App* next = find_command(*command, word);
        if (next == nullptr) {
            std::fprintf(stderr, "%s: %s\n", path_of(*command).c_str(),
                         unknown_command(*command, word).c_str());
            return static_cast<int>(Exit::usage);
        }
        command = next;
    }
    // help() names a command after the path given to it.
    const CLI::App* parent = command->get_parent();
    std::fputs(command->help(parent == nullptr ? "" : path_of(*parent)).c_str(), stdout);
    return std::fflush(stdout) == 0 ? 0 : static_cast<int>(Exit::file);
}

void add_version_flags(CLI::App& app, const std::string& version) {
    app.set_version_flag("-V,--version", version, "Print the version and exit");
    for (CLI::App* sub : app.get_subcommands({})) add_version_flags(*sub, version);
}

}  // namespace velnotra::cli
