// Hosts of the 32-bit DLL keep the stack only 4-byte aligned.  The CRC and
// chain-transform exports, and the kernel entry points that other families
// reach (the passphrase profile hashes with the CRC-16), must work from such
// a stack: called here with the stack pointer 0, 4, 8 and 12 bytes above a
// multiple of 16, through the exports and through the core with every
// kernel forced.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#if defined(__i386__)

#include "check/chain_kernels.h"
#include "check/chain_transform.h"
#include "check/crc.h"
#include "check/crc_kernels.h"
#include "velnotra.h"

namespace {

using Function = void (*)();

// Calls function (cdecl) with two 32-bit arguments from a stack whose
// pointer at the call is offset bytes above a multiple of 16; returns eax.
extern "C" std::uint32_t call_from_offset_stack(
    Function function, std::uint32_t first, std::uint32_t second,
    std::uint32_t offset) __asm__("velnotra_check_call_from_offset_stack");
// Returns its caller's stack pointer at the call, modulo 16.
extern "C" std::uint32_t stack_offset_at_call() __asm__("velnotra_check_stack_offset_at_call");

__asm__(
    ".text\n"
    "velnotra_check_call_from_offset_stack:\n"
    "    pushl %ebp\n"
    "    movl %esp, %ebp\n"
    "    movl 20(%ebp), %ecx\n"  // offset
    "    andl $-16, %esp\n"
    // After the two pushes below, esp is offset above a multiple of 16.
    "    subl $8, %esp\n"
    "    addl %ecx, %esp\n"
    "    subl $16, %esp\n"
    "    pushl 16(%ebp)\n"
    "    pushl 12(%ebp)\n"
    "    call *8(%ebp)\n"
    "    movl %ebp, %esp\n"
    "    popl %ebp\n"
    "    ret\n"
    "velnotra_check_stack_offset_at_call:\n"
    "    leal 4(%esp), %eax\n"
    "    andl $15, %eax\n"
    "    ret\n");

template <typename F>
Function erase(F* function) {
    return reinterpret_cast<Function>(function);
}

template <typename T>
std::uint32_t word(T* pointer) {
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(pointer));
}

const std::uint32_t kOffsets[] = {0, 4, 8, 12};

TEST(CheckMisalignedStack, TheHelperOffsetsTheStack) {
    for (std::uint32_t offset : kOffsets)
        EXPECT_EQ(call_from_offset_stack(erase(stack_offset_at_call), 0, 0, offset), offset);
}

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
    for (std::uint32_t offset : kOffsets) {
        SCOPED_TRACE(offset);
        EXPECT_EQ(call_from_offset_stack(erase(s0996369), word(bytes), 0, offset) & 0xFFFFu, crc16);
        EXPECT_EQ(static_cast<std::int32_t>(
                      call_from_offset_stack(erase(i0424204), word(bytes), 0, offset)),
                  crc32);
        std::string out(text.size(), '\0');
        EXPECT_EQ(call_from_offset_stack(erase(x0995497), word(bytes), word(&out[0]), offset),
                  text.size());
        EXPECT_EQ(out, chained);
        std::string in_place = text;
        call_from_offset_stack(erase(x0995497), word(&in_place[0]), word(&in_place[0]), offset);
        EXPECT_EQ(in_place, chained_in_place);
    }
}

TEST(CheckMisalignedStack, CoreFunctionsWithEveryKernel) {
    const std::string text = sample_text();
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::uint32_t size = static_cast<std::uint32_t>(text.size());
    const std::uint16_t crc16 = velnotra::crc16_ccitt_false_bitwise(bytes, text.size());
    const std::uint32_t crc32 = velnotra::crc32_bitwise(bytes, text.size());
    for (velnotra::CrcKernel kernel : velnotra::kAllCrcKernels) {
        if (!velnotra::force_crc_kernel(kernel)) continue;
        SCOPED_TRACE(velnotra::crc_kernel_name(kernel));
        for (std::uint32_t offset : kOffsets) {
            EXPECT_EQ(call_from_offset_stack(erase(velnotra::crc16_ccitt_false), word(bytes), size,
                                             offset) &
                          0xFFFFu,
                      crc16)
                << offset;
            EXPECT_EQ(call_from_offset_stack(erase(velnotra::crc32), word(bytes), size, offset),
                      crc32)
                << offset;
        }
    }
    velnotra::reset_crc_kernel();

    std::string expected(text.size(), '\0');
    velnotra::chain_seven_bit_using(velnotra::ChainKernel::reference, bytes,
                                    reinterpret_cast<unsigned char*>(&expected[0]), text.size());
    for (velnotra::ChainKernel kernel : velnotra::kAllChainKernels) {
        if (!velnotra::force_chain_kernel(kernel)) continue;
        SCOPED_TRACE(velnotra::chain_kernel_name(kernel));
        for (std::uint32_t offset : kOffsets) {
            std::string out(text.size(), '\0');
            EXPECT_EQ(call_from_offset_stack(erase(velnotra::chain_seven_bit), word(bytes),
                                             word(&out[0]), offset),
                      size);
            EXPECT_EQ(out, expected) << offset;
        }
    }
    velnotra::reset_chain_kernel();
}

}  // namespace

#endif
