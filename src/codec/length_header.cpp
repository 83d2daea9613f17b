#include "codec/length_header.h"

#include "state/module_state.h"

namespace velnotra {

namespace {

// Keys run from 3 to 63: a draw of 0..32767 folded into 61 values.
constexpr std::uint32_t kKeyBase = 3;
constexpr std::uint32_t kKeyRange = 61;

// Six bits of the count, taken from its two's-complement form.
constexpr unsigned char header_byte(std::int32_t count, int shift, std::uint8_t mask) noexcept {
    const auto bits = static_cast<std::uint32_t>(count) >> shift;
    return static_cast<unsigned char>(((bits ^ mask) & 0x3Fu) | 0x80u);
}

}  // namespace

std::uint8_t write_length_header(std::int32_t count, std::uint8_t key,
                                 unsigned char* out) noexcept {
    const std::uint8_t mask = length_header_mask(key);
    out[0] = header_byte(count, 0, mask);
    out[1] = header_byte(count, 6, mask);
    out[2] = header_byte(count, 12, mask);
    out[3] = static_cast<unsigned char>(key | 0x80u);
    return out[3];
}

std::uint8_t write_length_header(std::int32_t count, unsigned char* out) noexcept {
    const auto key = static_cast<std::uint8_t>(kKeyBase + draw_thread_random() % kKeyRange);
    return write_length_header(count, key, out);
}

}  // namespace velnotra
