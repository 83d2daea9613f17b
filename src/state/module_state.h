// The two pieces of state that outlive a call: the stored check value (one
// byte shared by all threads) and the per-thread random generator.
#pragma once

#include <cstdint>

namespace velnotra {

// The value StoredCheckValue holds from load until the first check-nibble
// call replaces it: 15, the check nibble of the empty text, so an untouched
// library behaves as if the nibble of an empty text had been stored.
inline constexpr std::uint8_t kInitialStoredCheckValue = 15;

std::uint8_t load_stored_check_value() noexcept;
void store_stored_check_value(std::uint8_t value) noexcept;

// ThreadRandom: a linear congruential generator with one 32-bit state per
// thread, 1 when a thread first uses it.
inline constexpr std::uint32_t kThreadRandomInitialState = 1;

// One LCG step; pure, so tests and fast paths can reason about sequences.
constexpr std::uint32_t thread_random_next_state(std::uint32_t state) noexcept {
    return state * 214013u + 2531011u;
}
constexpr std::uint32_t thread_random_value(std::uint32_t state) noexcept {
    return (state >> 16) & 0x7FFFu;
}

// Advances the calling thread's generator and returns a value in 0..32767.
std::uint32_t draw_thread_random() noexcept;
// Replaces the calling thread's generator state.
void seed_thread_random(std::uint32_t seed) noexcept;

// Whether per-thread storage could be set up when the module was loaded.
// Only Windows can fail here (no TLS slot left); the module entry then
// refuses the load instead of running with a broken generator.
bool thread_random_available() noexcept;

}  // namespace velnotra
