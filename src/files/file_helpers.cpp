#include "files/file_helpers.h"

#include "base/measure.h"
#include "files/file_stream.h"

namespace velnotra {

std::int32_t measure_file(const char* path) noexcept {
    std::FILE* stream = open_stream_for_reading(path);
    if (stream == nullptr) return -1;
    const std::int64_t length = stream_length(stream);
    std::fclose(stream);
    if (length < 0 || length > kLargestReportableFileSize) return -1;
    return static_cast<std::int32_t>(length);
}

std::int32_t read_file(const char* path, unsigned char* out) noexcept {
    std::FILE* stream = open_stream_for_reading(path);
    if (stream == nullptr) return -1;
    std::int32_t result = -1;
    const std::int64_t length = stream_length(stream);
    // Too long for length + 1: refused before out is touched.
    if (length >= 0 && length <= kLargestReadableFileSize && rewind_stream(stream))
        result = read_measured_stream(stream, static_cast<std::size_t>(length), out);
    // Nothing was written through this stream, so closing it cannot lose
    // anything the result depends on.
    std::fclose(stream);
    return result;
}

std::int32_t read_measured_stream(std::FILE* stream, std::size_t size,
                                  unsigned char* out) noexcept {
    const std::size_t arrived = std::fread(out, 1, size, stream);
    // A short count is the end of a file that shrank (keep what came) only
    // when the stream says it met the end and no error.  Anything else is a
    // failed read whose bytes cannot be trusted; some runtimes return short
    // from a failed read without setting the error flag.
    if (arrived < size && (std::ferror(stream) || !std::feof(stream))) return -1;
    out[arrived] = 0;
    return static_cast<std::int32_t>(arrived) + 1;
}

std::int32_t write_text_file(const char* text, const char* path) noexcept {
    return write_file(text, measure_text(reinterpret_cast<const unsigned char*>(text)), path);
}

std::int32_t write_file(const char* data, std::size_t size, const char* path) noexcept {
    if (size > kLargestWritableSize) return -1;
    // Held until the stream is closed: the close may write too.
    const BrokenPipeGuard no_broken_pipe_signal;
    std::FILE* stream = open_stream_for_writing(path);
    if (stream == nullptr) return -1;
    // Buffered bytes reach the file only at the flush, so a full disk may
    // show up there or at the close rather than at the write.
    bool written = std::fwrite(data, 1, size, stream) == size;
    written = std::fflush(stream) == 0 && written;
    written = std::fclose(stream) == 0 && written;
    return written ? static_cast<std::int32_t>(size) + 1 : -1;
}

}  // namespace velnotra
