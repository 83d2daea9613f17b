// C exports of the file helpers.
#include "exports/export.h"
#include "files/file_helpers.h"

extern "C" {

VELNOTRA_EXPORT(int32_t) u0181676(const char* path) noexcept {
    return velnotra::measure_file(path);
}

VELNOTRA_EXPORT(int32_t) n0675811(const char* path, char* out) noexcept {
    return velnotra::read_file(path, reinterpret_cast<unsigned char*>(out));
}

VELNOTRA_EXPORT(int32_t) q0197935(const char* text, const char* path) noexcept {
    return velnotra::write_text_file(text, path);
}

}  // extern "C"
