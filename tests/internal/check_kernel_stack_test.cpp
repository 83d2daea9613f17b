// Hosts of the 32-bit DLL keep the stack only 4-byte aligned.  The CRC and
// chain-transform exports, and the kernel entry points that other families
// reach (the passphrase profile hashes with the CRC-16), must work from such
// a stack: called here with the stack pointer 0, 4, 8 and 12 bytes above a
// multiple of 16, through the exports, with every kernel forced.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#if defined(__i386__)

#include "check/chain_kernels.h"
#include "check/chain_transform.h"
#include "check/crc.h"
#include "check/crc_kernels.h"
#include "misaligned_call.h"
#include "velnotra.h"

namespace {

using velnotra_test::call_misaligned;
using velnotra_test::erase;
using velnotra_test::kMisalignments;
using velnotra_test::word;

// Long enough for the widest kernel's main loop.
std::string sample_text() {
    std::string text;
    for (int i = 0; text.size() < 1500; ++i)
        text += "check " + std::to_string(i * 7919) + " \xC3\xA9 ";
    return text;
}

TEST(CheckMisalignedStack, Exports) {
    const std::string text = sample_text();
    const char* bytes = text.c_str();
    const std::uint16_t crc16 = s0996369(bytes);
    const std::int32_t crc32 = i0424204(bytes);
    std::string chained(text.size(), '\0');
    x0995497(bytes, &chained[0]);
    std::string chained_in_place = text;
    x0995497(&chained_in_place[0], &chained_in_place[0]);
    for (std::uint32_t offset : kMisalignments) {
        SCOPED_TRACE(offset);
        EXPECT_EQ(call_misaligned(erase(s0996369), {word(bytes)}, offset) & 0xFFFFu, crc16);
        EXPECT_EQ(
            static_cast<std::int32_t>(call_misaligned(erase(i0424204), {word(bytes)}, offset)),
            crc32);
        std::string out(text.size(), '\0');
        EXPECT_EQ(call_misaligned(erase(x0995497), {word(bytes), word(&out[0])}, offset),
                  text.size());
        EXPECT_EQ(out, chained);
        std::string in_place = text;
        call_misaligned(erase(x0995497), {word(&in_place[0]), word(&in_place[0])}, offset);
        EXPECT_EQ(in_place, chained_in_place);
    }
}

// The exports here run on the kernels of this copy of the code, so forcing
// one reaches them.
TEST(CheckMisalignedStack, ExportsWithEveryKernel) {
    const std::string text = sample_text();
    const char* bytes = text.c_str();
    const auto* data = reinterpret_cast<const unsigned char*>(text.data());
    const std::uint16_t crc16 = velnotra::crc16_ccitt_false_bitwise(data, text.size());
    const std::uint32_t crc32 = velnotra::crc32_bitwise(data, text.size());
    for (velnotra::CrcKernel kernel : velnotra::kAllCrcKernels) {
        if (!velnotra::force_crc_kernel(kernel)) continue;
        SCOPED_TRACE(velnotra::crc_kernel_name(kernel));
        for (std::uint32_t offset : kMisalignments) {
            EXPECT_EQ(call_misaligned(erase(s0996369), {word(bytes)}, offset) & 0xFFFFu, crc16)
                << offset;
            EXPECT_EQ(call_misaligned(erase(i0424204), {word(bytes)}, offset), crc32) << offset;
        }
    }
    velnotra::reset_crc_kernel();

    std::string expected(text.size(), '\0');
    velnotra::chain_seven_bit_using(velnotra::ChainKernel::reference, data,
                                    reinterpret_cast<unsigned char*>(&expected[0]), text.size());
    for (velnotra::ChainKernel kernel : velnotra::kAllChainKernels) {
        if (!velnotra::force_chain_kernel(kernel)) continue;
        SCOPED_TRACE(velnotra::chain_kernel_name(kernel));
        for (std::uint32_t offset : kMisalignments) {
            std::string out(text.size(), '\0');
            EXPECT_EQ(call_misaligned(erase(x0995497), {word(bytes), word(&out[0])}, offset),
                      text.size());
            EXPECT_EQ(out, expected) << offset;
        }
    }
    velnotra::reset_chain_kernel();
}

}  // namespace

#endif
