// The platform side of the file helpers: opening a file as a buffered binary
// stream of the C runtime with the sharing the helpers promise, and taking
// its length with 64-bit positions on every build.
//
// Windows: reading opens with "rb" and denies writers to everyone else for
// as long as the stream is open; writing opens with "wb" and denies everyone
// else.  An open that meets a conflicting holder fails at once.  Paths go to
// the runtime's narrow functions untouched (the ANSI code page).
//
// Linux has no sharing modes; the same rules hold among the callers of the
// helpers through advisory locks (flock) on regular files: reading takes a
// shared lock, writing an exclusive one before it truncates the file, and
// a lock that another holder stands in the way of fails the open at once.
// Openers that take no such lock are not stopped.  Paths go to the kernel
// untouched.  Neither open waits: a FIFO without a partner fails instead of
// blocking.
#pragma once

#include <cstdint>
#include <cstdio>

#if !defined(_WIN32)
#include <signal.h>
#endif

namespace velnotra {

// Opens an existing regular file for reading ("rb").  Anything else that
// the path may name (a directory, a device, a FIFO, a socket) gives
// nullptr: only a regular file has a length that describes its contents.
std::FILE* open_stream_for_reading(const char* path) noexcept;

// Opens a file for writing ("wb"), creating it or truncating it to length 0.
// Devices are accepted (writing to one is meaningful); a directory is not.
// An open refused for a conflicting holder leaves the file as it was.
std::FILE* open_stream_for_writing(const char* path) noexcept;

// Keeps the writes of one helper call from ending the host with SIGPIPE
// when the reader of a pipe has gone; the write then just fails (EPIPE).
// While a guard lives, SIGPIPE is blocked for the calling thread; when it
// ends, a SIGPIPE that became pending meanwhile is taken and the thread's
// signal mask restored.  One that was pending before belongs to the host
// and stays.  Does nothing on Windows, which has no such signal.
class BrokenPipeGuard {
  public:
#if defined(_WIN32)
    BrokenPipeGuard() noexcept {}
#else
    BrokenPipeGuard() noexcept;
    ~BrokenPipeGuard();
#endif
    BrokenPipeGuard(const BrokenPipeGuard&) = delete;
    BrokenPipeGuard& operator=(const BrokenPipeGuard&) = delete;

#if !defined(_WIN32)
  private:
    sigset_t previous_mask_;
    bool blocked_ = false;
    bool was_pending_ = false;
#endif
};

// Moves the stream's position to the end and returns that position, the
// file's length in bytes, or -1 when the runtime cannot seek or tell.
std::int64_t stream_length(std::FILE* stream) noexcept;

// Moves the stream's position back to the first byte.
bool rewind_stream(std::FILE* stream) noexcept;

}  // namespace velnotra
