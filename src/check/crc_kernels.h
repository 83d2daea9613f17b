// The forms of the two CRCs and the choice between them.
//
// crc16_ccitt_false and crc32 (check/crc.h) run the fastest form this
// processor supports, chosen on first use.  Every form gives the bits of the
// bitwise reference; the tests and benchmarks reach each one through the
// functions below.
#pragma once

#include <cstddef>
#include <cstdint>

namespace velnotra {

enum class CrcKernel : unsigned char {
    bitwise,        // the definition, one bit at a time
    slicing_by_16,  // portable: sixteen table lookups per 16 bytes
    clmul_128,      // carry-less multiply folding, PCLMULQDQ with SSSE3 and SSE4.1
    clmul_256,      // the same on 256-bit registers, VPCLMULQDQ with AVX2
    clmul_512,      // the same on 512-bit registers, VPCLMULQDQ with AVX-512
};

inline constexpr CrcKernel kAllCrcKernels[] = {CrcKernel::bitwise, CrcKernel::slicing_by_16,
                                               CrcKernel::clmul_128, CrcKernel::clmul_256,
                                               CrcKernel::clmul_512};

// A short lower-case name for messages and benchmark labels.
const char* crc_kernel_name(CrcKernel kernel) noexcept;

// Whether this build has the kernel and this processor can run it.
bool crc_kernel_available(CrcKernel kernel) noexcept;

// The fastest kernel this build runs with the given features
// (base/cpu_features.h): what the library uses unless a test forced another
// one.
CrcKernel choose_crc_kernel(unsigned features) noexcept;

// The register after the bytes, starting from reg, by the given kernel;
// an unavailable kernel falls back to the bitwise reference.
std::uint16_t crc16_ccitt_false_update(CrcKernel kernel, std::uint16_t reg,
                                       const unsigned char* data, std::size_t size) noexcept;
std::uint32_t crc32_update(CrcKernel kernel, std::uint32_t reg, const unsigned char* data,
                           std::size_t size) noexcept;
// The same over a NUL-terminated text's bytes before the terminator.
std::uint16_t crc16_ccitt_false_text_update(CrcKernel kernel, std::uint16_t reg,
                                            const unsigned char* text) noexcept;
std::uint32_t crc32_text_update(CrcKernel kernel, std::uint32_t reg,
                                const unsigned char* text) noexcept;

// The test switch: makes crc16_ccitt_false, crc32 and their text forms of this copy of the
// library code use kernel.  Returns false, changing nothing, when the
// kernel is not available.  Process-wide; meant for tests and benchmarks.
bool force_crc_kernel(CrcKernel kernel) noexcept;
// Back to choose_crc_kernel(cpu_features()).
void reset_crc_kernel() noexcept;
// The kernel crc16_ccitt_false and crc32 use now.
CrcKernel crc_kernel_in_use() noexcept;

}  // namespace velnotra
