// The whole-text entries of a kernel with a short path.
//
// The short path takes texts of at most kShortText bytes in which no byte is
// a lead byte, so that every byte stands alone and takes one lookup; hosts
// mostly pass such texts.  It measures the text as it goes, as a C library's
// strlen does (aligned blocks of vector width, never a page the text does
// not reach), and spares them the block loop's set-up and classification.
// Any other text it hands on to the block loop, with what it measured, by
// the "rest" functions, which kernel_dispatch.cpp defines from its
// templates.  An entry here calls no other kernel than its own.  (The SSSE3
// and AVX2 kernels take short texts in their bulk functions instead, after
// the text is measured: codec/x86/shuffle_short.h.)
#pragma once

#include <cstddef>

#include "base/platform.h"
#include "codec/codec_kernels.h"
#include "codec/codec_tables.h"

namespace velnotra {

inline constexpr std::size_t kShortText = 128;
inline constexpr std::size_t kNotMeasured = ~std::size_t{0};

// Below, measured is the text's length when it is at most kShortText, and any
// larger value when the text is longer or was not measured.

#if VELNOTRA_X86
// scramble_text_fast and unscramble_payload_fast of the AVX-512 kernel.
std::size_t avx512_scramble_text(const CodecProfile& profile, const unsigned char* text,
                                 unsigned char* out) noexcept;
std::size_t avx512_unscramble(const CodecProfile& profile, const unsigned char* payload,
                              std::size_t count, unsigned char* out) noexcept;

// The short path alone over a payload of count bytes, 1 to kShortText:
// unscramble_singles_fast of the SSSE3, AVX2 and AVX-512 kernels, done or
// refused.  Every byte is loaded before any is stored.
SinglesResult ssse3_unscramble_singles(const CodecTables& tables, const unsigned char* payload,
                                       std::size_t count, unsigned char* out) noexcept;
SinglesResult avx2_unscramble_singles(const CodecTables& tables, const unsigned char* payload,
                                      std::size_t count, unsigned char* out) noexcept;
SinglesResult avx512_unscramble_singles(const CodecTables& tables, const unsigned char* payload,
                                        std::size_t count, unsigned char* out) noexcept;

// The AVX-512 bulk functions (codec/kernel_bulk.h) without their own check
// for short lead-free texts, for the texts the short path has already left.
std::size_t avx512_scramble_blocks(const CodecTables& tables, const unsigned char* in,
                                   std::size_t limit, unsigned char* out) noexcept;
std::size_t avx512_unscramble_blocks(const CodecTables& tables, const unsigned char* in,
                                     std::size_t limit, unsigned char* out) noexcept;

// Scrambles a text the short path left; returns its length.
std::size_t avx512_scramble_rest(const CodecProfile& profile, const unsigned char* text,
                                 std::size_t measured, unsigned char* out) noexcept;
// Unscrambles a payload whose first present bytes (at most count) hold no
// zero byte, or which is not yet measured (present is kNotMeasured).
std::size_t avx512_unscramble_rest(const CodecProfile& profile, const unsigned char* payload,
                                   std::size_t count, std::size_t present,
                                   unsigned char* out) noexcept;
#endif

}  // namespace velnotra
