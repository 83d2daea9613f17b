#include "text/measure.h"

#include <cstdint>
#include <cstring>

#if defined(_WIN32) && (defined(__i386__) || defined(__x86_64__))
#include <emmintrin.h>
#include "frame/stack_alignment.h"
#define VELNOTRA_ALIGNED_MEASURE 1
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
// the DLL.  This scan reads 16-byte blocks at 16-byte aligned addresses, as C
// libraries' own strlen does: an aligned block never straddles a page, so a
// block is only read when its first byte that matters (a byte of the text
// or its terminator) lies in it, and no page beyond the terminator's is ever
// touched.  The bytes of the terminator's block that follow it are loaded but
// never decide anything.
namespace {

// One bit for each zero byte of the aligned 16-byte block at.
__attribute__((target("sse2"))) inline unsigned zeros_in(const unsigned char* at) noexcept {
    const __m128i bytes = _mm_load_si128(reinterpret_cast<const __m128i*>(at));
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_setzero_si128())));
}

__attribute__((target("sse2"))) VELNOTRA_REALIGN_STACK std::size_t aligned_scan(
    const unsigned char* text, std::size_t limit) noexcept {
    const auto address = reinterpret_cast<std::uintptr_t>(text);
    const unsigned skip = static_cast<unsigned>(address & 15u);
    const unsigned char* block = text - skip;
    // The first block: bytes before the text do not count.
    unsigned mask = zeros_in(block) >> skip;
    std::size_t scanned = 16 - skip;
    if (mask != 0) {
        const std::size_t at = static_cast<std::size_t>(__builtin_ctz(mask));
        return at < limit ? at : limit;
    }
    while (scanned < limit) {
        block += 16;
        mask = zeros_in(block);
        if (mask != 0) {
            const std::size_t at = scanned + static_cast<std::size_t>(__builtin_ctz(mask));
            return at < limit ? at : limit;
        }
        scanned += 16;
    }
    return limit;
}

}  // namespace

std::size_t measure_text(const unsigned char* text) noexcept {
    if (!processor_has_sse2()) return measure_text_reference(text);
    return aligned_scan(text, SIZE_MAX);
}

std::size_t measure_text_up_to(const unsigned char* text, std::size_t limit) noexcept {
    if (limit == 0) return 0;
    if (!processor_has_sse2()) return measure_text_up_to_reference(text, limit);
    return aligned_scan(text, limit);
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
