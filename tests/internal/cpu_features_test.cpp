// The processor-feature word, its override and the kernel every family
// chooses from it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "base/cpu_features.h"
#include "base/platform.h"
#include "check/chain_kernels.h"
#include "check/crc_kernels.h"
#include "codec/codec_kernels.h"
#include "text/text_kernel.h"

namespace {

using velnotra::ChainKernel;
using velnotra::CodecKernel;
using velnotra::CrcKernel;
using velnotra::TextKernel;

TEST(CpuFeatureOverride, ParsesCommaSeparatedNames) {
    struct Case {
        const char* list;
        unsigned disabled;
    };
    const Case cases[] = {
        {"", 0},
        {"sse2", velnotra::kCpuSse2},
        {"sse4.1,pclmul", velnotra::kCpuSse41 | velnotra::kCpuPclmul},
        {"avx512,vbmi,avx2,vpclmul",
         velnotra::kCpuAvx512 | velnotra::kCpuVbmi | velnotra::kCpuAvx2 | velnotra::kCpuVpclmul},
        {"ssse3,popcnt", velnotra::kCpuSsse3 | velnotra::kCpuPopcnt},
        {"all", velnotra::kAllCpuFeatures},
        {"avx2,all", velnotra::kAllCpuFeatures},
        // Unknown names, other spellings and empty items are ignored.
        {"avx512,sse5,vbmi", velnotra::kCpuAvx512 | velnotra::kCpuVbmi},
        {"AVX2,sse41, popcnt,avx2x,ssse", 0},
        {",,popcnt,", velnotra::kCpuPopcnt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(velnotra::parse_disabled_cpu_features(c.list), c.disabled) << c.list;
    EXPECT_EQ(velnotra::parse_disabled_cpu_features(nullptr), 0u);
}

TEST(CpuFeatureOverride, EveryBitHasTheNameTheOverrideReads) {
    for (unsigned bit = 1; (bit & velnotra::kAllCpuFeatures) != 0; bit <<= 1) {
        const char* name = velnotra::cpu_feature_name(bit);
        ASSERT_NE(name, nullptr) << bit;
        EXPECT_EQ(velnotra::parse_disabled_cpu_features(name), bit) << name;
    }
    EXPECT_EQ(velnotra::cpu_feature_name(0), nullptr);
    EXPECT_EQ(velnotra::cpu_feature_name(velnotra::kCpuSse2 | velnotra::kCpuSsse3), nullptr);
}

// The choice of every family for the feature sets of real processor
// generations and for sets only the override makes.
TEST(KernelChoice, EveryFamilyChoosesByItsFeatures) {
    using namespace velnotra;
    constexpr unsigned sse2 = kCpuSse2;
    constexpr unsigned ssse3 = sse2 | kCpuSsse3;
    constexpr unsigned nehalem = ssse3 | kCpuSse41 | kCpuPopcnt;
    constexpr unsigned westmere = nehalem | kCpuPclmul;
    constexpr unsigned haswell = westmere | kCpuAvx2;
    constexpr unsigned icelake = haswell | kCpuVpclmul | kCpuAvx512 | kCpuVbmi;
    struct Case {
        const char* label;
        unsigned features;
        TextKernel text;
        CrcKernel crc;
        ChainKernel chain;
        CodecKernel codec;
    };
    const Case cases[] = {
        {"none", 0, TextKernel::reference, CrcKernel::slicing_by_16, ChainKernel::reference,
         CodecKernel::scalar},
        {"sse2", sse2, TextKernel::sse2, CrcKernel::slicing_by_16, ChainKernel::sse2,
         CodecKernel::scalar},
        {"ssse3", ssse3, TextKernel::sse2, CrcKernel::slicing_by_16, ChainKernel::sse2,
         CodecKernel::ssse3},
        {"nehalem", nehalem, TextKernel::sse2, CrcKernel::slicing_by_16, ChainKernel::sse2,
         CodecKernel::ssse3},
        {"westmere", westmere, TextKernel::sse2, CrcKernel::clmul_128, ChainKernel::sse2,
         CodecKernel::ssse3},
        {"haswell", haswell, TextKernel::avx2, CrcKernel::clmul_128, ChainKernel::avx2,
         CodecKernel::avx2},
        {"haswell without popcnt", haswell & ~kCpuPopcnt, TextKernel::sse2, CrcKernel::clmul_128,
         ChainKernel::avx2, CodecKernel::avx2},
        {"haswell with vpclmul", haswell | kCpuVpclmul, TextKernel::avx2, CrcKernel::clmul_256,
         ChainKernel::avx2, CodecKernel::avx2},
        {"skylake-avx512", haswell | kCpuAvx512, TextKernel::avx512, CrcKernel::clmul_128,
         ChainKernel::avx2, CodecKernel::avx2},
        {"avx512 without vbmi", haswell | kCpuVpclmul | kCpuAvx512, TextKernel::avx512,
         CrcKernel::clmul_512, ChainKernel::avx2, CodecKernel::avx2},
        {"icelake", icelake, TextKernel::avx512, CrcKernel::clmul_512, ChainKernel::avx2,
         CodecKernel::avx512},
        {"icelake without avx2", icelake & ~kCpuAvx2, TextKernel::sse2, CrcKernel::clmul_128,
         ChainKernel::sse2, CodecKernel::ssse3},
        {"icelake without sse2", icelake & ~kCpuSse2, TextKernel::reference,
         CrcKernel::slicing_by_16, ChainKernel::reference, CodecKernel::scalar},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
#if VELNOTRA_X86
        EXPECT_EQ(choose_text_kernel(c.features), c.text);
        EXPECT_EQ(choose_crc_kernel(c.features), c.crc);
        EXPECT_EQ(choose_chain_kernel(c.features), c.chain);
        EXPECT_EQ(choose_codec_kernel(c.features), c.codec);
#else
        // Without vector kernels every family keeps its portable one.
        EXPECT_EQ(choose_text_kernel(c.features), TextKernel::reference);
        EXPECT_EQ(choose_crc_kernel(c.features), CrcKernel::slicing_by_16);
        EXPECT_EQ(choose_chain_kernel(c.features), ChainKernel::reference);
        EXPECT_EQ(choose_codec_kernel(c.features), CodecKernel::scalar);
#endif
    }
}

// Run by the suite at every feature level (tests/CMakeLists.txt): the word
// lacks what the override names, and every family runs the kernel chosen
// from the word.
TEST(CpuFeatureLevel, TheOverrideTakesFeaturesAwayAndEveryFamilyFollows) {
#if VELNOTRA_TEST_CPU_FEATURE_OVERRIDE
    const char* list = std::getenv("VELNOTRA_DISABLE_CPU_FEATURES");
    const unsigned disabled = velnotra::parse_disabled_cpu_features(list);
    const unsigned features = velnotra::cpu_features();
    EXPECT_EQ(features & disabled, 0u) << (list == nullptr ? "(unset)" : list);
    velnotra::reset_text_kernel();
    velnotra::reset_crc_kernel();
    velnotra::reset_chain_kernel();
    velnotra::reset_codec_kernel();
    EXPECT_EQ(velnotra::text_kernel_in_use(), velnotra::choose_text_kernel(features));
    EXPECT_EQ(velnotra::crc_kernel_in_use(), velnotra::choose_crc_kernel(features));
    EXPECT_EQ(velnotra::chain_kernel_in_use(), velnotra::choose_chain_kernel(features));
    EXPECT_EQ(velnotra::codec_kernel_in_use(), velnotra::choose_codec_kernel(features));
    if (disabled == velnotra::kAllCpuFeatures) {
        EXPECT_EQ(velnotra::text_kernel_in_use(), TextKernel::reference);
        EXPECT_EQ(velnotra::crc_kernel_in_use(), CrcKernel::slicing_by_16);
        EXPECT_EQ(velnotra::chain_kernel_in_use(), ChainKernel::reference);
        EXPECT_EQ(velnotra::codec_kernel_in_use(), CodecKernel::scalar);
    }
#else
    GTEST_SKIP() << "built without VELNOTRA_CPU_FEATURE_OVERRIDE";
#endif
}

// Run by scripts/cpu-models.sh under an emulated processor of each
// generation, with the build the library ships as (no override): the word
// holds what the model has, and nothing more.
TEST(CpuFeatureDetection, FindsWhatTheProcessorModelHas) {
    const char* expected = std::getenv("VELNOTRA_TEST_EXPECTED_CPU_FEATURES");
    if (expected == nullptr) GTEST_SKIP() << "no processor model named";
    // The override's parser reads the same names.
    EXPECT_EQ(velnotra::cpu_features(), velnotra::parse_disabled_cpu_features(expected))
        << expected;
}

}  // namespace
