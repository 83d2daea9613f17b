#include "check/crc.h"

#include "base/cpu_features.h"
#include "base/dispatch.h"
#include "base/kernel_table.h"
#include "base/measure.h"
#include "base/platform.h"
#include "check/crc_kernels.h"
#include "check/crc_slicing.h"
#include "check/x86/crc_pclmul.h"

namespace velnotra {

namespace {

// The catalogue check input "123456789".
constexpr unsigned char kCheckInput[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};

// CRC-16/CCITT-FALSE's catalogue check value.
static_assert(crc_msb_first_bitwise<std::uint16_t>(kCrc16CcittPolynomial, kCrc16CcittInitial,
                                                   kCheckInput, sizeof kCheckInput) == 0x29B1);
// The same 32-bit conventions with the Ethernet polynomial are CRC-32/MPEG-2,
// whose catalogue check value pins down the 32-bit form of the rule.
static_assert(crc_msb_first_bitwise<std::uint32_t>(0x04C11DB7u, kCrc32Initial, kCheckInput,
                                                   sizeof kCheckInput) == 0x0376E6E7u);

using Crc16Function = std::uint16_t (*)(std::uint16_t, const unsigned char*, std::size_t) noexcept;
using Crc32Function = std::uint32_t (*)(std::uint32_t, const unsigned char*, std::size_t) noexcept;
using Crc16TextFunction = std::uint16_t (*)(std::uint16_t, const unsigned char*) noexcept;
using Crc32TextFunction = std::uint32_t (*)(std::uint32_t, const unsigned char*) noexcept;

std::uint16_t crc16_bitwise_from(std::uint16_t reg, const unsigned char* data,
                                 std::size_t size) noexcept {
    return crc_msb_first_bitwise(kCrc16CcittPolynomial, reg, data, size);
}
std::uint32_t crc32_bitwise_from(std::uint32_t reg, const unsigned char* data,
                                 std::size_t size) noexcept {
    return crc_msb_first_bitwise(Crc32Polynomial, reg, data, size);
}
std::uint16_t crc16_slicing_from(std::uint16_t reg, const unsigned char* data,
                                 std::size_t size) noexcept {
    return crc_slicing_by_16(reg, data, size);
}
std::uint32_t crc32_slicing_from(std::uint32_t reg, const unsigned char* data,
                                 std::size_t size) noexcept {
    return crc_slicing_by_16(reg, data, size);
}

// The text forms of the kernels without a pass of their own: measure, then
// run the kernel over the bytes.
template <typename Register,
          Register (*kernel)(Register, const unsigned char*, std::size_t) noexcept>
Register measured_text(Register reg, const unsigned char* text) noexcept {
    return kernel(reg, text, measure_text(text));
}

struct CrcKernelEntry {
    Crc16Function crc16;
    Crc32Function crc32;
    Crc16TextFunction crc16_text;
    Crc32TextFunction crc32_text;
    unsigned required_features;  // CpuFeature bits
    const char* name;
    bool built;
};

constexpr CrcKernelEntry kBitwise{crc16_bitwise_from,
                                  crc32_bitwise_from,
                                  measured_text<std::uint16_t, crc16_bitwise_from>,
                                  measured_text<std::uint32_t, crc32_bitwise_from>,
                                  0,
                                  "bitwise",
                                  true};

#if VELNOTRA_X86
constexpr unsigned kPclmul = kCpuSse2 | kCpuSsse3 | kCpuSse41 | kCpuPclmul;
constexpr CrcKernelEntry kClmul128{crc16_clmul_128,
                                   crc32_clmul_128,
                                   crc16_text_clmul_128,
                                   crc32_text_clmul_128,
                                   kPclmul,
                                   "clmul-128",
                                   true};
constexpr CrcKernelEntry kClmul256{crc16_clmul_256,
                                   crc32_clmul_256,
                                   crc16_text_clmul_256,
                                   crc32_text_clmul_256,
                                   kPclmul | kCpuAvx2 | kCpuVpclmul,
                                   "clmul-256",
                                   true};
constexpr CrcKernelEntry kClmul512{crc16_clmul_512,
                                   crc32_clmul_512,
                                   crc16_text_clmul_512,
                                   crc32_text_clmul_512,
                                   kPclmul | kCpuAvx2 | kCpuVpclmul | kCpuAvx512,
                                   "clmul-512",
                                   true};
#else
constexpr CrcKernelEntry kClmul128{
    kBitwise.crc16, kBitwise.crc32, kBitwise.crc16_text, kBitwise.crc32_text, 0,
    "clmul-128",    false};
constexpr CrcKernelEntry kClmul256{
    kBitwise.crc16, kBitwise.crc32, kBitwise.crc16_text, kBitwise.crc32_text, 0,
    "clmul-256",    false};
constexpr CrcKernelEntry kClmul512{
    kBitwise.crc16, kBitwise.crc32, kBitwise.crc16_text, kBitwise.crc32_text, 0,
    "clmul-512",    false};
#endif

// Indexed by CrcKernel.
constexpr CrcKernelEntry kKernels[] = {
    kBitwise,
    {crc16_slicing_from, crc32_slicing_from, measured_text<std::uint16_t, crc16_slicing_from>,
     measured_text<std::uint32_t, crc32_slicing_from>, 0, "slicing-by-16", true},
    kClmul128,
    kClmul256,
    kClmul512,
};
static_assert(sizeof kKernels / sizeof kKernels[0] ==
              sizeof kAllCrcKernels / sizeof kAllCrcKernels[0]);

constexpr KernelTable<CrcKernel, CrcKernelEntry, 5> kTable{kKernels};

Crc16Function choose_crc16() noexcept {
    return kTable[choose_crc_kernel(cpu_features())].crc16;
}
Crc32Function choose_crc32() noexcept {
    return kTable[choose_crc_kernel(cpu_features())].crc32;
}
Crc16TextFunction choose_crc16_text() noexcept {
    return kTable[choose_crc_kernel(cpu_features())].crc16_text;
}
Crc32TextFunction choose_crc32_text() noexcept {
    return kTable[choose_crc_kernel(cpu_features())].crc32_text;
}

using Crc16InUse =
    DispatchedFunction<std::uint16_t(std::uint16_t, const unsigned char*, std::size_t),
                       choose_crc16>;
using Crc32InUse =
    DispatchedFunction<std::uint32_t(std::uint32_t, const unsigned char*, std::size_t),
                       choose_crc32>;
using Crc16TextInUse =
    DispatchedFunction<std::uint16_t(std::uint16_t, const unsigned char*), choose_crc16_text>;
using Crc32TextInUse =
    DispatchedFunction<std::uint32_t(std::uint32_t, const unsigned char*), choose_crc32_text>;

const CrcKernelEntry& entry_for(CrcKernel kernel) noexcept {
    return crc_kernel_available(kernel) ? kTable[kernel] : kTable[CrcKernel::bitwise];
}

}  // namespace

const char* crc_kernel_name(CrcKernel kernel) noexcept {
    return kTable[kernel].name;
}

bool crc_kernel_available(CrcKernel kernel) noexcept {
    return kTable.runs_with(kernel, cpu_features());
}

CrcKernel choose_crc_kernel(unsigned features) noexcept {
    // Wider folding first; slicing when the processor has no carry-less
    // multiply.
    constexpr CrcKernel kPreference[] = {CrcKernel::clmul_512, CrcKernel::clmul_256,
                                         CrcKernel::clmul_128, CrcKernel::slicing_by_16};
    return kTable.choose(kPreference, features);
}

std::uint16_t crc16_ccitt_false_update(CrcKernel kernel, std::uint16_t reg,
                                       const unsigned char* data, std::size_t size) noexcept {
    return entry_for(kernel).crc16(reg, data, size);
}

std::uint16_t crc16_ccitt_false_text_update(CrcKernel kernel, std::uint16_t reg,
                                            const unsigned char* text) noexcept {
    return entry_for(kernel).crc16_text(reg, text);
}

std::uint32_t crc32_text_update(CrcKernel kernel, std::uint32_t reg,
                                const unsigned char* text) noexcept {
    return entry_for(kernel).crc32_text(reg, text);
}

std::uint32_t crc32_update(CrcKernel kernel, std::uint32_t reg, const unsigned char* data,
                           std::size_t size) noexcept {
    return entry_for(kernel).crc32(reg, data, size);
}

bool force_crc_kernel(CrcKernel kernel) noexcept {
    if (!crc_kernel_available(kernel)) return false;
    Crc16InUse::use(kTable[kernel].crc16);
    Crc32InUse::use(kTable[kernel].crc32);
    Crc16TextInUse::use(kTable[kernel].crc16_text);
    Crc32TextInUse::use(kTable[kernel].crc32_text);
    return true;
}

void reset_crc_kernel() noexcept {
    Crc16InUse::reset();
    Crc32InUse::reset();
    Crc16TextInUse::reset();
    Crc32TextInUse::reset();
}

CrcKernel crc_kernel_in_use() noexcept {
    const Crc32Function in_use = Crc32InUse::current();
    return kTable.find([in_use](const CrcKernelEntry& entry) { return entry.crc32 == in_use; });
}

std::uint16_t crc16_ccitt_false_bitwise(const unsigned char* data, std::size_t size) noexcept {
    return crc_msb_first_bitwise(kCrc16CcittPolynomial, kCrc16CcittInitial, data, size);
}

std::uint16_t crc16_ccitt_false(const unsigned char* data, std::size_t size) noexcept {
    return Crc16InUse::call(kCrc16CcittInitial, data, size);
}

std::uint16_t crc16_ccitt_false_text(const unsigned char* text) noexcept {
    return Crc16TextInUse::call(kCrc16CcittInitial, text);
}

std::uint32_t crc32_bitwise(const unsigned char* data, std::size_t size) noexcept {
    return crc_msb_first_bitwise(Crc32Polynomial, kCrc32Initial, data, size);
}

std::uint32_t crc32(const unsigned char* data, std::size_t size) noexcept {
    return Crc32InUse::call(kCrc32Initial, data, size);
}

std::uint32_t crc32_text(const unsigned char* text) noexcept {
    return Crc32TextInUse::call(kCrc32Initial, text);
}

}  // namespace velnotra
