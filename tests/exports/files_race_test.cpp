// Writers racing for one file, and a reader beside them: the helpers' locks
// (sharing modes on Windows, flock on Linux) let one writer at a time in and
// turn the others away with -1, so no read and no final file is ever a mix
// of two texts.
#include <gtest/gtest.h>

#include <chrono>

#include "files_race.h"
#include "files_scratch.h"

namespace {

using velnotra_test::RaceTally;
using velnotra_test::ScratchDir;

void expect_no_mix(const RaceTally& tally) {
    SCOPED_TRACE(tally.describe());
    EXPECT_EQ(tally.mixed_reads, 0);
    EXPECT_EQ(tally.mixed_files, 0);
    EXPECT_EQ(tally.files_of_losers, 0);
    EXPECT_EQ(tally.odd_writes, 0) << "a write gave neither n + 1 nor -1";
    EXPECT_GT(tally.writes, tally.refused_writes) << "no write got through at all";
    EXPECT_GT(tally.reads, 0);
}

TEST(FileRace, EightWritingThreadsAndAReader) {
    ScratchDir dir;
    const RaceTally tally =
        velnotra_test::race_threads(dir.path("raced.txt"), 8, 250, std::chrono::seconds(20));
    expect_no_mix(tally);
    std::printf("%s\n", tally.describe().c_str());
}

#if !defined(_WIN32)
TEST(FileRace, SixWritingProcessesInRounds) {
    ScratchDir dir;
    const RaceTally tally = velnotra_test::race_processes(dir.path("raced.txt"), 6, 200);
    EXPECT_EQ(tally.files, 200) << "the rounds did not all run";
    expect_no_mix(tally);
    std::printf("%s\n", tally.describe().c_str());
}
#endif

}  // namespace
