#include "base/measure.h"

#include <cstdint>
#include <cstring>

#include "base/platform.h"

#if defined(_WIN32) && VELNOTRA_X86
#include "base/cpu_features.h"
#include "base/dispatch.h"
#define VELNOTRA_ALIGNED_MEASURE 1

#define VELNOTRA_MEASURE_BITS 128
#define VELNOTRA_MEASURE_TARGET VELNOTRA_TARGET_SSE2
#include "base/measure_template.h"
#endif

namespace velnotra {

std::size_t measure_text_reference(const unsigned char* text) noexcept {
    std::size_t n = 0;
    while (text[n] != 0) ++n;
    return n;
}

std::size_t measure_text_up_to_reference(const unsigned char* text, std::size_t limit) noexcept {
    std::size_t n = 0;
    while (n < limit && text[n] != 0) ++n;
    return n;
}

#ifdef VELNOTRA_ALIGNED_MEASURE

// msvcrt's strlen and memchr look at one byte at a time on some Windows
// implementations (about 4 GB/s), which would bound every text function of
// the DLL.  The aligned block search of base/measure_template.h stands in.
namespace {

VELNOTRA_TARGET_SSE2 VELNOTRA_REALIGN_STACK VELNOTRA_READS_AROUND_TEXT std::size_t aligned_scan(
    const unsigned char* text, std::size_t limit) noexcept {
    return measure_blocks_128(text, limit);
}

std::size_t aligned_measure(const unsigned char* text) noexcept {
    return aligned_scan(text, SIZE_MAX);
}

std::size_t aligned_measure_up_to(const unsigned char* text, std::size_t limit) noexcept {
    return limit == 0 ? 0 : aligned_scan(text, limit);
}

// The scan needs SSE2, which a plain i686 lacks; the byte loop stands in.
using MeasureFunction = std::size_t (*)(const unsigned char*) noexcept;
using MeasureUpToFunction = std::size_t (*)(const unsigned char*, std::size_t) noexcept;

MeasureFunction choose_measure() noexcept {
    return has_cpu_features(cpu_features(), kCpuSse2) ? aligned_measure : measure_text_reference;
}
MeasureUpToFunction choose_measure_up_to() noexcept {
    return has_cpu_features(cpu_features(), kCpuSse2) ? aligned_measure_up_to
                                                      : measure_text_up_to_reference;
}

using MeasureInUse = DispatchedFunction<std::size_t(const unsigned char*), choose_measure>;
using MeasureUpToInUse =
    DispatchedFunction<std::size_t(const unsigned char*, std::size_t), choose_measure_up_to>;

}  // namespace

std::size_t measure_text(const unsigned char* text) noexcept {
    return MeasureInUse::call(text);
}

std::size_t measure_text_up_to(const unsigned char* text, std::size_t limit) noexcept {
    return MeasureUpToInUse::call(text, limit);
}

#else

std::size_t measure_text(const unsigned char* text) noexcept {
    return std::strlen(reinterpret_cast<const char*>(text));
}

// memchr stops at the first match as if it read the bytes one by one, so a
// count beyond the terminator is fine; the counts are kept to 1 MiB so that
// no implementation forms an address past the end of the address space.
std::size_t measure_text_up_to(const unsigned char* text, std::size_t limit) noexcept {
    constexpr std::size_t kPiece = std::size_t{1} << 20;
    const char* bytes = reinterpret_cast<const char*>(text);
    for (std::size_t done = 0; done < limit;) {
        const std::size_t piece = limit - done < kPiece ? limit - done : kPiece;
        const void* zero = std::memchr(bytes + done, 0, piece);
        if (zero != nullptr)
            return static_cast<std::size_t>(static_cast<const char*>(zero) - bytes);
        done += piece;
    }
    return limit;
}

#endif

}  // namespace velnotra
