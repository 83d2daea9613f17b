// The kernels that measure texts and walk their characters, and the choice
// between them.
//
// The reference kernel is the plain form of utf8.h: a byte-by-byte length
// and the one-character-per-step walk.  The vector kernels measure with the
// library's measure (base/measure.h) and walk in blocks: a block whose bytes
// are all ASCII, or whole well-formed sequences, is taken at once, any other
// is settled on bit masks, and only texts shorter than 16 bytes are left to
// the plain walk, so every kernel gives exactly the reference's results.
// After measuring, they read only bytes below the end index they are given,
// never the terminator or anything past it.
//
// The kernel is chosen on first use by choose_text_kernel(cpu_features());
// tests and benchmarks may force another with force_text_kernel.
#pragma once

#include <cstddef>

#include "base/dispatch.h"
#include "text/utf8.h"

namespace velnotra {

enum class TextKernel : unsigned char {
    reference,  // the plain walk, on every processor
    sse2,       // 16-byte vectors (x86)
    avx2,       // 32-byte vectors (x86 with AVX2 and POPCNT)
    avx512,     // 64-byte vectors (x86 with AVX-512 F, BW and VL, AVX2 and POPCNT)
};

inline constexpr TextKernel kAllTextKernels[] = {TextKernel::reference, TextKernel::sse2,
                                                 TextKernel::avx2, TextKernel::avx512};

// The operations every text utility that counts characters is built on.
struct TextScan {
    // The byte length of a text.
    std::size_t (*length)(const unsigned char* text) noexcept;
    // The smaller of the byte length and limit; reads no byte at or beyond
    // limit.
    std::size_t (*length_up_to)(const unsigned char* text, std::size_t limit) noexcept;
    // walk_characters of utf8.h, with its results and its bounds.
    CharacterWalk (*walk)(const unsigned char* text, std::size_t from, std::size_t end,
                          std::size_t max_characters) noexcept;
    // walk_characters(text, 0, length_up_to(text, limit), max_characters):
    // the walk from the start of a text, with its results and its bounds.
    CharacterWalk (*walk_text)(const unsigned char* text, std::size_t limit,
                               std::size_t max_characters) noexcept;
    // trim_blanks of trim.h, with its results and its bounds.
    bool (*trim)(const unsigned char* text, unsigned char* out) noexcept;
    // Copies the n bytes at from over the first n bytes of out, which must
    // not overlap them, and returns the length of the string that out held
    // before.  Reads no more than those n bytes of from, and of out those n
    // bytes and any up to the old string's terminator past them.
    std::size_t (*copy_over)(unsigned char* out, const unsigned char* from, std::size_t n) noexcept;
};

// The operations of the kernel in use.
TextScan text_scan() noexcept;

namespace detail {
decltype(TextScan::length) choose_length() noexcept;
decltype(TextScan::length_up_to) choose_length_up_to() noexcept;
decltype(TextScan::walk) choose_walk() noexcept;
decltype(TextScan::walk_text) choose_walk_text() noexcept;

using LengthInUse = DispatchedFunction<std::size_t(const unsigned char*), choose_length>;
using LengthUpToInUse =
    DispatchedFunction<std::size_t(const unsigned char*, std::size_t), choose_length_up_to>;
using WalkInUse =
    DispatchedFunction<CharacterWalk(const unsigned char*, std::size_t, std::size_t, std::size_t),
                       choose_walk>;
using WalkTextInUse =
    DispatchedFunction<CharacterWalk(const unsigned char*, std::size_t, std::size_t),
                       choose_walk_text>;
decltype(TextScan::copy_over) choose_copy_over() noexcept;
using CopyOverInUse =
    DispatchedFunction<std::size_t(unsigned char*, const unsigned char*, std::size_t),
                       choose_copy_over>;
}  // namespace detail

// The operations of text_scan() one at a time, for the callers that need
// only some of them: each loads its own function of the kernel in use.
inline std::size_t scan_length(const unsigned char* text) noexcept {
    return detail::LengthInUse::call(text);
}
inline std::size_t scan_length_up_to(const unsigned char* text, std::size_t limit) noexcept {
    return detail::LengthUpToInUse::call(text, limit);
}
inline CharacterWalk scan_walk(const unsigned char* text, std::size_t from, std::size_t end,
                               std::size_t max_characters) noexcept {
    return detail::WalkInUse::call(text, from, end, max_characters);
}

inline CharacterWalk scan_walk_text(const unsigned char* text, std::size_t limit,
                                    std::size_t max_characters) noexcept {
    return detail::WalkTextInUse::call(text, limit, max_characters);
}
inline std::size_t scan_copy_over(unsigned char* out, const unsigned char* from,
                                  std::size_t n) noexcept {
    return detail::CopyOverInUse::call(out, from, n);
}

const char* text_kernel_name(TextKernel kernel) noexcept;

// Whether this build has the kernel and this processor can run it.
bool text_kernel_available(TextKernel kernel) noexcept;

// The fastest kernel this build runs with the given features.
TextKernel choose_text_kernel(unsigned features) noexcept;

// The test switch: makes every later call use kernel.  Returns false,
// changing nothing, when the kernel is not available.  Not meant to race
// with calls on other threads.
bool force_text_kernel(TextKernel kernel) noexcept;
// Back to choose_text_kernel(cpu_features()).
void reset_text_kernel() noexcept;
// The kernel in use now.
TextKernel text_kernel_in_use() noexcept;

}  // namespace velnotra
