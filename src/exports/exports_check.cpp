// C exports of the checksums, the start call and the number transforms.

#include "base/bytes.h"
#include "base/measure.h"
#include "base/wrapping_int32.h"
#include "check/chain_transform.h"
#include "check/check_nibble.h"
#include "check/crc.h"
#include "check/integer_transforms.h"
#include "check/start_call.h"
#include "exports/export.h"

extern "C" {

VELNOTRA_EXPORT(uint16_t) s0996369(const char* text) noexcept {
    return velnotra::crc16_ccitt_false_text(velnotra::as_bytes(text));
}

VELNOTRA_EXPORT(int32_t) i0424204(const char* text) noexcept {
    return velnotra::int32_from_bits(velnotra::crc32_text(velnotra::as_bytes(text)));
}

VELNOTRA_EXPORT(int32_t) x0279087(const char* text) noexcept {
    return velnotra::record_check_nibble(velnotra::as_bytes(text),
                                         velnotra::measure_text(velnotra::as_bytes(text)));
}

VELNOTRA_EXPORT(int32_t) o0505139(int32_t value) noexcept {
    return velnotra::start_call(value);
}

VELNOTRA_EXPORT(int32_t) r0355695(int32_t value) noexcept {
    return velnotra::r_transform(value);
}

VELNOTRA_EXPORT(int32_t) m0985186(int32_t value) noexcept {
    return velnotra::m_transform(value);
}

VELNOTRA_EXPORT(int32_t) n0481908(int32_t value) noexcept {
    return velnotra::n_transform(value);
}

VELNOTRA_EXPORT(int32_t) x0995497(const char* text, char* out) noexcept {
    return velnotra::chain_seven_bit(velnotra::as_bytes(text), velnotra::as_bytes(out));
}

}  // extern "C"
