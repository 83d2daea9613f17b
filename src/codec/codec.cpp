#include "codec/codec.h"

#include "base/measure.h"
#include "codec/codec_kernels.h"
#include "codec/length_header.h"

namespace velnotra {

namespace {

unsigned char count_header(std::size_t payload_size) noexcept {
    return static_cast<unsigned char>((payload_size & 0x7Fu) | 0x80u);
}

std::int32_t length_header_count(std::size_t payload_size) noexcept {
    return static_cast<std::int32_t>(payload_size &
                                     static_cast<std::size_t>(kLengthHeaderMaxCount));
}

// The count a length header carries, or 0 for a text that ends inside its
// header (reading all four bytes would run past its terminator).  The bytes
// are checked one by one: cheaper than a measuring call for so few.
std::size_t length_header_payload_count(const unsigned char* text) noexcept {
    static_assert(kLengthHeaderSize == 4);
    if (text[0] == 0 || text[1] == 0 || text[2] == 0 || text[3] == 0) return 0;
    return static_cast<std::size_t>(read_length_header(text));
}

}  // namespace

bool holds_bytes(const unsigned char* text, std::size_t size) noexcept {
    return measure_text_up_to(text, size) == size;
}

std::int32_t scramble_text(const CodecProfile& profile, const unsigned char* text,
                           unsigned char* out) noexcept {
    // The kernel measures the text as it scrambles it.
    const std::size_t n = scramble_text_fast(profile, text, out + header_size(profile.header));
    if (n == 0) return kCodecFailure;
    if (profile.header == HeaderKind::kCount) {
        out[0] = count_header(n);
    } else {
        write_length_header(length_header_count(n), out);
    }
    return 0;
}

std::int32_t unscramble_text(const CodecProfile& profile, const unsigned char* scrambled,
                             unsigned char* out) noexcept {
    const std::size_t count = profile.header == HeaderKind::kCount
                                  ? scrambled[0] & 0x7Fu
                                  : length_header_payload_count(scrambled);
    if (count == 0) return kCodecFailure;
    const std::size_t written =
        unscramble_payload_fast(profile, scrambled + header_size(profile.header), count, out);
    return static_cast<std::int32_t>(written);
}

}  // namespace velnotra
