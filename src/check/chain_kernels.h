// The forms of the chained seven-bit transform and the choice between them.
//
// chain_seven_bit (check/chain_transform.h) runs the fastest form this
// processor supports, chosen on first use.  Every form writes the bytes of
// the sequential reference, in place (out == text) as well as into a
// separate buffer; the tests and benchmarks reach each one through the
// functions below.
#pragma once

#include <cstddef>

namespace velnotra {

enum class ChainKernel : unsigned char {
    reference,  // the sequential loop, one byte a step
    sse2,       // 16 bytes a step
    avx2,       // 32 bytes a step
};

inline constexpr ChainKernel kAllChainKernels[] = {ChainKernel::reference, ChainKernel::sse2,
                                                   ChainKernel::avx2};

const char* chain_kernel_name(ChainKernel kernel) noexcept;

// Whether this build has the kernel and this processor can run it.
bool chain_kernel_available(ChainKernel kernel) noexcept;

// The fastest kernel this build runs with the given features.
ChainKernel choose_chain_kernel(unsigned features) noexcept;

// The transform of the size bytes at text into out by the given kernel (an
// unavailable one falls back to the reference).  out may be text itself;
// any other overlap is not supported.  Reads text[0..size) and writes
// out[0..size) only.
void chain_seven_bit_using(ChainKernel kernel, const unsigned char* text, unsigned char* out,
                           std::size_t size) noexcept;

// The test switch: makes chain_seven_bit of this copy of the library code use
// kernel.  Returns false, changing nothing, when it is not available.
bool force_chain_kernel(ChainKernel kernel) noexcept;
// Back to choose_chain_kernel(cpu_features()).
void reset_chain_kernel() noexcept;
ChainKernel chain_kernel_in_use() noexcept;

}  // namespace velnotra
