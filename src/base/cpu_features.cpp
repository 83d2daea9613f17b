#include "base/cpu_features.h"

#include <atomic>
#include <cstring>

#include "base/platform.h"

#if VELNOTRA_X86
#include <cpuid.h>
#endif

#if VELNOTRA_CPU_FEATURE_OVERRIDE
#include <cstdlib>
#endif

namespace velnotra {

namespace {

// Set in the cached word once detection has run, so that a processor with
// none of the features is not detected again on every call.
constexpr unsigned kDetected = 1u << 31;

// Constant-initialised: nothing runs at load time, nothing is left to undo
// at unload.
std::atomic<unsigned> detected_features{0};
static_assert(std::atomic<unsigned>::is_always_lock_free);

constexpr const char* kFeatureNames[] = {"sse2", "ssse3",   "sse4.1", "popcnt", "pclmul",
                                         "avx2", "vpclmul", "avx512", "vbmi"};
static_assert(sizeof kFeatureNames / sizeof kFeatureNames[0] == 9);

#if VELNOTRA_X86

// The register state the operating system saves on a context switch
// (XCR0): bit 1 SSE, bit 2 AVX, bits 5 to 7 the AVX-512 state.
unsigned long long saved_register_state() noexcept {
    unsigned low = 0;
    unsigned high = 0;
    __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    return (static_cast<unsigned long long>(high) << 32) | low;
}

unsigned detect() noexcept {
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    // __get_cpuid also checks that cpuid exists, which a plain i686 need not
    // take for granted.
    if (__get_cpuid(0, &eax, &ebx, &ecx, &edx) == 0) return 0;
    const unsigned max_leaf = eax;
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0) return 0;

    unsigned features = 0;
    if ((edx & bit_SSE2) != 0) features |= kCpuSse2;
    if ((ecx & bit_SSSE3) != 0) features |= kCpuSsse3;
    if ((ecx & bit_SSE4_1) != 0) features |= kCpuSse41;
    if ((ecx & bit_POPCNT) != 0) features |= kCpuPopcnt;
    if ((ecx & bit_PCLMUL) != 0) features |= kCpuPclmul;

    // The AVX state must be enabled by the operating system before any
    // 256-bit or 512-bit register is touched.
    const bool os_saves_avx =
        (ecx & bit_OSXSAVE) != 0 && (ecx & bit_AVX) != 0 && (saved_register_state() & 0x6u) == 0x6u;
    if (!os_saves_avx || max_leaf < 7) return features;
    const bool os_saves_avx512 = (saved_register_state() & 0xE6u) == 0xE6u;

    unsigned ebx7 = 0, ecx7 = 0, edx7 = 0, eax7 = 0;
    __cpuid_count(7, 0, eax7, ebx7, ecx7, edx7);
    if ((ebx7 & bit_AVX2) != 0) features |= kCpuAvx2;
    if ((ecx7 & bit_VPCLMULQDQ) != 0) features |= kCpuVpclmul;
    const unsigned avx512 = bit_AVX512F | bit_AVX512BW | bit_AVX512VL;
    if (os_saves_avx512 && (ebx7 & avx512) == avx512) features |= kCpuAvx512;
    if (os_saves_avx512 && (ecx7 & bit_AVX512VBMI) != 0) features |= kCpuVbmi;
    return features;
}

#else

unsigned detect() noexcept {
    return 0;
}

#endif

unsigned disabled_by_environment() noexcept {
#if VELNOTRA_CPU_FEATURE_OVERRIDE
    return parse_disabled_cpu_features(std::getenv("VELNOTRA_DISABLE_CPU_FEATURES"));
#else
    return 0;
#endif
}

// The feature named by the count bytes at name, or 0.
unsigned feature_named(const char* name, std::size_t count) noexcept {
    if (count == 3 && std::strncmp(name, "all", 3) == 0) return kAllCpuFeatures;
    for (unsigned bit = 0; bit < sizeof kFeatureNames / sizeof kFeatureNames[0]; ++bit) {
        if (std::strlen(kFeatureNames[bit]) == count &&
            std::strncmp(name, kFeatureNames[bit], count) == 0)
            return 1u << bit;
    }
    return 0;
}

}  // namespace

const char* cpu_feature_name(unsigned feature) noexcept {
    for (unsigned bit = 0; bit < sizeof kFeatureNames / sizeof kFeatureNames[0]; ++bit)
        if (feature == 1u << bit) return kFeatureNames[bit];
    return nullptr;
}

unsigned parse_disabled_cpu_features(const char* list) noexcept {
    if (list == nullptr) return 0;
    unsigned disabled = 0;
    for (const char* name = list;;) {
        const char* comma = std::strchr(name, ',');
        const std::size_t count =
            comma == nullptr ? std::strlen(name) : static_cast<std::size_t>(comma - name);
        disabled |= feature_named(name, count);
        if (comma == nullptr) return disabled;
        name = comma + 1;
    }
}

unsigned cpu_features() noexcept {
    unsigned features = detected_features.load(std::memory_order_relaxed);
    if ((features & kDetected) == 0) {
        // A race only repeats the detection, with the same result.
        features = (detect() & ~disabled_by_environment()) | kDetected;
        detected_features.store(features, std::memory_order_relaxed);
    }
    return features & ~kDetected;
}

}  // namespace velnotra
