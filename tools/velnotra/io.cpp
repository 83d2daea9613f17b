#include "io.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "errors.h"
#include "platform_text.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace velnotra::cli {

std::string quoted(const std::string& path) {
    return "'" + path + "'";
}

std::string errno_text(int error) {
    return std::strerror(error);
}

namespace {

[[noreturn]] void cannot_read(const std::string& name, int error) {
    file_error("cannot read " + name + ": " + errno_text(error));
}

}  // namespace

#ifdef _WIN32

std::wstring widen(const std::string& text) {
    if (text.empty()) return std::wstring();
    const int size =
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
    return wide;
}

std::string system_error_text(DWORD error) {
    wchar_t* buffer = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::string text;
    if (length > 0 && buffer != nullptr) {
        const int size = WideCharToMultiByte(CP_UTF8, 0, buffer, static_cast<int>(length), nullptr,
                                             0, nullptr, nullptr);
        text.resize(static_cast<std::size_t>(size));
        WideCharToMultiByte(CP_UTF8, 0, buffer, static_cast<int>(length), text.data(), size,
                            nullptr, nullptr);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == '.'))
            text.pop_back();
    }
    if (buffer != nullptr) LocalFree(buffer);
    if (text.empty()) text = "system error " + std::to_string(error);
    return text;
}

namespace {

std::FILE* open_for_reading(const std::string& path) {
    return _wfopen(widen(path).c_str(), L"rb");
}

bool is_directory(const std::string& path) {
    const DWORD attributes = GetFileAttributesW(widen(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::optional<std::uint64_t> regular_file_size(std::FILE* stream) {
    struct _stat64 info {};
    if (_fstat64(_fileno(stream), &info) != 0 || (info.st_mode & _S_IFMT) != _S_IFREG)
        return std::nullopt;
    return static_cast<std::uint64_t>(info.st_size);
}

bool is_console(DWORD which) {
    HANDLE handle = GetStdHandle(which);
    DWORD mode = 0;
    return handle != INVALID_HANDLE_VALUE && GetFileType(handle) == FILE_TYPE_CHAR &&
           GetConsoleMode(handle, &mode) != 0;
}

}  // namespace

#else

namespace {

std::FILE* open_for_reading(const std::string& path) {
    return std::fopen(path.c_str(), "rb");
}

bool is_directory(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::optional<std::uint64_t> regular_file_size(std::FILE* stream) {
    struct stat info {};
    if (::fstat(fileno(stream), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    return static_cast<std::uint64_t>(info.st_size);
}

}  // namespace

#endif

InputFile::InputFile(const std::string& path) {
    if (path == "-") {
        stream_ = stdin;
        name_ = "standard input";
    } else {
        name_ = quoted(path);
        if (is_directory(path)) file_error("cannot read " + name_ + ": it is a directory");
        stream_ = open_for_reading(path);
        if (stream_ == nullptr) cannot_read(name_, errno);
    }
    size_ = regular_file_size(stream_);
}

InputFile::~InputFile() {
    if (stream_ != nullptr && stream_ != stdin) std::fclose(stream_);
}

std::size_t InputFile::read(unsigned char* buffer, std::size_t size) {
    const std::size_t got = std::fread(buffer, 1, size, stream_);
    if (got == 0 && std::ferror(stream_)) cannot_read(name_, errno);
    return got;
}

Bytes read_up_to(InputFile& input, std::size_t limit) {
    Bytes data;
    if (input.size())
        data.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(*input.size(), limit)));
    unsigned char chunk[65536];
    while (data.size() < limit) {
        const std::size_t want = std::min(sizeof chunk, limit - data.size());
        const std::size_t got = input.read(chunk, want);
        if (got == 0) break;
        data.insert(data.end(), chunk, chunk + got);
    }
    return data;
}

Bytes read_all(const std::string& path) {
    InputFile input(path);
    return read_up_to(input, SIZE_MAX);
}

void use_binary_stdio() {
#ifdef _WIN32
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
#endif
}

#ifdef _WIN32

bool stdin_is_terminal() {
    return is_console(STD_INPUT_HANDLE);
}
bool stdout_is_terminal() {
    return is_console(STD_OUTPUT_HANDLE);
}

std::string temporary_directory() {
    char buffer[MAX_PATH + 1];
    const DWORD length = GetTempPathA(sizeof buffer, buffer);
    if (length == 0 || length > MAX_PATH) return ".\\";
    return std::string(buffer, length);
}

void remove_file(const std::string& path) {
    DeleteFileW(widen(path).c_str());
}

std::string make_private_directory(const std::string& prefix) {
    const std::string base = temporary_directory() + prefix + std::to_string(GetCurrentProcessId());
    // CreateDirectory fails on an existing name, so a name taken by anyone
    // else is skipped rather than reused.
    for (unsigned attempt = 0; attempt < 1000; ++attempt) {
        const std::string path = base + "-" + std::to_string(attempt);
        if (CreateDirectoryW(widen(path).c_str(), nullptr)) return path + "\\";
        if (GetLastError() != ERROR_ALREADY_EXISTS) break;
    }
    file_error("cannot create a temporary directory under " + temporary_directory());
}

void remove_directory(const std::string& path) {
    RemoveDirectoryW(widen(path).c_str());
}

#else

bool stdin_is_terminal() {
    return ::isatty(STDIN_FILENO) == 1;
}
bool stdout_is_terminal() {
    return ::isatty(STDOUT_FILENO) == 1;
}

std::string temporary_directory() {
    const char* directory = std::getenv("TMPDIR");
    std::string path = directory != nullptr && *directory != '\0' ? directory : "/tmp";
    if (path.back() != '/') path += '/';
    return path;
}

void remove_file(const std::string& path) {
    ::unlink(path.c_str());
}

std::string make_private_directory(const std::string& prefix) {
    std::string path = temporary_directory() + prefix + "XXXXXX";
    if (::mkdtemp(path.data()) == nullptr)
        file_error("cannot create a temporary directory under " + temporary_directory() + ": " +
                   std::strerror(errno));
    return path + "/";
}

void remove_directory(const std::string& path) {
    ::rmdir(path.c_str());
}

#endif

void write_stdout(const Bytes& data) {
    if (!data.empty()) std::fwrite(data.data(), 1, data.size(), stdout);
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        const int error = errno;
        file_error("cannot write to standard output: " + errno_text(error));
    }
}

void write_stdout(const std::string& text) {
    write_stdout(Bytes(text.begin(), text.end()));
}

}  // namespace velnotra::cli
