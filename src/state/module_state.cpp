#include "state/module_state.h"

#include <atomic>

#if defined(_WIN32)
#include <windows.h>
#include <winternl.h>
#endif

namespace velnotra {

namespace {
// One byte read and written whole; relaxed ordering is all the contract
// promises (a reader sees some value stored earlier by any thread).
std::atomic<std::uint8_t> stored_check_value{kInitialStoredCheckValue};
}  // namespace

std::uint8_t load_stored_check_value() noexcept {
    return stored_check_value.load(std::memory_order_relaxed);
}

void store_stored_check_value(std::uint8_t value) noexcept {
    stored_check_value.store(value, std::memory_order_relaxed);
}

#if defined(_WIN32)

// mingw's thread_local goes through emutls, which leaks a TLS slot on every
// LoadLibrary/FreeLibrary cycle.  The Win32 TLS API does not: one slot is
// taken when the module's static objects are constructed (process attach)
// and released when they are destroyed (process detach).  The 32-bit state
// lives in the slot value itself, XORed with the initial state so that a
// fresh slot (value 0) reads as state 1 and nothing is allocated per thread.
namespace {

// GCC 12 takes mingw's read of the thread block's address through the fs or
// gs segment for an access at address 0x18 or 0x30 and warns.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
void** thread_block_slots() noexcept {
    return NtCurrentTeb()->TlsSlots;
}
#pragma GCC diagnostic pop

class TlsSlot {
  public:
    TlsSlot() noexcept : index_(TlsAlloc()) {}
    ~TlsSlot() {
        if (index_ != TLS_OUT_OF_INDEXES) TlsFree(index_);
    }
    TlsSlot(const TlsSlot&) = delete;
    TlsSlot& operator=(const TlsSlot&) = delete;

    bool valid() const noexcept { return index_ != TLS_OUT_OF_INDEXES; }

    std::uint32_t load() const noexcept {
        const auto raw = reinterpret_cast<std::uintptr_t>(
            index_ < kThreadBlockSlots ? thread_block_slots()[index_] : TlsGetValue(index_));
        return static_cast<std::uint32_t>(raw) ^ kThreadRandomInitialState;
    }
    void store(std::uint32_t state) const noexcept {
        void* const raw =
            reinterpret_cast<void*>(std::uintptr_t{state ^ kThreadRandomInitialState});
        if (index_ < kThreadBlockSlots)
            thread_block_slots()[index_] = raw;
        else
            TlsSetValue(index_, raw);
    }

  private:
    // The first 64 slots are the array TlsSlots of the thread's own block
    // (the TEB of <winternl.h>), which TlsGetValue and TlsSetValue read and
    // write for them.  Reaching them directly spares two calls into the
    // system per draw, most of what a draw costs; later slots take the calls.
    static constexpr DWORD kThreadBlockSlots = 64;

    DWORD index_;
};

TlsSlot thread_random_slot;

}  // namespace

bool thread_random_available() noexcept {
    return thread_random_slot.valid();
}

std::uint32_t draw_thread_random() noexcept {
    const std::uint32_t state = thread_random_next_state(thread_random_slot.load());
    thread_random_slot.store(state);
    return thread_random_value(state);
}

void seed_thread_random(std::uint32_t seed) noexcept {
    thread_random_slot.store(seed);
}

#else

namespace {
// Trivially destructible, so it neither pins the library nor leaks on
// dlclose; each thread starts from the initial state.  The default (global
// dynamic) model is kept on purpose: initial-exec would spare a
// __tls_get_addr call per draw, but a library that hosts load with dlopen
// would then need room in the static TLS block and could fail to load in a
// process that has used it up.
thread_local std::uint32_t thread_random_state = kThreadRandomInitialState;
}  // namespace

bool thread_random_available() noexcept {
    return true;
}

std::uint32_t draw_thread_random() noexcept {
    thread_random_state = thread_random_next_state(thread_random_state);
    return thread_random_value(thread_random_state);
}

void seed_thread_random(std::uint32_t seed) noexcept {
    thread_random_state = seed;
}

#endif

}  // namespace velnotra
