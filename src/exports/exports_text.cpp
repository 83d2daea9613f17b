// C exports of the UTF-8 text utilities.
#include "base/bytes.h"
#include "exports/export.h"
#include "text/high_bit.h"
#include "text/occurrences.h"
#include "text/positions.h"
#include "text/substring.h"
#include "text/trim.h"

extern "C" {

VELNOTRA_EXPORT(int32_t) p0989916(const char* text) noexcept {
    return velnotra::count_characters(velnotra::as_bytes(text));
}

VELNOTRA_EXPORT(int32_t) q0434631(const char* text, int32_t position) noexcept {
    return velnotra::character_position_of_byte(velnotra::as_bytes(text), position);
}

VELNOTRA_EXPORT(int32_t) z0107202(const char* text, int32_t position) noexcept {
    return velnotra::byte_position_of_character(velnotra::as_bytes(text), position);
}

VELNOTRA_EXPORT(int32_t)
z0447504(const char* text, int32_t start, int32_t count, char* out) noexcept {
    velnotra::copy_characters(velnotra::as_bytes(text), start, count, velnotra::as_bytes(out));
    return 0;
}

VELNOTRA_EXPORT(int32_t) s0532462(const char* text, char* out) noexcept {
    return velnotra::trim_blanks(velnotra::as_bytes(text), velnotra::as_bytes(out)) ? 0 : -1;
}

VELNOTRA_EXPORT(int32_t) v1270983(const char* pattern, const char* text) noexcept {
    return velnotra::count_occurrences(velnotra::as_bytes(pattern), velnotra::as_bytes(text));
}

VELNOTRA_EXPORT(uint8_t) h0141294(int32_t c) noexcept {
    return velnotra::set_high_bit(c);
}

VELNOTRA_EXPORT(uint8_t) p0994230(int32_t c) noexcept {
    return velnotra::clear_high_bit(c);
}

}  // extern "C"
