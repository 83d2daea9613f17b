// Linux only: running part of a file helper test in a child process, where
// a crash, a fatal signal or a change of user cannot touch the test program
// itself.
#pragma once

#include <gtest/gtest.h>

#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace velnotra_test {

// How a child run ended: the code the child reported, or -1 when it died
// before it could report one, and its wait status.
struct ChildOutcome {
    int code = -1;
    int status = -1;

    // "reported N", or how the child ended without a report.
    std::string describe() const {
        if (code >= 0) return "reported " + std::to_string(code);
        if (status == -1) return "not run";
        if (WIFEXITED(status)) return "exit " + std::to_string(WEXITSTATUS(status));
        if (WIFSIGNALED(status)) return "killed by signal " + std::to_string(WTERMSIG(status));
        return "status " + std::to_string(status);
    }
};

// Runs body in a forked child.  body returns a code; a GoogleTest failure
// that body recorded (the child prints its messages) makes the code 1, one
// recorded before the fork does not.  The child hands the code back through
// a pipe and waits to be killed (by the parent, or with it), so that nothing of the test program's
// exit runs twice and a checker that looks at every exit (valgrind's leak check) has nothing to say
// about the child.
template <typename Body>
ChildOutcome run_in_child(Body body) {
    ChildOutcome outcome;
    int channel[2];
    if (pipe(channel) != 0) return outcome;
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        close(channel[0]);
        const ::testing::TestResult& result =
            *::testing::UnitTest::GetInstance()->current_test_info()->result();
        const int parts_before = result.total_part_count();
        unsigned char report = static_cast<unsigned char>(body());
        for (int part = parts_before; part < result.total_part_count(); ++part)
            if (result.GetTestPartResult(part).failed()) report = 1;
        std::fflush(nullptr);
        if (write(channel[1], &report, 1) == 1)
            for (;;) pause();
        _exit(127);
    }
    close(channel[1]);
    unsigned char report = 0;
    if (child > 0 && read(channel[0], &report, 1) == 1) {
        outcome.code = report;
        kill(child, SIGKILL);
    }
    close(channel[0]);
    if (child > 0) waitpid(child, &outcome.status, 0);
    return outcome;
}

// Codes of a child that could not start the unprivileged part.
inline constexpr int kNoUnprivilegedUser = 77;
inline constexpr int kDirectoryUnreachable = 78;

// The account unprivileged checks run as: nobody, in its own group only.
struct UnprivilegedUser {
    uid_t uid = 0;
    gid_t gid = 0;
    bool found = false;
};

inline UnprivilegedUser unprivileged_user() {
    UnprivilegedUser user;
    if (const passwd* entry = getpwnam("nobody")) {
        user.uid = entry->pw_uid;
        user.gid = entry->pw_gid;
        user.found = user.uid != 0;
    }
    return user;
}

// Runs body in a child as nobody (the caller must be root), after checking
// that nobody can reach dir.  A child that cannot drop its privileges
// reports kNoUnprivilegedUser, one that cannot reach dir
// kDirectoryUnreachable.
template <typename Body>
ChildOutcome run_unprivileged(const UnprivilegedUser& user, const std::string& dir, Body body) {
    return run_in_child([&] {
        if (setgroups(0, nullptr) != 0 || setgid(user.gid) != 0 || setuid(user.uid) != 0 ||
            getuid() == 0)
            return kNoUnprivilegedUser;
        if (access(dir.c_str(), R_OK | X_OK) != 0) return kDirectoryUnreachable;
        body();
        return 0;
    });
}

}  // namespace velnotra_test
