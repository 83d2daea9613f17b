// The baselines every family is measured against, on the same texts.
//
// The limit of a text function is strlen + memcpy of the same bytes: what
// any call that takes a text and writes one must at least do.  On Windows
// the C library's strlen is msvcrt's, which walks byte by byte, so an SSE2
// scan of the kind other C libraries use is timed beside it and
// bench/report.py takes the faster of the two as the limit.  The CRC
// libraries are timed on the bytes alone, and once more after measuring the
// text with the faster length, as a host calls them on a NUL-terminated
// text.
#include <cstdint>
#include <cstring>

#include "bench_inputs.h"

#if defined(_WIN32) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
#define VELNOTRA_BENCH_SSE2_STRLEN 1
#endif
#ifdef VELNOTRA_BENCH_HAVE_ZLIB
#include <zlib.h>
#endif
#ifdef VELNOTRA_BENCH_HAVE_LIBDEFLATE
#include <libdeflate.h>
#endif
#ifdef VELNOTRA_BENCH_HAVE_ISAL
#include <isa-l/crc.h>
#endif

namespace {

#ifdef VELNOTRA_BENCH_SSE2_STRLEN
// 16-byte loads aligned to 16, so none crosses into another page, although
// they read the bytes after the terminator up to the next multiple of 16.
__attribute__((target("sse2"))) unsigned zeros_at(const char* block) {
    const __m128i bytes = _mm_load_si128(reinterpret_cast<const __m128i*>(block));
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_setzero_si128())));
}

__attribute__((target("sse2"))) std::size_t sse2_strlen(const char* text) {
    const auto address = reinterpret_cast<std::uintptr_t>(text);
    const char* block = text - (address & 15);
    unsigned mask = zeros_at(block) >> (address & 15);
    while (mask == 0) {
        block += 16;
        mask = zeros_at(block);
    }
    return static_cast<std::size_t>(block - text) + static_cast<std::size_t>(__builtin_ctz(mask));
}
#endif

// The faster length for the CRC peers: glibc's strlen natively, the SSE2
// scan on Windows.
[[maybe_unused]] std::size_t peer_length(const char* text) {
#ifdef VELNOTRA_BENCH_SSE2_STRLEN
    return sse2_strlen(text);
#else
    return std::strlen(text);
#endif
}

using velnotra_bench::register_text_benchmark;
using velnotra_bench::TextSet;

template <typename Length>
void register_limit(const char* name, Length length) {
    register_text_benchmark(name, "", [length](TextSet& set, std::size_t i) {
        const std::size_t n = length(set.text(i));
        std::memcpy(set.out(i), set.text(i), n);
        benchmark::DoNotOptimize(set.out(i));
        benchmark::ClobberMemory();
    });
}

// A CRC library on the bytes, and on a text measured first.
template <typename Crc>
void register_crc_library(const std::string& name, Crc crc) {
    register_text_benchmark("baseline/" + name, "", [crc](TextSet& set, std::size_t i) {
        benchmark::DoNotOptimize(crc(set.bytes(i), set.size()));
    });
    register_text_benchmark("baseline/strlen_" + name, "", [crc](TextSet& set, std::size_t i) {
        benchmark::DoNotOptimize(crc(set.bytes(i), peer_length(set.text(i))));
    });
}

const bool registered = [] {
    register_text_benchmark("baseline/memcpy", "", [](TextSet& set, std::size_t i) {
        std::memcpy(set.out(i), set.text(i), set.size());
        benchmark::DoNotOptimize(set.out(i));
        benchmark::ClobberMemory();
    });
    register_text_benchmark("baseline/strlen", "", [](TextSet& set, std::size_t i) {
        benchmark::DoNotOptimize(std::strlen(set.text(i)));
    });
    register_limit("baseline/strlen_memcpy", [](const char* text) { return std::strlen(text); });
#ifdef VELNOTRA_BENCH_SSE2_STRLEN
    register_text_benchmark("baseline/sse2_strlen", "", [](TextSet& set, std::size_t i) {
        benchmark::DoNotOptimize(sse2_strlen(set.text(i)));
    });
    register_limit("baseline/sse2_strlen_memcpy",
                   [](const char* text) { return sse2_strlen(text); });
#endif
#ifdef VELNOTRA_BENCH_HAVE_ZLIB
    register_crc_library("zlib_crc32", [](const unsigned char* bytes, std::size_t n) {
        return crc32(0, bytes, static_cast<uInt>(n));
    });
#endif
#ifdef VELNOTRA_BENCH_HAVE_LIBDEFLATE
    register_crc_library("libdeflate_crc32", [](const unsigned char* bytes, std::size_t n) {
        return libdeflate_crc32(0, bytes, n);
    });
#endif
#ifdef VELNOTRA_BENCH_HAVE_ISAL
    // MSB-first and unreflected, like the library's own two CRCs.
    register_crc_library("isal_crc16_t10dif", [](const unsigned char* bytes, std::size_t n) {
        return crc16_t10dif(0xFFFF, bytes, n);
    });
    register_crc_library("isal_crc32_ieee", [](const unsigned char* bytes, std::size_t n) {
        return crc32_ieee(0xFFFFFFFFu, bytes, n);
    });
#endif
    return true;
}();

}  // namespace
