// The fast scramblers and unscramblers, and the choice among them.
//
// Every kernel gives exactly the bytes of the plain per-byte forms
// scramble_payload and unscramble_payload (codec/scramble_scheme.h), which stay
// as the reference, and keeps their bounds: nothing is read past the n bytes
// of a text or past the terminator of a scrambled payload, and nothing is
// written outside the bytes those forms write.
//
// The choice is made on the first call, from the processor's features, and
// kept in the function pointers of base/dispatch.h.
#pragma once

#include <cstddef>

#include "codec/codec_tables.h"
#include "codec/scramble_scheme.h"

namespace velnotra {

enum class CodecKernel : unsigned char {
    reference,  // the plain per-byte forms
    scalar,     // byte tables, eight-byte words for runs and sequences
    ssse3,      // 16-byte vectors
    avx2,       // 32-byte vectors
    avx512,     // 64-byte vectors (AVX-512 BW and VBMI)
};

inline constexpr CodecKernel kAllCodecKernels[] = {CodecKernel::reference, CodecKernel::scalar,
                                                   CodecKernel::ssse3, CodecKernel::avx2,
                                                   CodecKernel::avx512};

const char* codec_kernel_name(CodecKernel kernel) noexcept;

// Whether this processor (and its operating system) can run the kernel.
bool codec_kernel_available(CodecKernel kernel) noexcept;

// The fastest kernel this build runs with the given features.
CodecKernel choose_codec_kernel(unsigned features) noexcept;

// The kernel the fast forms below use now.
CodecKernel codec_kernel_in_use() noexcept;
// Whether that kernel is one of the vector kernels, without searching for
// it: for short paths beside the kernels that move their few bytes as it does.
bool codec_kernel_in_use_has_vectors() noexcept;

// For tests and benchmarks: makes every later call use the kernel, or, for
// a kernel this processor cannot run, changes nothing and returns false.
// reset_codec_kernel returns to choose_codec_kernel(cpu_features()).  Not meant to
// be called while other threads scramble.
bool force_codec_kernel(CodecKernel kernel) noexcept;
void reset_codec_kernel() noexcept;

// scramble_payload and unscramble_payload by the active kernel, with their
// results and bounds.
void scramble_payload_fast(const CodecProfile& profile, const unsigned char* text, std::size_t n,
                           unsigned char* out) noexcept;
std::size_t unscramble_payload_fast(const CodecProfile& profile, const unsigned char* payload,
                                    std::size_t count, unsigned char* out) noexcept;

// Measures the NUL-terminated text and scrambles its n bytes into out as
// scramble_payload_fast does, reading nothing past the terminator's aligned
// block of vector width; returns n (0 for an empty text, out untouched).
std::size_t scramble_text_fast(const CodecProfile& profile, const unsigned char* text,
                               unsigned char* out) noexcept;

// unscramble_payload_fast for a payload whose first present bytes (at most
// count) the caller has found free of zero bytes, which spares scanning
// them again.
std::size_t unscramble_present_payload(const CodecProfile& profile, const unsigned char* payload,
                                       std::size_t count, std::size_t present,
                                       unsigned char* out) noexcept;

// What unscramble_singles_fast did with a payload.
enum class SinglesResult : unsigned char {
    done,     // unscrambled into out
    refused,  // a lead byte among the bytes, or the payload ends before them
    untried,  // the kernel in use has no such path
};

// For a short payload without lead bytes, by the kernels whose short path
// loads every byte before it stores any: unscrambles the count bytes (1 to
// kShortText, codec/kernel_short.h) at payload into out by tables, which need
// be right only for the bytes below 0xC0.  Writes nothing unless the result
// is done; out may overlap the payload.
SinglesResult unscramble_singles_fast(const CodecTables& tables, const unsigned char* payload,
                                      std::size_t count, unsigned char* out) noexcept;

}  // namespace velnotra
