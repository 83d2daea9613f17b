// Whole-file and whole-stream input and output for the tool, byte for byte:
// no line-end translation anywhere, paths in UTF-8 on every platform.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace velnotra::cli {

using Bytes = std::vector<unsigned char>;

// Puts standard input and output into binary mode (a no-op off Windows).
void use_binary_stdio();

// A file, or standard input for "-", open for reading.  Every failure is
// an Exit::file failure naming the input.
class InputFile {
  public:
    explicit InputFile(const std::string& path);
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;
    ~InputFile();

    // "standard input" or the path in quotes, for messages.
    const std::string& name() const { return name_; }
    bool is_standard_input() const { return stream_ == stdin; }
    // The size of a regular file, known before anything is read; nothing
    // for pipes, terminals and devices.
    std::optional<std::uint64_t> size() const { return size_; }
    // Up to size bytes; 0 only at the end.
    std::size_t read(unsigned char* buffer, std::size_t size);

  private:
    std::FILE* stream_ = nullptr;
    std::string name_;
    std::optional<std::uint64_t> size_;
};

// The first limit bytes of an input at most; the caller tells a longer
// input by asking for one byte more than it takes.
Bytes read_up_to(InputFile& input, std::size_t limit);

// Reads a whole file, or standard input for "-".  Fails with Exit::file.
Bytes read_all(const std::string& path);

// Writes data to path only once all of it is in hand: the bytes go to a
// temporary file that then replaces path, so a failure or a signal leaves an
// existing file as it was and no temporary file behind.  A symbolic link is
// followed to the file it names (created when missing); the replaced file
// keeps its mode and, where the process may set it, its owner; a file the
// user could not write is refused unless force.  Devices and pipes are
// written directly.
void write_file_whole(const std::string& path, const Bytes& data, bool force);

// Writes data to standard output and flushes it.
void write_stdout(const Bytes& data);
void write_stdout(const std::string& text);

bool stdin_is_terminal();
bool stdout_is_terminal();

// The directory for temporary files, with a trailing separator.
std::string temporary_directory();

// Removes a file; quietly does nothing when it is already gone.
void remove_file(const std::string& path);

// Creates a new directory of the caller's own under the temporary directory
// and returns its path with a trailing separator.  The directory did not
// exist before, so nobody else can have planted a file or link in it.
std::string make_private_directory(const std::string& prefix);

// Removes an empty directory; quietly does nothing when it is already gone.
void remove_directory(const std::string& path);

}  // namespace velnotra::cli
