#include <atomic>

#include "codec/codec_kernels.h"
#include "codec/codec_tables.h"
#include "codec/kernel_bulk.h"
#include "codec/profiles.h"
#include "text/measure.h"

#if VELNOTRA_X86
#include <cpuid.h>
#endif

namespace velnotra {

namespace {

struct KernelEntry {
    CodecKernel kernel;
    BulkKernel scramble;  // null for the reference
    BulkKernel unscramble;
};

constexpr KernelEntry kKernelEntries[] = {
    {CodecKernel::kReference, nullptr, nullptr},
    {CodecKernel::kScalar, scalar_bulk, scalar_bulk},
#if VELNOTRA_X86
    {CodecKernel::kSsse3, ssse3_scramble_bulk, ssse3_unscramble_bulk},
    {CodecKernel::kAvx2, avx2_scramble_bulk, avx2_unscramble_bulk},
    {CodecKernel::kAvx512, avx512_scramble_bulk, avx512_unscramble_bulk},
#endif
};

const KernelEntry* entry_for(CodecKernel kernel) noexcept {
    for (const KernelEntry& entry : kKernelEntries) {
        if (entry.kernel == kernel) return &entry;
    }
    return nullptr;
}

// --- what the processor offers

struct CpuFeatures {
    bool ssse3;
    bool avx2;
    bool avx512;  // F, BW and VBMI, with the ZMM state enabled
};

CpuFeatures detect_cpu_features() noexcept {
    CpuFeatures features{};
#if VELNOTRA_X86
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    // __get_cpuid also checks that the instruction exists at all (i486).
    if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return features;
    features.ssse3 = (ecx & bit_SSSE3) != 0;
    // Registers wider than 16 bytes need the operating system to save them.
    if ((ecx & bit_OSXSAVE) == 0 || (ecx & bit_AVX) == 0) return features;
    unsigned xcr0_low = 0, xcr0_high = 0;
    __asm__ volatile("xgetbv" : "=a"(xcr0_low), "=d"(xcr0_high) : "c"(0));
    const bool ymm_state = (xcr0_low & 0x06u) == 0x06u;
    const bool zmm_state = (xcr0_low & 0xE6u) == 0xE6u;
    if (__get_cpuid_max(0, nullptr) < 7) return features;
    __cpuid_count(7, 0, eax, ebx, ecx, edx);
    features.avx2 = ymm_state && (ebx & bit_AVX2) != 0;
    features.avx512 = zmm_state && (ebx & bit_AVX512F) != 0 && (ebx & bit_AVX512BW) != 0 &&
                      (ecx & bit_AVX512VBMI) != 0;
#endif
    return features;
}

bool available(CodecKernel kernel, const CpuFeatures& features) noexcept {
    switch (kernel) {
        case CodecKernel::kReference:
        case CodecKernel::kScalar:
            return true;
        case CodecKernel::kSsse3:
            return VELNOTRA_X86 && features.ssse3;
        case CodecKernel::kAvx2:
            return VELNOTRA_X86 && features.avx2;
        case CodecKernel::kAvx512:
            return VELNOTRA_X86 && features.avx512;
    }
    return false;
}

const KernelEntry* best_entry() noexcept {
    const CpuFeatures features = detect_cpu_features();
    const CodecKernel preference[] = {CodecKernel::kAvx512, CodecKernel::kAvx2, CodecKernel::kSsse3,
                                      CodecKernel::kScalar};
    for (CodecKernel kernel : preference) {
        if (available(kernel, features)) return entry_for(kernel);
    }
    return entry_for(CodecKernel::kScalar);
}

// The kernel in use, null until the first call chooses it.  Constant-
// initialised and trivially destructible; threads that choose at the same
// time store the same pointer, so relaxed order suffices.
std::atomic<const KernelEntry*> active_entry{nullptr};

const KernelEntry& active() noexcept {
    const KernelEntry* entry = active_entry.load(std::memory_order_relaxed);
    if (entry == nullptr) {
        entry = best_entry();
        active_entry.store(entry, std::memory_order_relaxed);
    }
    return *entry;
}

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

// The profile's compiled tables, or tables built into built: profile 0's
// keys are known only at the call, and only their parts need filling in.
const CodecTables* tables_for(const CodecProfile& profile, CodecDirection direction,
                              CodecTables& built) noexcept {
    if (profile.tables != nullptr)
        return direction == CodecDirection::kScramble ? &profile.tables->scramble
                                                      : &profile.tables->unscramble;
    if (has_passphrase_parameters(profile)) {
        build_passphrase_tables_at_run_time(profile, direction, built);
    } else {
        built = make_codec_tables(profile, direction);
    }
    return &built;
}

}  // namespace

const char* codec_kernel_name(CodecKernel kernel) noexcept {
    switch (kernel) {
        case CodecKernel::kReference:
            return "reference";
        case CodecKernel::kScalar:
            return "scalar";
        case CodecKernel::kSsse3:
            return "ssse3";
        case CodecKernel::kAvx2:
            return "avx2";
        case CodecKernel::kAvx512:
            return "avx512";
    }
    return "unknown";
}

bool codec_kernel_available(CodecKernel kernel) noexcept {
    return entry_for(kernel) != nullptr && available(kernel, detect_cpu_features());
}

CodecKernel active_codec_kernel() noexcept {
    return active().kernel;
}

bool force_codec_kernel(CodecKernel kernel) noexcept {
    if (!codec_kernel_available(kernel)) return false;
    active_entry.store(entry_for(kernel), std::memory_order_relaxed);
    return true;
}

void reset_codec_kernel() noexcept {
    active_entry.store(nullptr, std::memory_order_relaxed);
}

namespace {

void scramble_with(const KernelEntry& kernel, const CodecTables& tables, const unsigned char* text,
                   std::size_t n, unsigned char* out) noexcept {
    const std::size_t done = kernel.scramble(tables, text, n, out);
    scramble_tail(tables, text, done, n, out);
}

// Every byte before the count and before the terminator is consumed, so the
// bulk may read and write all of them; the tail finds the end.
std::size_t unscramble_with(const KernelEntry& kernel, const CodecTables& tables,
                            const unsigned char* payload, std::size_t count, std::size_t present,
                            unsigned char* out) noexcept {
    const std::size_t done = kernel.unscramble(tables, payload, present, out);
    return unscramble_tail(tables, payload, done, count, out);
}

// Tables built for the call (profile 0) live in a frame of their own, so
// that the constant profiles' calls do not set up 1.2 KiB of stack for them.
__attribute__((noinline)) void scramble_with_built_tables(const KernelEntry& kernel,
                                                          const CodecProfile& profile,
                                                          const unsigned char* text, std::size_t n,
                                                          unsigned char* out) noexcept {
    CodecTables built;
    scramble_with(kernel, *tables_for(profile, CodecDirection::kScramble, built), text, n, out);
}

__attribute__((noinline)) std::size_t unscramble_with_built_tables(
    const KernelEntry& kernel, const CodecProfile& profile, const unsigned char* payload,
    std::size_t count, std::size_t present, unsigned char* out) noexcept {
    CodecTables built;
    return unscramble_with(kernel, *tables_for(profile, CodecDirection::kUnscramble, built),
                           payload, count, present, out);
}

}  // namespace

void scramble_payload_fast(const CodecProfile& profile, const unsigned char* text, std::size_t n,
                           unsigned char* out) noexcept {
    const KernelEntry& kernel = active();
    if (kernel.scramble == nullptr) {
        scramble_payload(profile, text, n, out);
    } else if (profile.tables == nullptr) {
        scramble_with_built_tables(kernel, profile, text, n, out);
    } else {
        scramble_with(kernel, profile.tables->scramble, text, n, out);
    }
}

std::size_t unscramble_payload_fast(const CodecProfile& profile, const unsigned char* payload,
                                    std::size_t count, unsigned char* out) noexcept {
    if (active().unscramble == nullptr) return unscramble_payload(profile, payload, count, out);
    return unscramble_present_payload(profile, payload, count, measure_text_up_to(payload, count),
                                      out);
}

std::size_t unscramble_present_payload(const CodecProfile& profile, const unsigned char* payload,
                                       std::size_t count, std::size_t present,
                                       unsigned char* out) noexcept {
    const KernelEntry& kernel = active();
    if (kernel.unscramble == nullptr) return unscramble_payload(profile, payload, count, out);
    if (profile.tables == nullptr)
        return unscramble_with_built_tables(kernel, profile, payload, count, present, out);
    return unscramble_with(kernel, profile.tables->unscramble, payload, count, present, out);
}

}  // namespace velnotra
