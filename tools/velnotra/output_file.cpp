// write_file_whole: an output file replaced only once the whole result is in
// hand, with nothing left behind when the tool is stopped half way.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "errors.h"
#include "io.h"
#include "platform_text.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace velnotra::cli {

namespace {

[[noreturn]] void refuse_read_only(const std::string& named) {
    file_error(quoted(named) +
               " is read-only for you, so it is left as it was; give --force to replace it "
               "anyway");
}

}  // namespace

#ifdef _WIN32

namespace {

[[noreturn]] void cannot_write(const std::string& named, DWORD error) {
    file_error("cannot write " + quoted(named) + ": " + system_error_text(error));
}

void write_handle(HANDLE handle, const Bytes& data, const std::string& path) {
    std::size_t done = 0;
    while (done < data.size()) {
        const std::size_t left = data.size() - done;
        const DWORD chunk = left > 0x10000000u ? 0x10000000u : static_cast<DWORD>(left);
        DWORD written = 0;
        if (!WriteFile(handle, data.data() + done, chunk, &written, nullptr) || written == 0)
            cannot_write(path, GetLastError());
        done += written;
    }
}

// An existing path that is not a disk file (NUL, CON, a pipe) is written in place.
bool names_device(const std::wstring& path) {
    HANDLE handle = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    const bool device = GetFileType(handle) != FILE_TYPE_DISK;
    CloseHandle(handle);
    return device;
}

void write_device(const std::wstring& wide, const Bytes& data, const std::string& named) {
    HANDLE handle = CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) cannot_write(named, GetLastError());
    struct Closer {
        HANDLE handle;
        ~Closer() { CloseHandle(handle); }
    } closer{handle};
    write_handle(handle, data, named);
}

// While the temporary file is written it is marked for deletion, so that
// the system removes it when the handle closes for any reason, the tool
// being ended by a signal, Ctrl-C or the task manager included.
bool mark_for_deletion(HANDLE handle, bool deleted) {
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = deleted ? TRUE : FALSE;
    return SetFileInformationByHandle(handle, FileDispositionInfo, &disposition,
                                      sizeof disposition) != 0;
}

HANDLE create_temporary(const std::wstring& wide, std::wstring& temporary,
                        const std::string& named) {
    for (unsigned attempt = 0;; ++attempt) {
        temporary = wide + L".velnotra-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                    std::to_wstring(attempt);
        HANDLE handle = CreateFileW(temporary.c_str(), GENERIC_WRITE | DELETE, 0, nullptr,
                                    CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle != INVALID_HANDLE_VALUE) return handle;
        const DWORD error = GetLastError();
        if (error != ERROR_FILE_EXISTS || attempt > 100) cannot_write(named, error);
    }
}

// The file an existing path names once links are followed: the file that is
// replaced, so that a link stays a link.  A path that names nothing yet is
// written as it is.
std::wstring final_path(const std::wstring& path) {
    HANDLE handle =
        CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return path;
    std::wstring final(32768, L'\0');
    const DWORD length =
        GetFinalPathNameByHandleW(handle, final.data(), static_cast<DWORD>(final.size()), 0);
    CloseHandle(handle);
    if (length == 0 || length >= final.size()) return path;
    final.resize(length);
    return final;
}

std::wstring full_path(const std::wstring& path) {
    const DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (size == 0) return path;
    std::wstring full(size, L'\0');
    const DWORD length = GetFullPathNameW(path.c_str(), size, full.data(), nullptr);
    if (length == 0 || length >= size) return path;
    full.resize(length);
    return full;
}

// Renames the open temporary file onto the target.  Done through the handle
// itself, right after the deletion mark comes off, it leaves the least time
// in which an ended process would leave the file behind.
bool rename_open_file(HANDLE handle, const std::wstring& target) {
    const std::wstring full = full_path(target);
    std::vector<unsigned char> buffer(sizeof(FILE_RENAME_INFO) + full.size() * sizeof(wchar_t));
    auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    info->ReplaceIfExists = TRUE;
    info->RootDirectory = nullptr;
    info->FileNameLength = static_cast<DWORD>(full.size() * sizeof(wchar_t));
    std::memcpy(info->FileName, full.data(), info->FileNameLength);
    return SetFileInformationByHandle(handle, FileRenameInfo, info,
                                      static_cast<DWORD>(buffer.size())) != 0;
}

// The attributes a replaced file keeps.
constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                                  FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;

}  // namespace

void write_file_whole(const std::string& named, const Bytes& data, bool force) {
    const std::wstring wide = final_path(widen(named));
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
    if (exists && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        file_error("cannot write " + quoted(named) + ": it is a directory");
    if (names_device(wide)) return write_device(wide, data, named);
    const bool read_only = exists && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
    if (read_only && !force) refuse_read_only(named);

    std::wstring temporary;
    HANDLE handle = create_temporary(wide, temporary, named);
    const bool marked = mark_for_deletion(handle, true);
    try {
        write_handle(handle, data, named);
        if (!FlushFileBuffers(handle)) cannot_write(named, GetLastError());
    } catch (...) {
        CloseHandle(handle);
        if (!marked) DeleteFileW(temporary.c_str());
        throw;
    }
    // A read-only file cannot be replaced as it stands; with --force its
    // attribute comes off for the replace and goes onto the new file.
    if (read_only)
        SetFileAttributesW(wide.c_str(), attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
    const bool kept = !marked || mark_for_deletion(handle, false);
    const bool renamed = kept && rename_open_file(handle, wide);
    const DWORD rename_error = GetLastError();
    const bool closed = CloseHandle(handle) != 0;
    if (!kept || !closed ||
        (!renamed && !MoveFileExW(temporary.c_str(), wide.c_str(), MOVEFILE_REPLACE_EXISTING))) {
        const DWORD error = kept && closed ? GetLastError() : rename_error;
        DeleteFileW(temporary.c_str());
        if (read_only) SetFileAttributesW(wide.c_str(), attributes);
        cannot_write(named, error);
    }
    if (exists) SetFileAttributesW(wide.c_str(), attributes & kKeptAttributes);
}

#else

namespace {

[[noreturn]] void cannot_write(const std::string& named, int error) {
    file_error("cannot write " + quoted(named) + ": " + errno_text(error));
}

void write_fd(int fd, const Bytes& data, const std::string& path) {
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t written = ::write(fd, data.data() + done, data.size() - done);
        if (written < 0) {
            if (errno == EINTR) continue;
            cannot_write(path, errno);
        }
        done += static_cast<std::size_t>(written);
    }
}

// The permissions a newly created file would get: 0666 under the umask.
mode_t new_file_mode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return static_cast<mode_t>(0666 & ~mask);
}

std::string directory_of(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// The file a path names once every symbolic link is followed, the last
// one possibly dangling: that file is the one written.
std::string link_target(const std::string& named) {
    std::string path = named;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat link {};
        if (::lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return path;
        std::string target(static_cast<std::size_t>(PATH_MAX), '\0');
        const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
        if (length < 0) cannot_write(named, errno);
        target.resize(static_cast<std::size_t>(length));
        path = target.front() == '/' ? target : directory_of(path) + "/" + target;
    }
    cannot_write(named, ELOOP);
}

// The name of a temporary file on disk, for the signal handler.
char pending_name[PATH_MAX + 32];
volatile sig_atomic_t pending_name_set = 0;

extern "C" void remove_pending_and_reraise(int signal_number) {
    if (pending_name_set != 0) ::unlink(pending_name);
    ::signal(signal_number, SIG_DFL);
    ::raise(signal_number);
}

constexpr int kEndingSignals[] = {SIGTERM, SIGINT, SIGHUP};

// While the output is written, the signals that end the tool remove the
// temporary file first; the previous handlers come back afterwards.
class CleanupOnSignals {
  public:
    CleanupOnSignals() {
        struct sigaction cleanup {};
        cleanup.sa_handler = remove_pending_and_reraise;
        sigemptyset(&cleanup.sa_mask);
        for (int signal_number : kEndingSignals) sigaddset(&cleanup.sa_mask, signal_number);
        for (std::size_t i = 0; i < 3; ++i) sigaction(kEndingSignals[i], &cleanup, &saved_[i]);
    }
    ~CleanupOnSignals() {
        for (std::size_t i = 0; i < 3; ++i) sigaction(kEndingSignals[i], &saved_[i], nullptr);
    }
    CleanupOnSignals(const CleanupOnSignals&) = delete;
    CleanupOnSignals& operator=(const CleanupOnSignals&) = delete;

  private:
    struct sigaction saved_[3]{};
};

// Holds the ending signals back while a temporary file gets its name and is
// renamed, so that no handler runs between the two.
class SignalsHeld {
  public:
    SignalsHeld() {
        sigset_t ending;
        sigemptyset(&ending);
        for (int signal_number : kEndingSignals) sigaddset(&ending, signal_number);
        sigprocmask(SIG_BLOCK, &ending, &saved_);
    }
    ~SignalsHeld() { sigprocmask(SIG_SETMASK, &saved_, nullptr); }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

  private:
    sigset_t saved_;
};

void set_pending_name(const std::string& path) {
    SignalsHeld held;
    std::snprintf(pending_name, sizeof pending_name, "%s", path.c_str());
    pending_name_set = path.empty() ? 0 : 1;
}

struct Existing {
    bool exists = false;
    struct stat info {};
};

// The new file's owner, group and mode are the old one's; a process that
// may not give the file away keeps what it may (the group, or nothing).
void take_over_attributes(int fd, const Existing& existing, const std::string& named) {
    if (existing.exists) {
        const struct stat& info = existing.info;
        if (::fchown(fd, info.st_uid, info.st_gid) != 0) {
            if (::fchown(fd, static_cast<uid_t>(-1), info.st_gid) != 0) {
                // Neither may be kept: the file is the user's own.
            }
        }
    }
    const mode_t mode = existing.exists ? (existing.info.st_mode & 07777) : new_file_mode();
    if (::fchmod(fd, mode) != 0 || ::fsync(fd) != 0) cannot_write(named, errno);
}

std::string temporary_name(const std::string& path, unsigned attempt) {
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    unsigned value = static_cast<unsigned>(::getpid()) * 2654435761u + attempt * 40503u;
    std::string name = path + ".velnotra-";
    for (int i = 0; i < 6; ++i, value /= 36) name += letters[value % 36];
    return name;
}

// An unnamed file in the target's directory (O_TMPFILE), which no signal
// can leave behind, since it has no name until it is complete.  -1 where
// the file system has none.
int open_unnamed(const std::string& directory) {
#ifdef O_TMPFILE
    return ::open(directory.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
#else
    (void)directory;
    errno = EOPNOTSUPP;
    return -1;
#endif
}

// Gives the complete unnamed file the target's name: directly when there is
// no file yet, else under a temporary name that then replaces the target.
// False when the unnamed file cannot be given a name at all (no /proc).
bool publish_unnamed(int fd, const std::string& path, bool exists, const std::string& named) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    SignalsHeld held;
    if (!exists) {
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0)
            return true;
        if (errno == ENOENT) return false;
        // Someone created the file meanwhile: it is replaced like any other.
        if (errno != EEXIST) cannot_write(named, errno);
    }
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        const std::string temporary = temporary_name(path, attempt);
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temporary.c_str(), AT_SYMLINK_FOLLOW) != 0) {
            if (errno == EEXIST) continue;
            if (errno == ENOENT) return false;
            cannot_write(named, errno);
        }
        if (::rename(temporary.c_str(), path.c_str()) != 0) {
            const int error = errno;
            ::unlink(temporary.c_str());
            cannot_write(named, error);
        }
        return true;
    }
    cannot_write(named, EEXIST);
}

// The fallback: a named temporary file, removed on failure and by the
// signal handler.
void write_named_temporary(const std::string& path, const Bytes& data, const Existing& existing,
                           const std::string& named) {
    std::string temporary = path + ".velnotra-XXXXXX";
    int fd = -1;
    {
        SignalsHeld held;
        fd = ::mkstemp(temporary.data());
        if (fd < 0) cannot_write(named, errno);
        std::snprintf(pending_name, sizeof pending_name, "%s", temporary.c_str());
        pending_name_set = 1;
    }
    try {
        write_fd(fd, data, named);
        take_over_attributes(fd, existing, named);
        if (::close(fd) != 0) {
            fd = -1;
            cannot_write(named, errno);
        }
        fd = -1;
        SignalsHeld held;
        if (::rename(temporary.c_str(), path.c_str()) != 0) cannot_write(named, errno);
        pending_name_set = 0;
    } catch (...) {
        if (fd >= 0) ::close(fd);
        ::unlink(temporary.c_str());
        set_pending_name("");
        throw;
    }
}

bool write_unnamed_temporary(const std::string& path, const Bytes& data, const Existing& existing,
                             const std::string& named) {
    const int fd = open_unnamed(directory_of(path));
    if (fd < 0) {
        if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL) return false;
        cannot_write(named, errno);
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    write_fd(fd, data, named);
    take_over_attributes(fd, existing, named);
    return publish_unnamed(fd, path, existing.exists, named);
}

void write_in_place(const std::string& path, const Bytes& data, const std::string& named) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) cannot_write(named, errno);
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    write_fd(fd, data, named);
}

}  // namespace

void write_file_whole(const std::string& named, const Bytes& data, bool force) {
    Existing existing;
    existing.exists = ::stat(named.c_str(), &existing.info) == 0;
    if (existing.exists && S_ISDIR(existing.info.st_mode))
        file_error("cannot write " + quoted(named) + ": it is a directory");
    // A device or a pipe (/dev/stdout among them): nothing to replace, the
    // bytes go straight in.
    if (existing.exists && !S_ISREG(existing.info.st_mode))
        return write_in_place(named, data, named);
    const std::string path = link_target(named);
    if (existing.exists && !force && ::access(path.c_str(), W_OK) != 0 && errno == EACCES)
        refuse_read_only(named);
    CleanupOnSignals cleanup;
    if (!write_unnamed_temporary(path, data, existing, named))
        write_named_temporary(path, data, existing, named);
}

#endif

}  // namespace velnotra::cli
