// The one dispatch shape of every family: a function pointer that starts at
// a trampoline, which chooses the kernel, stores it and calls it.
//
//     using Crc32 = DispatchedFunction<std::uint32_t(std::uint32_t, ...), choose_crc32>;
//     Crc32::call(reg, data, size);
//
// choose() returns the function for this processor; it runs on the first
// call only (or again after reset()).  The pointer is a constant-initialised
// lock-free atomic: nothing runs at load or unload, a call costs one relaxed
// load and an indirect call, and concurrent first calls at worst choose
// twice, storing the same function.
#pragma once

#include <atomic>

namespace velnotra {

template <typename Signature, auto choose>
class DispatchedFunction;

template <typename Result, typename... Args, auto choose>
class DispatchedFunction<Result(Args...), choose> {
  public:
    using Function = Result (*)(Args...) noexcept;

    static Result call(Args... args) noexcept {
        return pointer.load(std::memory_order_relaxed)(args...);
    }

    // The function calls run now, choosing it if no call has yet.
    static Function current() noexcept {
        Function function = pointer.load(std::memory_order_relaxed);
        if (function == trampoline) {
            function = choose();
            pointer.store(function, std::memory_order_relaxed);
        }
        return function;
    }

    // For the test switches: every later call runs function, or chooses
    // again after reset().
    static void use(Function function) noexcept {
        pointer.store(function, std::memory_order_relaxed);
    }
    static void reset() noexcept { pointer.store(trampoline, std::memory_order_relaxed); }

  private:
    static Result trampoline(Args... args) noexcept {
        const Function function = choose();
        pointer.store(function, std::memory_order_relaxed);
        return function(args...);
    }

    static inline std::atomic<Function> pointer{trampoline};
    static_assert(std::atomic<Function>::is_always_lock_free);
};

}  // namespace velnotra
