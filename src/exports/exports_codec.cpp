// C exports of the text scrambling codecs.
#include "base/bytes.h"
#include "codec/codec.h"
#include "codec/length_header.h"
#include "codec/passphrase_codec.h"
#include "codec/profiles.h"
#include "exports/export.h"

namespace {

// The unscramblers report success as 0, not as the number of bytes written.
int32_t unscramble_result(int32_t written) noexcept {
    return written < 0 ? -1 : 0;
}
}  // namespace

extern "C" {

VELNOTRA_EXPORT(int32_t) v0943163(const char* text, char* out) noexcept {
    return velnotra::scramble_text(velnotra::kProfile3, velnotra::as_bytes(text),
                                   velnotra::as_bytes(out));
}

VELNOTRA_EXPORT(int32_t) n0347722(const char* scrambled, char* out) noexcept {
    return unscramble_result(velnotra::unscramble_text(
        velnotra::kProfile3, velnotra::as_bytes(scrambled), velnotra::as_bytes(out)));
}

VELNOTRA_EXPORT(int32_t) l0516232(const char* text, char* out) noexcept {
    return velnotra::scramble_text(velnotra::kProfile1, velnotra::as_bytes(text),
                                   velnotra::as_bytes(out));
}

VELNOTRA_EXPORT(int32_t) k0250851(const char* scrambled, char* out) noexcept {
    return unscramble_result(velnotra::unscramble_text(
        velnotra::kProfile1, velnotra::as_bytes(scrambled), velnotra::as_bytes(out)));
}

VELNOTRA_EXPORT(int32_t) z0242268(const char* scrambled, char* out) noexcept {
    return unscramble_result(velnotra::unscramble_text(
        velnotra::kProfile2, velnotra::as_bytes(scrambled), velnotra::as_bytes(out)));
}

VELNOTRA_EXPORT(int32_t) b0388011(int32_t count, char* out) noexcept {
    return velnotra::write_length_header(count, velnotra::as_bytes(out));
}

VELNOTRA_EXPORT(int32_t) f0252503(const char* header) noexcept {
    return velnotra::read_length_header(velnotra::as_bytes(header));
}

VELNOTRA_EXPORT(int32_t) x0798707(const char* text, char* out) noexcept {
    return velnotra::scramble_text(velnotra::kProfile4, velnotra::as_bytes(text),
                                   velnotra::as_bytes(out));
}

VELNOTRA_EXPORT(int32_t) v0850872(const char* scrambled, char* out) noexcept {
    return unscramble_result(velnotra::unscramble_text(
        velnotra::kProfile4, velnotra::as_bytes(scrambled), velnotra::as_bytes(out)));
}

VELNOTRA_EXPORT(int32_t) w0819378(const char* passphrase, char* text) noexcept {
    return velnotra::unscramble_in_place_with_passphrase(velnotra::as_bytes(passphrase),
                                                         velnotra::as_bytes(text));
}

}  // extern "C"
