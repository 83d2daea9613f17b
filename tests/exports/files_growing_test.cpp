// The read pattern that the header shows C hosts: hold the file against
// writers, measure it, read it into exactly size + 1 bytes, release it.  A
// writer keeps replacing the file with ever longer texts meanwhile; the
// buffer ends at an inaccessible page, so one byte of growth between the
// two calls would fault.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>

#include "files_opener.h"
#include "files_scratch.h"
#include "guarded_buffer.h"
#include "velnotra.h"

namespace {

using velnotra_test::GuardedBuffer;
using velnotra_test::OtherOpener;
using velnotra_test::put_file;
using velnotra_test::ScratchDir;

TEST(FileHelpersRead, HeldFileCannotGrowBetweenMeasureAndRead) {
    ScratchDir dir;
    const std::string path = dir.path("growing.txt");
    put_file(path, "w");
    std::atomic<bool> done{false};
    std::thread writer([&] {
        for (std::size_t length = 1; !done; length = length % 20000 + 1) {
            const std::string text(length, 'w');
            q0197935(text.c_str(), path.c_str());
        }
    });
    // Stops the writer on every way out of the test, a failed assertion too.
    struct StopWriter {
        std::atomic<bool>& done;
        std::thread& writer;
        ~StopWriter() {
            done = true;
            writer.join();
        }
    } stop_writer{done, writer};
    // On a loaded machine the writer may be preempted while it holds the
    // file, so the reader waits a little after each refusal and counts its
    // reads, not its attempts, against a generous deadline.
    int reads = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (reads < 500 && std::chrono::steady_clock::now() < deadline) {
        const OtherOpener hold(path, velnotra_test::host_read_hold());
        if (!hold.opened()) {  // the writer holds the file just now
            std::this_thread::sleep_for(std::chrono::microseconds(50));
            continue;
        }
        const std::int32_t size = u0181676(path.c_str());
        ASSERT_GE(size, 0);
        GuardedBuffer out(static_cast<std::size_t>(size) + 1);
        ASSERT_EQ(n0675811(path.c_str(), out.data()), size + 1);
        EXPECT_EQ(out.str(), std::string(static_cast<std::size_t>(size), 'w') + '\0');
        ++reads;
    }
    EXPECT_GT(reads, 0);
}

}  // namespace
