// Each family of the library contributes its subcommands to the tool.
#pragma once

namespace CLI {
class App;
}

namespace velnotra::cli {

void add_codec_commands(CLI::App& app);
void add_check_commands(CLI::App& app);
void add_text_commands(CLI::App& app);
void add_demo_command(CLI::App& app);

// Help groups, in the order the main help lists them.
inline constexpr const char* kScramblingGroup = "Scrambling";
inline constexpr const char* kCheckGroup = "Checksums and number transforms";
inline constexpr const char* kTextGroup = "UTF-8 text utilities";
inline constexpr const char* kDemoGroup = "Getting started";

// How the commands read their input and write an output file, for their help.
inline constexpr const char* kEveryByte =
    "\nInput: FILE, or standard input for - or no FILE, is taken byte for byte, a final line "
    "end\nincluded; -t TEXT takes TEXT itself.\n";
inline constexpr const char* kLineText =
    "\nInput: FILE, or standard input for - or no FILE; a final line end (LF or CR LF) there "
    "ends\nthe last line and is not part of the text.  -t TEXT takes TEXT itself, as given.\n";
inline constexpr const char* kOutputFile =
    "\nOutput: -o FILE writes a new file that replaces FILE only once the whole result is "
    "ready;\nan interrupted run leaves FILE as it was and nothing beside it.  A symbolic "
    "link is\nfollowed to the file it names (on Linux created if missing); the new file "
    "keeps the old\none's mode and, where you may set it, its owner.  Other hard links to "
    "FILE keep the old\ncontents: the replace splits them off.  A file you could not "
    "write yourself is refused\nunless --force.\n";

}  // namespace velnotra::cli
