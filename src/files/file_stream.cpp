// Opening, measuring and rewinding the helpers' streams, one section per
// platform.
#if !defined(_WIN32) && !defined(_FILE_OFFSET_BITS)
// 64-bit off_t for fseeko/ftello/fstat and large-file opens on a 32-bit
// Linux build too.  Must come before the first system header.
#define _FILE_OFFSET_BITS 64
#endif

#include "files/file_stream.h"

#if defined(_WIN32)
#include <share.h>
#include <sys/stat.h>
#include <sys/types.h>
#else
#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#endif

namespace velnotra {

#if defined(_WIN32)

namespace {

// msvcrt reports a disk file as _S_IFREG, a directory as _S_IFDIR, a
// character device (NUL, CON, COM1) as _S_IFCHR and a pipe as _S_IFIFO.
bool is_regular_file(std::FILE* stream) noexcept {
    struct _stati64 info;
    if (_fstati64(_fileno(stream), &info) != 0) return false;
    return (info.st_mode & _S_IFMT) == _S_IFREG;
}

}  // namespace

std::FILE* open_stream_for_reading(const char* path) noexcept {
    // _SH_DENYWR: FILE_SHARE_READ only.  Others may read alongside; anyone
    // who holds the file for writing makes this open fail, and nobody can
    // open it for writing while the stream is open.
    std::FILE* stream = _fsopen(path, "rb", _SH_DENYWR);
    if (stream != nullptr && !is_regular_file(stream)) {
        std::fclose(stream);
        return nullptr;
    }
    return stream;
}

std::FILE* open_stream_for_writing(const char* path) noexcept {
    // _SH_DENYRW: no sharing at all, in either direction.
    return _fsopen(path, "wb", _SH_DENYRW);
}

std::int64_t stream_length(std::FILE* stream) noexcept {
    if (_fseeki64(stream, 0, SEEK_END) != 0) return -1;
    return _ftelli64(stream);
}

bool rewind_stream(std::FILE* stream) noexcept {
    return _fseeki64(stream, 0, SEEK_SET) == 0;
}

#else

static_assert(sizeof(off_t) == 8, "file positions must be 64-bit on every Linux build");

namespace {

// Wraps an open descriptor in a stream; the descriptor is closed if that
// fails, so the caller never has to.
std::FILE* stream_from_descriptor(int descriptor, const char* mode) noexcept {
    if (descriptor < 0) return nullptr;
    std::FILE* stream = ::fdopen(descriptor, mode);
    if (stream == nullptr) ::close(descriptor);
    return stream;
}

bool clear_nonblocking(int descriptor) noexcept {
    const int flags = ::fcntl(descriptor, F_GETFL);
    return flags != -1 && ::fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) != -1;
}

// Takes the helpers' advisory lock (LOCK_SH or LOCK_EX) without waiting.
// Fails when another holder's lock stands in the way, or when the kernel
// has no room for the lock.  A file system that keeps no such locks at all
// leaves the file unlocked, as every file was before the helpers took
// locks: refusing every write there would be worse than the race.
bool lock_without_waiting(int descriptor, int operation) noexcept {
    while (::flock(descriptor, operation | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        return errno != EWOULDBLOCK && errno != ENOLCK;
    }
    return true;
}

bool is_regular_file(int descriptor) noexcept {
    struct stat info;
    return ::fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode);
}

// A regular file is truncated only once the exclusive lock is held, so a
// write refused for a conflict cuts nothing.  Anything else (a device, a
// FIFO) is written as it stands, as O_TRUNC would leave it too.
bool claim_for_writing(int descriptor) noexcept {
    struct stat info;
    if (::fstat(descriptor, &info) != 0) return false;
    if (!S_ISREG(info.st_mode)) return true;
    return lock_without_waiting(descriptor, LOCK_EX) && ::ftruncate(descriptor, 0) == 0;
}

sigset_t broken_pipe_only() noexcept {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGPIPE);
    return signals;
}

bool broken_pipe_pending() noexcept {
    sigset_t pending;
    return sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1;
}

}  // namespace

// The opens are the ones fopen makes for "rb" and "wb", plus O_CLOEXEC (a
// child that another host thread starts must not inherit the file),
// O_NOCTTY, and O_NONBLOCK so that opening a FIFO never waits for its other
// end.

std::FILE* open_stream_for_reading(const char* path) noexcept {
    const int descriptor = ::open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (descriptor < 0) return nullptr;
    // Opening a directory for reading succeeds on Linux, so look at what was
    // opened.  Only regular files pass, and O_NONBLOCK means nothing for
    // them, so it may stay set.  The shared lock lasts until the stream is
    // closed.
    if (!is_regular_file(descriptor) || !lock_without_waiting(descriptor, LOCK_SH)) {
        ::close(descriptor);
        return nullptr;
    }
    return stream_from_descriptor(descriptor, "rb");
}

std::FILE* open_stream_for_writing(const char* path) noexcept {
    // A directory fails here (EISDIR); a FIFO without a reader fails
    // (ENXIO) instead of blocking.  New files get 0666 less the umask.  No
    // O_TRUNC: that would cut the file before its lock is decided.
    const int descriptor =
        ::open(path, O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
    if (descriptor < 0) return nullptr;
    // A device or FIFO would otherwise take partial, non-blocking writes.
    if (!clear_nonblocking(descriptor) || !claim_for_writing(descriptor)) {
        ::close(descriptor);
        return nullptr;
    }
    return stream_from_descriptor(descriptor, "wb");
}

BrokenPipeGuard::BrokenPipeGuard() noexcept {
    const sigset_t broken_pipe = broken_pipe_only();
    blocked_ = ::pthread_sigmask(SIG_BLOCK, &broken_pipe, &previous_mask_) == 0;
    was_pending_ = broken_pipe_pending();
}

BrokenPipeGuard::~BrokenPipeGuard() {
    if (!blocked_) return;
    if (!was_pending_ && broken_pipe_pending()) {
        const sigset_t broken_pipe = broken_pipe_only();
        const timespec no_wait = {0, 0};
        while (::sigtimedwait(&broken_pipe, nullptr, &no_wait) == -1 && errno == EINTR) {
        }
    }
    ::pthread_sigmask(SIG_SETMASK, &previous_mask_, nullptr);
}

std::int64_t stream_length(std::FILE* stream) noexcept {
    if (::fseeko(stream, 0, SEEK_END) != 0) return -1;
    return static_cast<std::int64_t>(::ftello(stream));
}

bool rewind_stream(std::FILE* stream) noexcept {
    return ::fseeko(stream, 0, SEEK_SET) == 0;
}

#endif

}  // namespace velnotra
