// Where profile 0's passphrase comes from.  Never from the command line
// itself, where every user of the machine can read it in the process list,
// and never printed.
#pragma once

#include <string>
#include <utility>

namespace CLI {
class App;
}

namespace velnotra::cli {

struct PassphraseSource {
    std::string file;          // --passphrase-file: the file's first line
    std::string environment;   // --passphrase-env: the variable's value
    bool allow_empty = false;  // --allow-empty-passphrase
};

void add_passphrase_options(CLI::App& command, PassphraseSource& source);

bool passphrase_given(const PassphraseSource& source);

// A passphrase that wipes its bytes when it goes.
class Passphrase {
  public:
    explicit Passphrase(std::string text) : text_(std::move(text)) {}
    Passphrase(Passphrase&& other) noexcept : text_(std::move(other.text_)) { other.text_.clear(); }
    Passphrase(const Passphrase&) = delete;
    Passphrase& operator=(const Passphrase&) = delete;
    Passphrase& operator=(Passphrase&&) = delete;
    ~Passphrase();
    // NUL-terminated, as the library reads it.
    const char* c_str() const { return text_.c_str(); }

  private:
    std::string text_;
};

// The passphrase from the file or the variable, or else from a prompt on the
// terminal; confirm asks twice.  Refuses a passphrase with a zero byte (the
// library reads it up to the first one), and an empty one unless allowed:
// an empty file, an unset-looking variable or a stray Enter at the prompt
// would otherwise scramble under a passphrase nobody chose.
Passphrase obtain_passphrase(const PassphraseSource& source, bool confirm);

}  // namespace velnotra::cli
