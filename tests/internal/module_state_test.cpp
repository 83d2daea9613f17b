// The per-thread generator and the stored check value.
#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <vector>

#include "state/module_state.h"

namespace {

using velnotra::draw_thread_random;
using velnotra::seed_thread_random;

TEST(ThreadRandom, FreshThreadDrawsTheSequenceOfStateOne) {
    std::vector<std::uint32_t> draws;
    std::thread([&] {
        for (int i = 0; i < 3; ++i) draws.push_back(draw_thread_random());
    }).join();
    EXPECT_EQ(draws, (std::vector<std::uint32_t>{41, 18467, 6334}));
}

TEST(ThreadRandom, SeedReplacesTheState) {
    std::thread([] {
        seed_thread_random(0);
        EXPECT_EQ(draw_thread_random(), 38u);
        seed_thread_random(1);
        EXPECT_EQ(draw_thread_random(), 41u);
        seed_thread_random(0xFFFFFFFFu);
        EXPECT_EQ(draw_thread_random(),
                  velnotra::thread_random_value(velnotra::thread_random_next_state(0xFFFFFFFFu)));
    }).join();
}

TEST(ThreadRandom, SeedingOneThreadLeavesOthersAlone) {
    std::uint32_t other_first = 0;
    std::thread seeded([] {
        seed_thread_random(12345);
        draw_thread_random();
    });
    seeded.join();
    std::thread([&] { other_first = draw_thread_random(); }).join();
    EXPECT_EQ(other_first, 41u);
}

TEST(StoredCheckValue, StartsAtTheNibbleOfTheEmptyText) {
    // Runs in a process where nothing stored a value yet only when first; the
    // load-time value is a constant, so check the constant and the store.
    EXPECT_EQ(velnotra::kInitialStoredCheckValue, 15);
    velnotra::store_stored_check_value(9);
    EXPECT_EQ(velnotra::load_stored_check_value(), 9);
    velnotra::store_stored_check_value(velnotra::kInitialStoredCheckValue);
}

}  // namespace
