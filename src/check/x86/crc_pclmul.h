// Carry-less-multiply kernels of the two CRCs (x86 only).  Each takes the
// register before the bytes and returns it after them.  Call one only when
// cpu_features() reports its instruction set (see crc_kernels.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/platform.h"

namespace velnotra {

#if VELNOTRA_X86

VELNOTRA_REALIGN_STACK std::uint16_t crc16_clmul_128(std::uint16_t reg, const unsigned char* data,
                                                     std::size_t size) noexcept;
VELNOTRA_REALIGN_STACK std::uint32_t crc32_clmul_128(std::uint32_t reg, const unsigned char* data,
                                                     std::size_t size) noexcept;
VELNOTRA_REALIGN_STACK std::uint16_t crc16_clmul_256(std::uint16_t reg, const unsigned char* data,
                                                     std::size_t size) noexcept;
VELNOTRA_REALIGN_STACK std::uint32_t crc32_clmul_256(std::uint32_t reg, const unsigned char* data,
                                                     std::size_t size) noexcept;
VELNOTRA_REALIGN_STACK std::uint16_t crc16_clmul_512(std::uint16_t reg, const unsigned char* data,
                                                     std::size_t size) noexcept;
VELNOTRA_REALIGN_STACK std::uint32_t crc32_clmul_512(std::uint32_t reg, const unsigned char* data,
                                                     std::size_t size) noexcept;

// The same over a NUL-terminated text, measured in the same pass: the
// register after the bytes before the terminator.  These carry their
// kernel's target, on the declaration as on the definition, so that the
// kernel's short paths inline into them.  They do not realign the stack,
// so that short texts run without a frame: call them from library code
// only, on the 16-byte aligned stack that the exports set up (the CRC
// exports and the passphrase profile reach them through check/crc.h).
VELNOTRA_TARGET_PCLMUL std::uint16_t crc16_text_clmul_128(std::uint16_t reg,
                                                          const unsigned char* text) noexcept;
VELNOTRA_TARGET_PCLMUL std::uint32_t crc32_text_clmul_128(std::uint32_t reg,
                                                          const unsigned char* text) noexcept;
VELNOTRA_TARGET_VPCLMUL_AVX2 std::uint16_t crc16_text_clmul_256(std::uint16_t reg,
                                                                const unsigned char* text) noexcept;
VELNOTRA_TARGET_VPCLMUL_AVX2 std::uint32_t crc32_text_clmul_256(std::uint32_t reg,
                                                                const unsigned char* text) noexcept;
VELNOTRA_TARGET_VPCLMUL_AVX512 std::uint16_t crc16_text_clmul_512(
    std::uint16_t reg, const unsigned char* text) noexcept;
VELNOTRA_TARGET_VPCLMUL_AVX512 std::uint32_t crc32_text_clmul_512(
    std::uint32_t reg, const unsigned char* text) noexcept;

#endif

}  // namespace velnotra
