// Another opener of a file, outside the file helpers, for the tests of who
// may open a file beside whom: on Windows with an access and a sharing of its
// own, on Linux with a lock of its own (flock binds whatever the access).
#pragma once

#include <cerrno>
#include <string>

#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace velnotra_test {

// How another opener, outside the helpers, holds the file: on Windows its
// access and sharing, on Linux its lock (0: none).
struct HolderMode {
#if defined(_WIN32)
    DWORD access;
    DWORD share;
#else
    int lock;
#endif
};

// Another opener of an existing file, held for its lifetime.
class OtherOpener {
  public:
    OtherOpener(const std::string& path, HolderMode mode) {
#if defined(_WIN32)
        handle_ = CreateFileA(path.c_str(), mode.access, mode.share, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
        opened_ = handle_ != INVALID_HANDLE_VALUE;
        refused_ = !opened_ && GetLastError() == ERROR_SHARING_VIOLATION;
#else
        descriptor_ = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        opened_ =
            descriptor_ >= 0 && (mode.lock == 0 || flock(descriptor_, mode.lock | LOCK_NB) == 0);
        refused_ = !opened_ && descriptor_ >= 0 && errno == EWOULDBLOCK;
#endif
    }
    // One that asks for reading or for writing and would share anything.
    static OtherOpener asking_to(const std::string& path, bool write) {
#if defined(_WIN32)
        const DWORD access = write ? GENERIC_WRITE : GENERIC_READ;
        return OtherOpener(path, {access, FILE_SHARE_READ | FILE_SHARE_WRITE});
#else
        return OtherOpener(path, {write ? LOCK_EX : LOCK_SH});
#endif
    }
    OtherOpener(const OtherOpener&) = delete;
    OtherOpener& operator=(const OtherOpener&) = delete;
    ~OtherOpener() {
#if defined(_WIN32)
        if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
#else
        if (descriptor_ >= 0) close(descriptor_);
#endif
    }
    bool opened() const {
        return opened_;
    }
    // Turned away for the helper's sharing or lock, not for another reason.
    bool refused() const {
        return refused_;
    }

  private:
    bool opened_ = false;
    bool refused_ = false;
#if defined(_WIN32)
    HANDLE handle_ = INVALID_HANDLE_VALUE;
#else
    int descriptor_ = -1;
#endif
};

// The hold that the header shows C hosts for measuring and reading a file:
// reading that shares reading only on Windows, a shared lock on Linux.
inline HolderMode host_read_hold() {
#if defined(_WIN32)
    return {GENERIC_READ, FILE_SHARE_READ};
#else
    return {LOCK_SH};
#endif
}

}  // namespace velnotra_test
