// Vector kernels of the chained seven-bit transform (x86 only).  Call one
// only when cpu_features() reports its instruction set.
#pragma once

#include <cstddef>

#include "base/platform.h"

namespace velnotra {

#if VELNOTRA_X86

// As chain_seven_bit_using: out is text itself or does not overlap it.
VELNOTRA_REALIGN_STACK void chain_seven_bit_sse2(const unsigned char* text, unsigned char* out,
                                                 std::size_t size) noexcept;
VELNOTRA_REALIGN_STACK void chain_seven_bit_avx2(const unsigned char* text, unsigned char* out,
                                                 std::size_t size) noexcept;

#endif

}  // namespace velnotra
