// The C interface passes texts and buffers as char; the library works on
// unsigned bytes.  These views are the export layer's only conversion.
#pragma once

namespace velnotra {

inline const unsigned char* as_bytes(const char* text) noexcept {
    return reinterpret_cast<const unsigned char*>(text);
}

inline unsigned char* as_bytes(char* text) noexcept {
    return reinterpret_cast<unsigned char*>(text);
}

}  // namespace velnotra
