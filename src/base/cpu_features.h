// The processor features the kernels need, as one word of bits.
//
// Each bit is set only when the processor has the instructions and the
// operating system saves the registers they use.  The word is detected once
// and kept in a relaxed atomic; every family chooses its kernel from it by a
// pure function, choose_<family>_kernel(features).
//
// The library as shipped reads no environment.  A build configured with
// VELNOTRA_CPU_FEATURE_OVERRIDE=ON (the test presets) also reads
// VELNOTRA_DISABLE_CPU_FEATURES once, when the word is first built: a
// comma-separated list of the names below, or "all", each named feature
// treated as absent.  Unknown names are ignored and nothing is printed.  It
// changes which kernels run, never a result.
#pragma once

namespace velnotra {

enum CpuFeature : unsigned {
    kCpuSse2 = 1u << 0,
    kCpuSsse3 = 1u << 1,
    kCpuSse41 = 1u << 2,
    kCpuPopcnt = 1u << 3,
    kCpuPclmul = 1u << 4,   // PCLMULQDQ
    kCpuAvx2 = 1u << 5,     // with the YMM state saved
    kCpuVpclmul = 1u << 6,  // VPCLMULQDQ, with the YMM state saved
    kCpuAvx512 = 1u << 7,   // AVX-512 F, BW and VL, with the ZMM state saved
    kCpuVbmi = 1u << 8,     // AVX-512 VBMI, with the ZMM state saved
};

inline constexpr unsigned kAllCpuFeatures = (1u << 9) - 1;

// The lower-case name of one feature bit ("sse4.1", "pclmul"), for the
// override, messages and test labels; null for anything else.
const char* cpu_feature_name(unsigned feature) noexcept;

// The features a VELNOTRA_DISABLE_CPU_FEATURES value names.
unsigned parse_disabled_cpu_features(const char* list) noexcept;

// The features of this processor, less those the override disables.
unsigned cpu_features() noexcept;

// Whether every feature in mask is in features.
constexpr bool has_cpu_features(unsigned features, unsigned mask) noexcept {
    return (features & mask) == mask;
}

}  // namespace velnotra
