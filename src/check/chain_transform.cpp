#include "check/chain_transform.h"

#include "base/cpu_features.h"
#include "base/dispatch.h"
#include "base/kernel_table.h"
#include "base/measure.h"
#include "base/platform.h"
#include "check/chain_kernels.h"
#include "check/x86/chain_vector.h"

namespace velnotra {

namespace {

using ChainFunction = void (*)(const unsigned char*, unsigned char*, std::size_t) noexcept;

void chain_seven_bit_reference(const unsigned char* text, unsigned char* out,
                               std::size_t size) noexcept {
    chain_seven_bit_steps(text, out, 0, size);
}

struct ChainKernelEntry {
    ChainFunction run;
    unsigned required_features;  // CpuFeature bits
    const char* name;
    bool built;
};

#if VELNOTRA_X86
constexpr ChainKernelEntry kSse2{chain_seven_bit_sse2, kCpuSse2, "sse2", true};
constexpr ChainKernelEntry kAvx2{chain_seven_bit_avx2, kCpuSse2 | kCpuAvx2, "avx2", true};
#else
constexpr ChainKernelEntry kSse2{chain_seven_bit_reference, 0, "sse2", false};
constexpr ChainKernelEntry kAvx2{chain_seven_bit_reference, 0, "avx2", false};
#endif

// Indexed by ChainKernel.
constexpr ChainKernelEntry kKernels[] = {
    {chain_seven_bit_reference, 0, "reference", true},
    kSse2,
    kAvx2,
};
static_assert(sizeof kKernels / sizeof kKernels[0] ==
              sizeof kAllChainKernels / sizeof kAllChainKernels[0]);

constexpr KernelTable<ChainKernel, ChainKernelEntry, 3> kTable{kKernels};

ChainFunction choose_chain() noexcept {
    return kTable[choose_chain_kernel(cpu_features())].run;
}

using ChainInUse =
    DispatchedFunction<void(const unsigned char*, unsigned char*, std::size_t), choose_chain>;

}  // namespace

const char* chain_kernel_name(ChainKernel kernel) noexcept {
    return kTable[kernel].name;
}

bool chain_kernel_available(ChainKernel kernel) noexcept {
    return kTable.runs_with(kernel, cpu_features());
}

ChainKernel choose_chain_kernel(unsigned features) noexcept {
    constexpr ChainKernel kPreference[] = {ChainKernel::avx2, ChainKernel::sse2,
                                           ChainKernel::reference};
    return kTable.choose(kPreference, features);
}

void chain_seven_bit_using(ChainKernel kernel, const unsigned char* text, unsigned char* out,
                           std::size_t size) noexcept {
    const ChainKernelEntry& entry =
        chain_kernel_available(kernel) ? kTable[kernel] : kTable[ChainKernel::reference];
    entry.run(text, out, size);
}

bool force_chain_kernel(ChainKernel kernel) noexcept {
    if (!chain_kernel_available(kernel)) return false;
    ChainInUse::use(kTable[kernel].run);
    return true;
}

void reset_chain_kernel() noexcept {
    ChainInUse::reset();
}

ChainKernel chain_kernel_in_use() noexcept {
    const ChainFunction in_use = ChainInUse::current();
    return kTable.find([in_use](const ChainKernelEntry& entry) { return entry.run == in_use; });
}

std::int32_t chain_seven_bit(const unsigned char* text, unsigned char* out) noexcept {
    // Measured first: in place, an output byte may be zero and must not end
    // the text early.  After this, no kernel reads past text[size - 1].
    const std::size_t size = measure_text(text);
    ChainInUse::call(text, out, size);
    return static_cast<std::int32_t>(size);
}

}  // namespace velnotra
