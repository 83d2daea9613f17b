// The start call: its start value, and the clock seed it gives the calling
// thread's generator (one draw discarded).
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <ctime>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "check/start_call.h"
#include "guarded_buffer.h"
#include "state/module_state.h"
#include "velnotra.h"

namespace {

using velnotra_test::GuardedBuffer;

// The generator written out here, apart from the library's: draws 1, 2, ...
// of a sequence seeded with seed.
std::uint32_t nth_draw(std::uint32_t seed, int n) {
    std::uint32_t state = seed;
    for (int i = 0; i < n; ++i) state = state * 214013u + 2531011u;
    return (state >> 16) & 0x7FFFu;
}

// The fourth length-header byte that draw n of that sequence gives.
std::int32_t nth_key_byte(std::uint32_t seed, int n) {
    return static_cast<std::int32_t>(0x80u | (3u + nth_draw(seed, n) % 61u));
}

std::uint32_t low_32_bits(std::int64_t seconds) {
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(seconds));
}

std::int64_t now() {
    return static_cast<std::int64_t>(std::time(nullptr));
}

// A clock that reads whatever the test sets; set before the thread that
// uses it starts.
std::int64_t fake_seconds = 0;
std::int64_t fake_clock() noexcept {
    return fake_seconds;
}

TEST(StartCall, SeedsTheLow32BitsOfTheClockAndDiscardsOneDraw) {
    struct Case {
        std::int64_t seconds;
        std::uint32_t seed;
    };
    const Case cases[] = {
        {0, 0},
        {1, 1},
        {1700000000, 1700000000},   // 2023
        {0xFFFFFFFF, 0xFFFFFFFFu},  // 2106, still 32 bits
        {0x100000005, 5},           // a second later than 32 bits reach
        {-1, 0xFFFFFFFFu},          // the clock cannot be read
        {INT64_MAX, 0xFFFFFFFFu},
        {INT64_MIN, 0},
    };
    for (const Case& c : cases) {
        fake_seconds = c.seconds;
        std::array<std::uint32_t, 3> draws{};
        std::thread([&] {
            velnotra::start_call(7, fake_clock);
            for (std::uint32_t& draw : draws) draw = velnotra::draw_thread_random();
        }).join();
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(draws[i], nth_draw(c.seed, i + 2)) << c.seconds << " draw " << i + 1;
    }
}

TEST(StartCall, UnreadableClockStillGivesTheStartValue) {
    velnotra::store_stored_check_value(9);
    std::thread([] {
        const velnotra::CalendarClock broken = []() noexcept -> std::int64_t { return -1; };
        EXPECT_EQ(velnotra::start_call(3, broken), 27);
        EXPECT_EQ(velnotra::draw_thread_random(), nth_draw(0xFFFFFFFFu, 2));
    }).join();
    velnotra::store_stored_check_value(velnotra::kInitialStoredCheckValue);
}

TEST(StartCall, TwoCallsInOneSecondSeedTheSameState) {
    fake_seconds = 1234567890;
    std::thread([] {
        velnotra::start_call(1, fake_clock);
        const std::uint32_t first = velnotra::draw_thread_random();
        velnotra::draw_thread_random();
        velnotra::start_call(200, fake_clock);
        EXPECT_EQ(velnotra::draw_thread_random(), first);
    }).join();
}

TEST(StartCall, SystemClockCountsSecondsSince1970) {
    const std::int64_t before = now();
    const std::int64_t seconds = velnotra::system_calendar_seconds();
    const std::int64_t after = now();
    EXPECT_LE(before, seconds);
    EXPECT_LE(seconds, after);
    EXPECT_GT(seconds, 1700000000);  // later than November 2023
}

struct StartValueCase {
    std::string text;  // stored first by x0279087
    std::int32_t argument;
    std::int32_t start_value;
};

TEST(StartCallExport, StartValueOnEveryThread) {
    const StartValueCase cases[] = {
        {"abc", 3, 27},      {"abc", 0x103, 27},  // only the low 8 bits count
        {"abc", 0xFF, 247},  {"abc", 0x1FF, 247}, {"abc", -1, 247}, {"123456789", 0x90, 0x20},
        {"123456789", 0, 0}, {"", 0xFF, 241},    // 15 * 255 = 3825
        {"", INT32_MIN, 0},  {"\xFF", 0xFF, 0},  // nibble 0
    };
    for (const StartValueCase& c : cases) {
        GuardedBuffer text = GuardedBuffer::text(c.text);
        x0279087(text.data());
        std::vector<std::int32_t> results(4, -1);
        std::vector<std::thread> threads;
        for (std::int32_t& result : results)
            threads.emplace_back([&result, &c] { result = o0505139(c.argument); });
        for (std::thread& thread : threads) thread.join();
        for (std::int32_t result : results)
            EXPECT_EQ(result, c.start_value) << c.text << " " << c.argument;
    }
}

// The clock is read between two readings of the test's own, so the seed is
// one of the seconds they bracket; the keys of the next four headers follow
// draws 2 to 5 of that second's sequence.
TEST(StartCallExport, NextHeaderKeysFollowTheClockSeed) {
    std::thread([] {
        const std::int64_t before = now();
        o0505139(5);
        const std::int64_t after = now();
        std::array<std::int32_t, 4> keys{};
        char header[4];
        for (std::int32_t& key : keys) key = b0388011(100, header);

        bool matched = false;
        for (std::int64_t second = before; second <= after && !matched; ++second) {
            const std::uint32_t seed = low_32_bits(second);
            matched = true;
            for (int i = 0; i < 4; ++i) matched = matched && keys[i] == nth_key_byte(seed, i + 2);
        }
        EXPECT_TRUE(matched) << "keys " << keys[0] << " " << keys[1] << " " << keys[2] << " "
                             << keys[3] << " between seconds " << before << " and " << after;
    }).join();
}

TEST(StartCallExport, LeavesOtherThreadsAlone) {
    std::promise<void> drew_once;
    std::promise<void> started;
    std::array<std::int32_t, 2> other_keys{};
    std::thread other([&] {
        char header[4];
        other_keys[0] = b0388011(1, header);
        drew_once.set_value();
        started.get_future().wait();
        other_keys[1] = b0388011(1, header);
    });
    drew_once.get_future().wait();
    std::thread([] { o0505139(1); }).join();
    started.set_value();
    other.join();
    // A fresh thread draws 41 first and 18467 second.
    EXPECT_EQ(other_keys[0], 0x80 | 44);
    EXPECT_EQ(other_keys[1], 0x80 | 48);

    std::int32_t fresh_key = 0;
    std::thread([&] {
        char header[4];
        fresh_key = b0388011(1, header);
    }).join();
    EXPECT_EQ(fresh_key, 0x80 | 44);
}

}  // namespace
