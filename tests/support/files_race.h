// Racing writers and readers of one file through the file helpers, for the
// race tests and the longer stress runs (files_race_stress).  Every writer
// writes a text of its own, one letter at a length of its own; a read or a
// final file that is not exactly one writer's whole text is a mix.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "velnotra.h"

#if !defined(_WIN32)
#include <signal.h>
#include <sys/prctl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace velnotra_test {

// Lengths that differ by more than a page, so that a mix shows in the length
// as well as in the letters.
inline std::string racer_text(int racer) {
    return std::string(20000 + 4099 * static_cast<std::size_t>(racer),
                       static_cast<char>('A' + racer));
}

// The racer whose whole text bytes are, or -1 for a mix.
inline int whose_text(const std::string& bytes, int racers) {
    for (int racer = 0; racer < racers; ++racer)
        if (bytes == racer_text(racer)) return racer;
    return -1;
}

struct RaceTally {
    long writes = 0;
    long refused_writes = 0;  // -1
    long odd_writes = 0;      // neither n + 1 nor -1
    long reads = 0;
    long refused_reads = 0;  // -1
    long mixed_reads = 0;
    long files = 0;  // final files looked at
    long mixed_files = 0;
    long files_of_losers = 0;  // holding the text of a write that gave -1

    void add(const RaceTally& other) {
        writes += other.writes;
        refused_writes += other.refused_writes;
        odd_writes += other.odd_writes;
        reads += other.reads;
        refused_reads += other.refused_reads;
        mixed_reads += other.mixed_reads;
        files += other.files;
        mixed_files += other.mixed_files;
        files_of_losers += other.files_of_losers;
    }

    std::string describe() const {
        return std::to_string(writes) + " writes (" + std::to_string(refused_writes) +
               " gave -1, " + std::to_string(odd_writes) + " other results), " +
               std::to_string(reads) + " reads (" + std::to_string(refused_reads) + " gave -1, " +
               std::to_string(mixed_reads) + " mixed), " + std::to_string(files) +
               " final files (" + std::to_string(mixed_files) + " mixed, " +
               std::to_string(files_of_losers) + " of a write that gave -1)";
    }
};

// One write of the racer's text, counted.
inline void race_write(const std::string& path, int racer, RaceTally& tally) {
    const std::string text = racer_text(racer);
    const std::int32_t result = q0197935(text.c_str(), path.c_str());
    ++tally.writes;
    if (result == -1)
        ++tally.refused_writes;
    else if (result != static_cast<std::int32_t>(text.size()) + 1)
        ++tally.odd_writes;
}

// One read into a buffer that holds the longest text, so that a file that
// changes between measuring and reading cannot overrun it.
inline void race_read(const std::string& path, int racers, std::vector<char>& buffer,
                      RaceTally& tally) {
    buffer.assign(racer_text(racers - 1).size() + 1, '\0');
    const std::int32_t result = n0675811(path.c_str(), buffer.data());
    ++tally.reads;
    if (result == -1) {
        ++tally.refused_reads;
        return;
    }
    const std::string bytes(buffer.data(), static_cast<std::size_t>(result - 1));
    if (whose_text(bytes, racers) < 0) ++tally.mixed_reads;
}

// Looks at the file once the racers are done; losers[k] says that racer k
// was told -1 for its last write (empty: not known).
inline void check_final_file(const std::string& path, int racers, const std::vector<bool>& losers,
                             RaceTally& tally) {
    std::string bytes;
    if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
        char chunk[8192];
        for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, file)) > 0;)
            bytes.append(chunk, got);
        std::fclose(file);
    }
    ++tally.files;
    const int racer = whose_text(bytes, racers);
    if (racer < 0)
        ++tally.mixed_files;
    else if (!losers.empty() && losers[static_cast<std::size_t>(racer)])
        ++tally.files_of_losers;
}

// writers threads write their texts to path, each until it has written
// rounds times or the time is up, while one more thread reads the file until
// the writers are done.  The file starts with writer 0's text.
inline RaceTally race_threads(const std::string& path, int writers, long rounds,
                              std::chrono::milliseconds time) {
    RaceTally start;
    race_write(path, 0, start);
    const auto deadline = std::chrono::steady_clock::now() + time;
    std::vector<RaceTally> tallies(static_cast<std::size_t>(writers) + 1);
    std::atomic<int> running{writers};
    std::vector<std::thread> threads;
    for (int writer = 0; writer < writers; ++writer) {
        threads.emplace_back([&, writer] {
            RaceTally& tally = tallies[static_cast<std::size_t>(writer)];
            for (long round = 0; round < rounds && std::chrono::steady_clock::now() < deadline;
                 ++round)
                race_write(path, writer, tally);
            --running;
        });
    }
    threads.emplace_back([&] {
        std::vector<char> buffer;
        while (running > 0) race_read(path, writers, buffer, tallies.back());
    });
    for (std::thread& thread : threads) thread.join();
    RaceTally total;
    for (const RaceTally& tally : tallies) total.add(tally);
    check_final_file(path, writers, {}, total);
    return total;
}

#if !defined(_WIN32)
// processes child processes race in rounds: at each round every child
// writes its text once and then reads the file once, all at about the same
// time, and the file is looked at when all are done.  Children report each
// round's counts back through a pipe.
inline RaceTally race_processes(const std::string& path, int processes, long rounds) {
    struct Child {
        pid_t pid = -1;
        int go = -1;      // the parent writes a byte per round
        int report = -1;  // the child answers with its round's tally
    };
    std::vector<Child> children;
    std::fflush(nullptr);
    for (int racer = 0; racer < processes; ++racer) {
        int go[2], report[2];
        if (pipe(go) != 0) break;
        if (pipe(report) != 0) {
            close(go[0]);
            close(go[1]);
            break;
        }
        const pid_t pid = fork();
        if (pid == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            close(go[1]);
            close(report[0]);
            // The other children's ends are no business of this one.
            for (const Child& sibling : children) {
                close(sibling.go);
                close(sibling.report);
            }
            std::vector<char> buffer;
            for (char command; read(go[0], &command, 1) == 1;) {
                RaceTally tally;
                race_write(path, racer, tally);
                race_read(path, processes, buffer, tally);
                if (write(report[1], &tally, sizeof tally) != sizeof tally) break;
            }
            // Nothing of the test program's exit may run in a child: it
            // waits for the parent to kill it, or dies with the parent.
            for (;;) pause();
        }
        close(go[0]);
        close(report[1]);
        children.push_back({pid, go[1], report[0]});
    }
    RaceTally total;
    bool racing = static_cast<int>(children.size()) == processes;
    for (long round = 0; racing && round < rounds; ++round) {
        for (const Child& child : children) racing = racing && write(child.go, "\1", 1) == 1;
        std::vector<bool> losers;
        for (const Child& child : children) {
            RaceTally tally;
            racing = racing && read(child.report, &tally, sizeof tally) == sizeof tally;
            total.add(tally);
            losers.push_back(tally.refused_writes > 0);
        }
        if (racing) check_final_file(path, processes, losers, total);
    }
    for (const Child& child : children) {
        kill(child.pid, SIGKILL);
        close(child.go);
        close(child.report);
        waitpid(child.pid, nullptr, 0);
    }
    return total;
}
#endif

}  // namespace velnotra_test
