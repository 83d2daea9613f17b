// Longer races than the test suite runs, for figures: writers racing for one
// file beside a reader (threads), or processes racing in rounds (Linux).
//
//   velnotra_files_race_stress threads [WRITERS [SECONDS]]      (8, 5)
//   velnotra_files_race_stress processes [PROCESSES [ROUNDS]]   (6, 2000)
//
// Prints the counts of writes, reads and final files, with the mixed ones
// and those that gave -1; exits 1 when anything was mixed.
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "files_race.h"

#if defined(_WIN32)
#include <process.h>
#define getpid _getpid
#else
#include <unistd.h>
#endif

namespace {

long argument(int argc, char** argv, int index, long fallback) {
    return argc > index ? std::strtol(argv[index], nullptr, 10) : fallback;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "threads";
    const std::string path =
        (std::filesystem::temp_directory_path() /
         ("velnotra-race-" + std::to_string(static_cast<long>(getpid())) + ".txt"))
            .string();
    velnotra_test::RaceTally tally;
    const auto start = std::chrono::steady_clock::now();
    if (mode == "threads") {
        const long writers = argument(argc, argv, 2, 8);
        const long seconds = argument(argc, argv, 3, 5);
        tally = velnotra_test::race_threads(path, static_cast<int>(writers), LONG_MAX,
                                            std::chrono::seconds(seconds));
        std::printf("%ld threads writing + 1 reading: ", writers);
#if !defined(_WIN32)
    } else if (mode == "processes") {
        const long processes = argument(argc, argv, 2, 6);
        const long rounds = argument(argc, argv, 3, 2000);
        tally = velnotra_test::race_processes(path, static_cast<int>(processes), rounds);
        std::printf("%ld processes x %ld rounds: ", processes, rounds);
#endif
    } else {
        std::fprintf(stderr, "usage: %s threads|processes [COUNT [SECONDS|ROUNDS]]\n", argv[0]);
        return 2;
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    std::printf("%s in %.1f s\n", tally.describe().c_str(), took.count());
    std::remove(path.c_str());
    const bool mixed = tally.mixed_reads + tally.mixed_files + tally.files_of_losers > 0;
    return mixed || tally.odd_writes > 0 ? 1 : 0;
}
