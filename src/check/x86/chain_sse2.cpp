// The chained seven-bit transform 16 bytes at a time (SSE2); called only
// once the processor is known to have it.
#include "base/platform.h"
#include "check/x86/chain_vector.h"

#if VELNOTRA_X86

#define VELNOTRA_KERNEL_TARGET VELNOTRA_TARGET_SSE2
#include "check/x86/chain_blocks_impl.h"

namespace velnotra {

void chain_seven_bit_sse2(const unsigned char* text, unsigned char* out,
                          std::size_t size) noexcept {
    chain_blocks<Bytes16>(text, out, size);
}

}  // namespace velnotra

#endif
