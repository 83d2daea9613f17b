// Linux: a write whose reader goes away must fail with -1 and never end the
// host with SIGPIPE, whatever the host does with that signal.  Each case runs
// in a child process with SIGPIPE at its default disposition, so a failure
// shows as the child killed by signal 13.
#if !defined(_WIN32)

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "files_child.h"
#include "files_scratch.h"
#include "velnotra.h"

namespace {

using velnotra_test::ChildOutcome;
using velnotra_test::ScratchDir;

bool broken_pipe_blocked() {
    sigset_t mask;
    return pthread_sigmask(SIG_BLOCK, nullptr, &mask) == 0 && sigismember(&mask, SIGPIPE) == 1;
}

bool broken_pipe_pending() {
    sigset_t pending;
    return sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1;
}

// Writes a text far longer than a pipe holds into a FIFO whose reader waits
// for the first bytes and then goes: the write meets a pipe without a
// reader.
std::int32_t write_to_a_reader_that_goes(const std::string& fifo) {
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    EXPECT_GE(reader, 0);
    std::thread leaver([reader] {
        pollfd wait_for_data = {reader, POLLIN, 0};
        poll(&wait_for_data, 1, 10000);
        close(reader);
    });
    const std::string text(4 << 20, 'p');
    const std::int32_t result = q0197935(text.c_str(), fifo.c_str());
    leaver.join();
    return result;
}

struct BrokenPipeCase {
    const char* what;
    bool host_blocks;      // the host has SIGPIPE blocked around the call
    bool pending_already;  // and one of its own pending
};

TEST(FileHelpersWrite, BrokenPipeGivesMinusOneAndNoSignal) {
    const BrokenPipeCase cases[] = {
        {"default disposition, not blocked", false, false},
        {"blocked by the host", true, false},
        {"blocked, with the host's own SIGPIPE pending", true, true},
    };
    for (const BrokenPipeCase& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        const std::string fifo = dir.path("fifo");
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        const ChildOutcome outcome = velnotra_test::run_in_child([&] {
            signal(SIGPIPE, SIG_DFL);
            sigset_t broken_pipe;
            sigemptyset(&broken_pipe);
            sigaddset(&broken_pipe, SIGPIPE);
            pthread_sigmask(c.host_blocks ? SIG_BLOCK : SIG_UNBLOCK, &broken_pipe, nullptr);
            if (c.pending_already) raise(SIGPIPE);
            EXPECT_EQ(write_to_a_reader_that_goes(fifo), -1);
            // The thread's mask is as the host left it, and only the host's
            // own SIGPIPE is pending.
            EXPECT_EQ(broken_pipe_blocked(), c.host_blocks);
            EXPECT_EQ(broken_pipe_pending(), c.pending_already);
            return 0;
        });
        EXPECT_EQ(outcome.code, 0) << "the child: " << outcome.describe();
    }
}

}  // namespace

#endif
