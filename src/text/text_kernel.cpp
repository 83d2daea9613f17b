#include "text/text_kernel.h"

#include <cstring>

#include "base/cpu_features.h"
#include "base/kernel_table.h"
#include "base/measure.h"
#include "base/platform.h"
#include "text/trim.h"
#include "text/x86/trim_kernels.h"
#include "text/x86/walk_blocks.h"

namespace velnotra {

namespace {

// --- The reference kernel: the plain forms of utf8.h.

std::size_t plain_length(const unsigned char* text) noexcept {
    return text_length(text);
}

std::size_t plain_length_up_to(const unsigned char* text, std::size_t limit) noexcept {
    return bounded_length(text, limit);
}

CharacterWalk plain_walk(const unsigned char* text, std::size_t from, std::size_t end,
                         std::size_t max_characters) noexcept {
    return walk_characters(text, from, end, max_characters);
}

CharacterWalk plain_walk_text(const unsigned char* text, std::size_t limit,
                              std::size_t max_characters) noexcept {
    return walk_characters(text, 0, bounded_length(text, limit), max_characters);
}

std::size_t plain_copy_over(unsigned char* out, const unsigned char* from, std::size_t n) noexcept {
    const std::size_t old_length = text_length(out);
    std::memcpy(out, from, n);
    return old_length;
}

struct TextKernelEntry {
    TextScan scan;
    unsigned required_features;  // CpuFeature bits
    const char* name;
    bool built;
};

constexpr TextScan kReferenceScan{plain_length,    plain_length_up_to,   plain_walk,
                                  plain_walk_text, trim_blanks_portable, plain_copy_over};

#if VELNOTRA_X86

// --- The vector kernels measure with the library's measure, which works in
// vector steps without touching any page past the terminator's.

std::size_t library_length(const unsigned char* text) noexcept {
    return measure_text(text);
}

std::size_t library_length_up_to(const unsigned char* text, std::size_t limit) noexcept {
    return measure_text_up_to(text, limit);
}

std::size_t library_copy_over(unsigned char* out, const unsigned char* from,
                              std::size_t n) noexcept {
    const std::size_t old_length = measure_text(out);
    std::memcpy(out, from, n);
    return old_length;
}

using BlockWalker = detail::BlockWalk (*)(const unsigned char*, std::size_t, std::size_t,
                                          std::size_t) noexcept;

// The blocks take what they can; the plain walk steps over what they leave,
// past the byte that stopped them, and the blocks go on from there.  The
// first blocks may be taken by another walker: first_blocks.
template <BlockWalker walk_blocks, BlockWalker first_blocks = walk_blocks>
CharacterWalk block_walk(const unsigned char* text, std::size_t from, std::size_t end,
                         std::size_t max_characters) noexcept {
    CharacterWalk walk{from, 0};
    bool first = true;
    while (walk.index < end && walk.characters < max_characters) {
        const std::size_t left = max_characters - walk.characters;
        const detail::BlockWalk blocks = first ? first_blocks(text, walk.index, end, left)
                                               : walk_blocks(text, walk.index, end, left);
        first = false;
        walk.index = blocks.index;
        walk.characters += blocks.characters;
        while (walk.index < end && walk.characters < max_characters) {
            walk.index += Utf8SequenceLength[text[walk.index]];
            ++walk.characters;
            if (walk.index > blocks.stop) break;
        }
    }
    return walk;
}

// Texts of a few blocks go to the 32-byte walk: the wider check gains less
// there than the 64-byte walk's entry costs.
detail::BlockWalk walk_blocks_wide(const unsigned char* text, std::size_t from, std::size_t end,
                                   std::size_t max_characters) noexcept {
    constexpr std::size_t kFewBlocks = 256;
    return end - from < kFewBlocks ? detail::walk_blocks_avx2(text, from, end, max_characters)
                                   : detail::walk_blocks_avx512(text, from, end, max_characters);
}

// Measures first, then walks.
template <BlockWalker walk_blocks>
CharacterWalk measured_walk(const unsigned char* text, std::size_t limit,
                            std::size_t max_characters) noexcept {
    return block_walk<walk_blocks>(text, 0, measure_text_up_to(text, limit), max_characters);
}

// The rest of a text from a block the measuring walk could not take, that
// block settled at once rather than checked again.  Kept out of line, so
// that the measuring walk's short paths set up no frame for it.
[[gnu::noinline]] CharacterWalk walk_rejected_rest(const unsigned char* text, std::size_t from,
                                                   std::size_t end,
                                                   std::size_t max_characters) noexcept {
    return block_walk<walk_blocks_wide, detail::walk_rejected_blocks_avx2>(text, from, end,
                                                                           max_characters);
}

// The walk after start: measures the rest of the text, if any is left, and
// walks it as the other kernels do.
[[gnu::always_inline]] inline CharacterWalk walk_after_start(
    const unsigned char* text, std::size_t limit, std::size_t max_characters,
    const detail::TextStart& start) noexcept {
    const std::size_t end =
        start.end == detail::StartEnd::ended
            ? start.measured
            : start.measured + measure_text_up_to(text + start.measured, limit - start.measured);
    const std::size_t left = max_characters - start.characters;
    // Where a short rest holds a whole block, the walk stopped at a block
    // it could not take (or at the last characters it may take, which
    // settling gives as well): that block is settled at once, not checked
    // again.  A long rest measures faster when the 64-byte walk takes it
    // from the start.
    constexpr std::size_t kFewBlocks = 256;
    const CharacterWalk rest = end - start.index < kFewBlocks
                                   ? walk_rejected_rest(text, start.index, end, left)
                                   : block_walk<walk_blocks_wide>(text, start.index, end, left);
    return {rest.index, start.characters + rest.characters};
}

// The walk of a long mixed text from where the start walk left it.  Kept
// out of line and entered by a tail call, so that the measuring walk keeps
// no more registers for it than its short paths need.
[[gnu::noinline]] CharacterWalk continued_walk(const unsigned char* text, std::size_t limit,
                                               std::size_t max_characters, std::size_t at,
                                               std::size_t characters) noexcept {
    return walk_after_start(
        text, limit, max_characters,
        detail::continue_text_walk_avx512(text, limit, max_characters, at, characters));
}

// Walks the blocks it measures as far as the check takes them, then the
// rest.  Kept out of line, so that its callers' short paths set up no frame
// for it.
[[gnu::noinline]] CharacterWalk measuring_walk(const unsigned char* text, std::size_t limit,
                                               std::size_t max_characters) noexcept {
    const detail::TextStart start = detail::start_text_walk_avx512(text, limit, max_characters);
    if (start.end == detail::StartEnd::mixed)
        return continued_walk(text, limit, max_characters, start.index, start.characters);
    return walk_after_start(text, limit, max_characters, start);
}

#if defined(__x86_64__)
constexpr auto kWideWalkText = measuring_walk;
#else
// The 32-bit build enters the 64-byte kernel at a higher fixed cost than it
// measures and walks a short text: texts of a few blocks are walked as by
// the other kernels.
CharacterWalk short_or_measuring_walk(const unsigned char* text, std::size_t limit,
                                      std::size_t max_characters) noexcept {
    constexpr std::size_t kShort = 256;
    const std::size_t head = measure_text_up_to(text, limit < kShort ? limit : kShort);
    if (head < kShort) return block_walk<walk_blocks_wide>(text, 0, head, max_characters);
    return measuring_walk(text, limit, max_characters);
}
constexpr auto kWideWalkText = short_or_measuring_walk;
#endif

constexpr TextKernelEntry kSse2{
    {library_length, library_length_up_to, block_walk<detail::walk_blocks_sse2>,
     measured_walk<detail::walk_blocks_sse2>, detail::trim_blanks_sse2, library_copy_over},
    kCpuSse2,
    "sse2",
    true};
constexpr TextKernelEntry kAvx2{
    {library_length, library_length_up_to, block_walk<detail::walk_blocks_avx2>,
     measured_walk<detail::walk_blocks_avx2>, detail::trim_blanks_sse2, library_copy_over},
    kCpuSse2 | kCpuAvx2 | kCpuPopcnt,
    "avx2",
    true};
constexpr TextKernelEntry kAvx512{
    {library_length, library_length_up_to, block_walk<walk_blocks_wide>, kWideWalkText,
     detail::trim_blanks_sse2, detail::copy_over_avx512},
    kCpuSse2 | kCpuAvx2 | kCpuPopcnt | kCpuAvx512,
    "avx512",
    true};

#else

constexpr TextKernelEntry kSse2{kReferenceScan, 0, "sse2", false};
constexpr TextKernelEntry kAvx2{kReferenceScan, 0, "avx2", false};
constexpr TextKernelEntry kAvx512{kReferenceScan, 0, "avx512", false};

#endif

// Indexed by TextKernel.
constexpr TextKernelEntry kKernels[] = {
    {kReferenceScan, 0, "reference", true}, kSse2, kAvx2, kAvx512};
static_assert(sizeof kKernels / sizeof kKernels[0] ==
              sizeof kAllTextKernels / sizeof kAllTextKernels[0]);

constexpr KernelTable<TextKernel, TextKernelEntry, 4> kTable{kKernels};

const TextScan& chosen_scan() noexcept {
    return kTable[choose_text_kernel(cpu_features())].scan;
}

using TrimFunction = decltype(TextScan::trim);

TrimFunction choose_trim() noexcept {
    return chosen_scan().trim;
}

using TrimInUse = DispatchedFunction<bool(const unsigned char*, unsigned char*), choose_trim>;

using detail::CopyOverInUse;
using detail::LengthInUse;
using detail::LengthUpToInUse;
using detail::WalkInUse;
using detail::WalkTextInUse;
using WalkFunction = decltype(TextScan::walk);

}  // namespace

namespace detail {
decltype(TextScan::length) choose_length() noexcept {
    return chosen_scan().length;
}
decltype(TextScan::length_up_to) choose_length_up_to() noexcept {
    return chosen_scan().length_up_to;
}
decltype(TextScan::walk) choose_walk() noexcept {
    return chosen_scan().walk;
}
decltype(TextScan::walk_text) choose_walk_text() noexcept {
    return chosen_scan().walk_text;
}
decltype(TextScan::copy_over) choose_copy_over() noexcept {
    return chosen_scan().copy_over;
}
}  // namespace detail

TextScan text_scan() noexcept {
    return {LengthInUse::current(),   LengthUpToInUse::current(), WalkInUse::current(),
            WalkTextInUse::current(), TrimInUse::current(),       CopyOverInUse::current()};
}

bool trim_blanks(const unsigned char* text, unsigned char* out) noexcept {
    return TrimInUse::call(text, out);
}

const char* text_kernel_name(TextKernel kernel) noexcept {
    return kTable[kernel].name;
}

bool text_kernel_available(TextKernel kernel) noexcept {
    return kTable.runs_with(kernel, cpu_features());
}

TextKernel choose_text_kernel(unsigned features) noexcept {
    constexpr TextKernel kPreference[] = {TextKernel::avx512, TextKernel::avx2, TextKernel::sse2,
                                          TextKernel::reference};
    return kTable.choose(kPreference, features);
}

bool force_text_kernel(TextKernel kernel) noexcept {
    if (!text_kernel_available(kernel)) return false;
    const TextScan& scan = kTable[kernel].scan;
    LengthInUse::use(scan.length);
    LengthUpToInUse::use(scan.length_up_to);
    WalkInUse::use(scan.walk);
    WalkTextInUse::use(scan.walk_text);
    TrimInUse::use(scan.trim);
    CopyOverInUse::use(scan.copy_over);
    return true;
}

void reset_text_kernel() noexcept {
    LengthInUse::reset();
    LengthUpToInUse::reset();
    WalkInUse::reset();
    WalkTextInUse::reset();
    TrimInUse::reset();
    CopyOverInUse::reset();
}

TextKernel text_kernel_in_use() noexcept {
    const WalkFunction in_use = WalkInUse::current();
    return kTable.find(
        [in_use](const TextKernelEntry& entry) { return entry.scan.walk == in_use; });
}

}  // namespace velnotra
