// The kernels' common shape: a bulk function per kernel and direction, and
// one checked tail for all (codec/kernel_dispatch.cpp).
//
// A bulk function takes whole sequences from byte 0 on while they lie inside
// [0, limit), and returns the sequence boundary where it stopped, at most
// limit.  It reads only bytes 0 to limit - 1 and writes only out[0] to
// out[limit - 1]; the bytes before the returned boundary are final, those
// after it may hold anything until the tail rewrites them.  The caller
// chooses limit so that the tail rewrites every byte up to it: the text's
// length for scrambling, and for unscrambling the count or the bytes before
// the terminator, whichever is less.
#pragma once

#include <cstddef>

#include "base/platform.h"
#include "codec/codec_tables.h"

namespace velnotra {

using BulkKernel = std::size_t (*)(const CodecTables& tables, const unsigned char* in,
                                   std::size_t limit, unsigned char* out) noexcept;

// Both directions alike: the tables hold the direction.
std::size_t scalar_bulk(const CodecTables& tables, const unsigned char* in, std::size_t limit,
                        unsigned char* out) noexcept;

#if VELNOTRA_X86
std::size_t ssse3_scramble_bulk(const CodecTables& tables, const unsigned char* in,
                                std::size_t limit, unsigned char* out) noexcept;
std::size_t ssse3_unscramble_bulk(const CodecTables& tables, const unsigned char* in,
                                  std::size_t limit, unsigned char* out) noexcept;
std::size_t avx2_scramble_bulk(const CodecTables& tables, const unsigned char* in,
                               std::size_t limit, unsigned char* out) noexcept;
std::size_t avx2_unscramble_bulk(const CodecTables& tables, const unsigned char* in,
                                 std::size_t limit, unsigned char* out) noexcept;
std::size_t avx512_scramble_bulk(const CodecTables& tables, const unsigned char* in,
                                 std::size_t limit, unsigned char* out) noexcept;
std::size_t avx512_unscramble_bulk(const CodecTables& tables, const unsigned char* in,
                                   std::size_t limit, unsigned char* out) noexcept;

#if defined(__x86_64__)
// The AVX-512 scrambling blocks over a text whose first 129 bytes hold no
// zero byte, measuring it as they go: sets n to its length and returns the
// boundary where they stopped, which the tail goes on from.
std::size_t avx512_scramble_unmeasured(const CodecTables& tables, const unsigned char* text,
                                       std::size_t& n, unsigned char* out) noexcept;
#endif
#endif

}  // namespace velnotra
