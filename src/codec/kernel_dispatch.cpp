#include "base/cpu_features.h"
#include "base/dispatch.h"
#include "base/kernel_table.h"
#include "base/measure.h"
#include "base/platform.h"
#include "codec/codec_kernels.h"
#include "codec/codec_tables.h"
#include "codec/kernel_bulk.h"
#include "codec/kernel_short.h"
#include "codec/profiles.h"

namespace velnotra {

namespace {

// --- the checked tails, after the bulk

// Scrambles from the boundary i to the end of the n bytes; a sequence the
// end cuts keeps the bytes that are there.  A byte outside any sequence
// moves on by one without waiting for its length: the next position depends
// on no load.
void scramble_tail(const CodecTables& tables, const unsigned char* text, std::size_t i,
                   std::size_t n, unsigned char* out) noexcept {
    while (i < n) {
        const unsigned byte = text[i];
        out[i] = tables.byte_map[byte];
        if (byte < 0xC0) {
            ++i;
            continue;
        }
        const std::size_t length = kSequenceLengths.length[byte];
        const std::size_t end = n - i < length ? n : i + length;
        for (std::size_t j = i + 1; j < end; ++j)
            out[j] = tables.rotate_map[text[j]] ^ tables.position_xor[j - i];
        i = end;
    }
}

// Unscrambles from the boundary i until count bytes are consumed or a zero
// byte is met, as unscramble_payload does; returns the bytes consumed.
std::size_t unscramble_tail(const CodecTables& tables, const unsigned char* payload, std::size_t i,
                            std::size_t count, unsigned char* out) noexcept {
    while (i < count && payload[i] != 0) {
        const unsigned byte = payload[i];
        out[i] = tables.byte_map[byte];
        if (byte < 0xC0) {
            ++i;
            continue;
        }
        const std::size_t length = kSequenceLengths.length[byte];
        std::size_t position = 1;
        for (; position < length && payload[i + position] != 0; ++position)
            out[i + position] =
                tables.rotate_map[payload[i + position]] ^ tables.position_xor[position];
        i += position;
    }
    return i;
}

// Tables for a profile without compiled ones: profile 0's keys are known
// only at the call, and only their parts need filling in.
const CodecTables& build_tables(const CodecProfile& profile, CodecDirection direction,
                                CodecTables& built) noexcept {
    if (has_passphrase_parameters(profile)) {
        build_passphrase_tables_at_run_time(profile, direction, built, cpu_features());
    } else {
        built = make_codec_tables(profile, direction);
    }
    return built;
}

using ScrambleFunction = void (*)(const CodecProfile&, const unsigned char*, std::size_t,
                                  unsigned char*) noexcept;
using UnscrambleFunction = std::size_t (*)(const CodecProfile&, const unsigned char*, std::size_t,
                                           unsigned char*) noexcept;
using UnscramblePresentFunction = std::size_t (*)(const CodecProfile&, const unsigned char*,
                                                  std::size_t, std::size_t,
                                                  unsigned char*) noexcept;
using ScrambleTextFunction = std::size_t (*)(const CodecProfile&, const unsigned char*,
                                             unsigned char*) noexcept;
using SinglesFunction = SinglesResult (*)(const CodecTables&, const unsigned char*, std::size_t,
                                          unsigned char*) noexcept;

// The scalar and reference kernels, which unscramble no payload in place.
SinglesResult no_singles(const CodecTables&, const unsigned char*, std::size_t,
                         unsigned char*) noexcept {
    return SinglesResult::untried;
}

// --- one set of whole-payload functions per kernel: the bulk, then the
// checked tail

template <BulkKernel bulk>
void scramble_by(const CodecTables& tables, const unsigned char* text, std::size_t n,
                 unsigned char* out) noexcept {
    const std::size_t done = bulk(tables, text, n, out);
    scramble_tail(tables, text, done, n, out);
}

// Every byte before the count and before the terminator is consumed, so the
// bulk may read and write all of them; the tail finds the end.
template <BulkKernel bulk>
std::size_t unscramble_by(const CodecTables& tables, const unsigned char* payload,
                          std::size_t count, std::size_t present, unsigned char* out) noexcept {
    const std::size_t done = bulk(tables, payload, present, out);
    return unscramble_tail(tables, payload, done, count, out);
}

// Tables built for the call (profile 0) live in a frame of their own, so
// that the constant profiles' calls do not set up 1.2 KiB of stack for them.
template <BulkKernel bulk>
__attribute__((noinline)) void scramble_with_built_tables(const CodecProfile& profile,
                                                          const unsigned char* text, std::size_t n,
                                                          unsigned char* out) noexcept {
    CodecTables built;
    scramble_by<bulk>(build_tables(profile, CodecDirection::kScramble, built), text, n, out);
}

template <BulkKernel bulk>
__attribute__((noinline)) std::size_t unscramble_with_built_tables(const CodecProfile& profile,
                                                                   const unsigned char* payload,
                                                                   std::size_t count,
                                                                   std::size_t present,
                                                                   unsigned char* out) noexcept {
    CodecTables built;
    return unscramble_by<bulk>(build_tables(profile, CodecDirection::kUnscramble, built), payload,
                               count, present, out);
}

template <BulkKernel bulk>
void scramble_with(const CodecProfile& profile, const unsigned char* text, std::size_t n,
                   unsigned char* out) noexcept {
    if (profile.tables == nullptr) return scramble_with_built_tables<bulk>(profile, text, n, out);
    scramble_by<bulk>(profile.tables->scramble, text, n, out);
}

template <BulkKernel bulk>
std::size_t unscramble_present_with(const CodecProfile& profile, const unsigned char* payload,
                                    std::size_t count, std::size_t present,
                                    unsigned char* out) noexcept {
    if (profile.tables == nullptr)
        return unscramble_with_built_tables<bulk>(profile, payload, count, present, out);
    return unscramble_by<bulk>(profile.tables->unscramble, payload, count, present, out);
}

template <BulkKernel bulk>
std::size_t unscramble_with(const CodecProfile& profile, const unsigned char* payload,
                            std::size_t count, unsigned char* out) noexcept {
    return unscramble_present_with<bulk>(profile, payload, count,
                                         measure_text_up_to(payload, count), out);
}

// Measures the text and scrambles it; returns its length.
template <ScrambleFunction scramble>
std::size_t measure_and_scramble(const CodecProfile& profile, const unsigned char* text,
                                 unsigned char* out) noexcept {
    const std::size_t n = measure_text(text);
    if (n != 0) scramble(profile, text, n, out);
    return n;
}

std::size_t unscramble_present_reference(const CodecProfile& profile, const unsigned char* payload,
                                         std::size_t count, std::size_t,
                                         unsigned char* out) noexcept {
    return unscramble_payload(profile, payload, count, out);
}

struct KernelEntry {
    ScrambleFunction scramble;
    UnscrambleFunction unscramble;
    UnscramblePresentFunction unscramble_present;
    ScrambleTextFunction scramble_text;
    SinglesFunction unscramble_singles;
    unsigned required_features;  // CpuFeature bits
    const char* name;
    bool built;
};

template <BulkKernel scramble_bulk, BulkKernel unscramble_bulk>
constexpr KernelEntry kernel_entry(unsigned required_features, const char* name) noexcept {
    return {scramble_with<scramble_bulk>,
            unscramble_with<unscramble_bulk>,
            unscramble_present_with<unscramble_bulk>,
            measure_and_scramble<scramble_with<scramble_bulk>>,
            no_singles,
            required_features,
            name,
            true};
}

// A kernel with a short path enters whole texts by it.
template <BulkKernel scramble_bulk, BulkKernel unscramble_bulk>
constexpr KernelEntry short_kernel_entry(ScrambleTextFunction scramble_text,
                                         UnscrambleFunction unscramble,
                                         SinglesFunction unscramble_singles,
                                         unsigned required_features, const char* name) noexcept {
    KernelEntry entry = kernel_entry<scramble_bulk, unscramble_bulk>(required_features, name);
    entry.scramble_text = scramble_text;
    entry.unscramble = unscramble;
    entry.unscramble_singles = unscramble_singles;
    return entry;
}

// The plain forms, for the reference entry and for the vector kernels of a
// build without them.
constexpr KernelEntry plain_entry(const char* name, bool built) noexcept {
    return {scramble_payload,
            unscramble_payload,
            unscramble_present_reference,
            measure_and_scramble<scramble_payload>,
            no_singles,
            0,
            name,
            built};
}

constexpr KernelEntry kReferenceEntry = plain_entry("reference", true);

#if VELNOTRA_X86
constexpr unsigned kSsse3 = kCpuSse2 | kCpuSsse3;
constexpr KernelEntry with_singles(KernelEntry entry, SinglesFunction unscramble_singles) noexcept {
    entry.unscramble_singles = unscramble_singles;
    return entry;
}
constexpr KernelEntry kSsse3Entry =
    with_singles(kernel_entry<ssse3_scramble_bulk, ssse3_unscramble_bulk>(kSsse3, "ssse3"),
                 ssse3_unscramble_singles);
constexpr KernelEntry kAvx2Entry = with_singles(
    kernel_entry<avx2_scramble_bulk, avx2_unscramble_bulk>(kSsse3 | kCpuSse41 | kCpuAvx2, "avx2"),
    avx2_unscramble_singles);
constexpr KernelEntry kAvx512Entry =
    short_kernel_entry<avx512_scramble_bulk, avx512_unscramble_bulk>(
        avx512_scramble_text, avx512_unscramble, avx512_unscramble_singles,
        kSsse3 | kCpuSse41 | kCpuAvx2 | kCpuAvx512 | kCpuVbmi, "avx512");
#else
constexpr KernelEntry kSsse3Entry = plain_entry("ssse3", false);
constexpr KernelEntry kAvx2Entry = plain_entry("avx2", false);
constexpr KernelEntry kAvx512Entry = plain_entry("avx512", false);
#endif

// Indexed by CodecKernel.
constexpr KernelEntry kKernels[] = {
    kReferenceEntry, kernel_entry<scalar_bulk, scalar_bulk>(0, "scalar"), kSsse3Entry, kAvx2Entry,
    kAvx512Entry,
};
static_assert(sizeof kKernels / sizeof kKernels[0] ==
              sizeof kAllCodecKernels / sizeof kAllCodecKernels[0]);

constexpr KernelTable<CodecKernel, KernelEntry, 5> kTable{kKernels};

const KernelEntry& chosen_entry() noexcept {
    return kTable[choose_codec_kernel(cpu_features())];
}
ScrambleFunction choose_scramble() noexcept {
    return chosen_entry().scramble;
}
UnscrambleFunction choose_unscramble() noexcept {
    return chosen_entry().unscramble;
}
UnscramblePresentFunction choose_unscramble_present() noexcept {
    return chosen_entry().unscramble_present;
}
ScrambleTextFunction choose_scramble_text() noexcept {
    return chosen_entry().scramble_text;
}
SinglesFunction choose_unscramble_singles() noexcept {
    return chosen_entry().unscramble_singles;
}

using ScrambleInUse =
    DispatchedFunction<void(const CodecProfile&, const unsigned char*, std::size_t, unsigned char*),
                       choose_scramble>;
using UnscrambleInUse = DispatchedFunction<std::size_t(const CodecProfile&, const unsigned char*,
                                                       std::size_t, unsigned char*),
                                           choose_unscramble>;
using UnscramblePresentInUse =
    DispatchedFunction<std::size_t(const CodecProfile&, const unsigned char*, std::size_t,
                                   std::size_t, unsigned char*),
                       choose_unscramble_present>;
using ScrambleTextInUse =
    DispatchedFunction<std::size_t(const CodecProfile&, const unsigned char*, unsigned char*),
                       choose_scramble_text>;
using SinglesInUse = DispatchedFunction<SinglesResult(const CodecTables&, const unsigned char*,
                                                      std::size_t, unsigned char*),
                                        choose_unscramble_singles>;

}  // namespace

#if VELNOTRA_X86
std::size_t avx512_scramble_rest(const CodecProfile& profile, const unsigned char* text,
                                 std::size_t measured, unsigned char* out) noexcept {
#if defined(__x86_64__)
    // A long text with constant tables is measured by the block loop.
    if (measured > kShortText && profile.tables != nullptr) {
        std::size_t n = 0;
        const CodecTables& tables = profile.tables->scramble;
        scramble_tail(tables, text, avx512_scramble_unmeasured(tables, text, n, out), n, out);
        return n;
    }
#endif
    // A short text has been tried already; a long one gains nothing from
    // the bulk function's check.
    const std::size_t n = measured <= kShortText ? measured : measure_text(text);
    if (n != 0) scramble_with<avx512_scramble_blocks>(profile, text, n, out);
    return n;
}

std::size_t avx512_unscramble_rest(const CodecProfile& profile, const unsigned char* payload,
                                   std::size_t count, std::size_t present,
                                   unsigned char* out) noexcept {
    if (present == kNotMeasured)
        return unscramble_with<avx512_unscramble_bulk>(profile, payload, count, out);
    return unscramble_present_with<avx512_unscramble_blocks>(profile, payload, count, present, out);
}
#endif

const char* codec_kernel_name(CodecKernel kernel) noexcept {
    return kTable[kernel].name;
}

bool codec_kernel_available(CodecKernel kernel) noexcept {
    return kTable.runs_with(kernel, cpu_features());
}

CodecKernel choose_codec_kernel(unsigned features) noexcept {
    constexpr CodecKernel kPreference[] = {CodecKernel::avx512, CodecKernel::avx2,
                                           CodecKernel::ssse3, CodecKernel::scalar};
    return kTable.choose(kPreference, features);
}

CodecKernel codec_kernel_in_use() noexcept {
    const ScrambleFunction in_use = ScrambleInUse::current();
    return kTable.find([in_use](const KernelEntry& entry) { return entry.scramble == in_use; });
}

bool codec_kernel_in_use_has_vectors() noexcept {
    const ScrambleFunction in_use = ScrambleInUse::current();
    return in_use != kTable[CodecKernel::reference].scramble &&
           in_use != kTable[CodecKernel::scalar].scramble;
}

bool force_codec_kernel(CodecKernel kernel) noexcept {
    if (!codec_kernel_available(kernel)) return false;
    ScrambleInUse::use(kTable[kernel].scramble);
    UnscrambleInUse::use(kTable[kernel].unscramble);
    UnscramblePresentInUse::use(kTable[kernel].unscramble_present);
    ScrambleTextInUse::use(kTable[kernel].scramble_text);
    SinglesInUse::use(kTable[kernel].unscramble_singles);
    return true;
}

void reset_codec_kernel() noexcept {
    ScrambleInUse::reset();
    UnscrambleInUse::reset();
    UnscramblePresentInUse::reset();
    ScrambleTextInUse::reset();
    SinglesInUse::reset();
}

void scramble_payload_fast(const CodecProfile& profile, const unsigned char* text, std::size_t n,
                           unsigned char* out) noexcept {
    ScrambleInUse::call(profile, text, n, out);
}

std::size_t scramble_text_fast(const CodecProfile& profile, const unsigned char* text,
                               unsigned char* out) noexcept {
    return ScrambleTextInUse::call(profile, text, out);
}

std::size_t unscramble_payload_fast(const CodecProfile& profile, const unsigned char* payload,
                                    std::size_t count, unsigned char* out) noexcept {
    return UnscrambleInUse::call(profile, payload, count, out);
}

std::size_t unscramble_present_payload(const CodecProfile& profile, const unsigned char* payload,
                                       std::size_t count, std::size_t present,
                                       unsigned char* out) noexcept {
    return UnscramblePresentInUse::call(profile, payload, count, present, out);
}

SinglesResult unscramble_singles_fast(const CodecTables& tables, const unsigned char* payload,
                                      std::size_t count, unsigned char* out) noexcept {
    return SinglesInUse::call(tables, payload, count, out);
}

}  // namespace velnotra
