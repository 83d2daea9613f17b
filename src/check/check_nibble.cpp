#include "check/check_nibble.h"

#include "state/module_state.h"

namespace velnotra {

namespace {
constexpr unsigned char kAbc[] = {'a', 'b', 'c'};
static_assert(check_nibble(kAbc, sizeof kAbc) == 9, "byte sum 294, low bits 6");
static_assert(check_nibble(nullptr, 0) == kInitialStoredCheckValue,
              "an untouched library holds the nibble of the empty text");
}  // namespace

std::uint8_t record_check_nibble(const unsigned char* data, std::size_t size) noexcept {
    const std::uint8_t nibble = check_nibble(data, size);
    store_stored_check_value(nibble);
    return nibble;
}

}  // namespace velnotra
