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

std::int32_t unscramble_payload_after(const CodecProfile& profile, const unsigned char* payload,
                                      std::size_t count, unsigned char* out) noexcept {
    return static_cast<std::int32_t>(unscramble_payload_fast(profile, payload, count, out));
}

// A text that ends inside its header carries no count: the bytes are checked
// one by one before the header is read, which would run past the
// terminator.  A function of its own, so that the count-header unscramblers
// need no stack frame.
__attribute__((noinline)) std::int32_t unscramble_after_length_header(
    const CodecProfile& profile, const unsigned char* scrambled, unsigned char* out) noexcept {
    static_assert(kLengthHeaderSize == 4);
    if (scrambled[0] == 0 || scrambled[1] == 0 || scrambled[2] == 0 || scrambled[3] == 0)
        return kCodecFailure;
    const auto count = static_cast<std::size_t>(read_length_header(scrambled));
    if (count == 0) return kCodecFailure;
    return unscramble_payload_after(profile, scrambled + kLengthHeaderSize, count, out);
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
    if (profile.header == HeaderKind::kLength)
        return unscramble_after_length_header(profile, scrambled, out);
    const std::size_t count = scrambled[0] & 0x7Fu;
    if (count == 0) return kCodecFailure;
    return unscramble_payload_after(profile, scrambled + 1, count, out);
}

}  // namespace velnotra
