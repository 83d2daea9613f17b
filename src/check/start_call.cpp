#include "check/start_call.h"

#include <ctime>

#include "state/module_state.h"

namespace velnotra {

std::int64_t system_calendar_seconds() noexcept {
#if defined(_WIN32)
    // _time64 whatever time_t is: a 32-bit time_t would give up in 2038.
    return static_cast<std::int64_t>(_time64(nullptr));
#else
    static_assert(sizeof(std::time_t) >= sizeof(std::int64_t),
                  "the seed is the low 32 bits of a 64-bit count of seconds");
    // time() reports an unreadable clock as (time_t)-1, which is the -1 a
    // CalendarClock reports.
    return static_cast<std::int64_t>(std::time(nullptr));
#endif
}

std::uint8_t start_call(std::int32_t argument, CalendarClock clock) noexcept {
    const std::uint8_t value = start_value(argument, load_stored_check_value());
    seed_thread_random(start_seed(clock()));
    static_cast<void>(draw_thread_random());
    return value;
}

std::uint8_t start_call(std::int32_t argument) noexcept {
    return start_call(argument, system_calendar_seconds);
}

}  // namespace velnotra
