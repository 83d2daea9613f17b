// Help for a command line that went wrong before the parser sees it: an
// unknown command or option named as such (with the nearest known name),
// and "velnotra help COMMAND".
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace velnotra::cli {

// The known name nearest to a misspelt one, if any is near enough to be
// meant (an edit or two, a swapped pair of letters counting as one).
std::optional<std::string> nearest_name(const std::string& typed,
                                        const std::vector<std::string>& known);

// A message for the first unknown command or option of the arguments (the
// program name first), or nothing when every one is known.  Checked before
// parsing, which would otherwise report a missing required option first.
std::optional<std::string> unknown_word(const CLI::App& app, const std::vector<std::string>& args);

// "velnotra help [COMMAND...]": the help of the command named, on standard
// output.  Returns the exit status.
int run_help_command(const CLI::App& app, const std::vector<std::string>& words);

// Gives every command the version flag of the program itself.
void add_version_flags(CLI::App& app, const std::string& version);

}  // namespace velnotra::cli
