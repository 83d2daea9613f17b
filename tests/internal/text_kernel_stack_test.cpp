// 32-bit hosts (code from other compilers, Delphi, scripting engines) keep
// the stack only 4-byte aligned, while the vector kernels keep 16-byte values
// on it.  These tests call the character functions from a stack that is
// deliberately misaligned by 4, 8 and 12 bytes: through the exports, and
// through the core with each kernel forced.  Without the realignment on
// entry, the SSE2 kernel's stack operands fault.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#if defined(__i386__)

#include "text/positions.h"
#include "text/substring.h"
#include "text/text_kernel.h"
#include "velnotra.h"

namespace {

using Function = void (*)();

// Calls function with count 32-bit arguments (cdecl) and returns its 32-bit
// result.  The stack is first aligned to 16 bytes and then lowered by
// padding, so that the arguments end padding + 4 * count bytes below an
// aligned address.
extern "C" std::uint32_t call_with_padding(
    Function function, const std::uint32_t* arguments, std::uint32_t count,
    std::uint32_t padding) __asm__("velnotra_call_with_padding");
// The stack pointer of its caller just before the call.
extern "C" std::uint32_t stack_at_call() __asm__("velnotra_stack_at_call");

__asm__(
    ".text\n"
    "velnotra_call_with_padding:\n"
    "    pushl %ebp\n"
    "    movl %esp, %ebp\n"
    "    pushl %esi\n"
    "    movl 8(%ebp), %eax\n"
    "    movl 12(%ebp), %esi\n"
    "    movl 16(%ebp), %ecx\n"
    "    movl 20(%ebp), %edx\n"
    "    andl $-16, %esp\n"
    "    subl %edx, %esp\n"
    "1:  testl %ecx, %ecx\n"
    "    jz 2f\n"
    "    decl %ecx\n"
    "    pushl (%esi,%ecx,4)\n"
    "    jmp 1b\n"
    "2:  call *%eax\n"
    "    leal -4(%ebp), %esp\n"
    "    popl %esi\n"
    "    popl %ebp\n"
    "    ret\n"
    "velnotra_stack_at_call:\n"
    "    leal 4(%esp), %eax\n"
    "    ret\n");

template <typename F>
Function erase(F* function) {
    return reinterpret_cast<Function>(function);
}

template <typename T>
std::uint32_t word(T* pointer) {
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(pointer));
}

std::uint32_t word(std::int32_t value) {
    return static_cast<std::uint32_t>(value);
}

// Calls function with the stack pointer at the call misalignment bytes
// above a multiple of 16 (so misalignment 0 is what the ABI asks for).
template <std::size_t N>
std::uint32_t call_misaligned(Function function, const std::uint32_t (&arguments)[N],
                              std::uint32_t misalignment) {
    const auto count = static_cast<std::uint32_t>(N);
    const std::uint32_t padding = (32 - (misalignment + 4 * count) % 16) % 16;
    return call_with_padding(function, arguments, count, padding);
}

const std::uint32_t kMisalignments[] = {0, 4, 8, 12};

TEST(MisalignedStack, TheHelperMisalignsTheStack) {
    const std::uint32_t none[1] = {0};
    for (std::uint32_t misalignment : kMisalignments) {
        const std::uint32_t padding = (32 - (misalignment + 4) % 16) % 16;
        EXPECT_EQ(call_with_padding(erase(stack_at_call), none, 1, padding) % 16, misalignment);
    }
}

// Long enough for the main vector loop, with two- and three-byte characters.
std::string sample_text() {
    std::string text;
    while (text.size() < 400) text += "abc \xC3\xA9t\xC3\xA9 \xE4\xBD\xA0\xE5\xA5\xBD xyz ";
    return text;
}

TEST(MisalignedStack, ExportsOfTheCharacterFunctions) {
    const std::string text = sample_text();
    const char* bytes = text.c_str();
    const std::int32_t count = p0989916(bytes);
    const std::int32_t position = q0434631(bytes, 350);
    const std::int32_t byte = z0107202(bytes, 200);
    for (std::uint32_t misalignment : kMisalignments) {
        EXPECT_EQ(static_cast<std::int32_t>(
                      call_misaligned(erase(p0989916), {word(bytes)}, misalignment)),
                  count);
        EXPECT_EQ(static_cast<std::int32_t>(call_misaligned(
                      erase(q0434631), {word(bytes), word(std::int32_t{350})}, misalignment)),
                  position);
        EXPECT_EQ(static_cast<std::int32_t>(call_misaligned(
                      erase(z0107202), {word(bytes), word(std::int32_t{200})}, misalignment)),
                  byte);
        std::string out(text.size() + 1, '\0');
        call_misaligned(
            erase(z0447504),
            {word(bytes), word(std::int32_t{3}), word(std::int32_t{100}), word(&out[0])},
            misalignment);
        std::string expected(text.size() + 1, '\0');
        z0447504(bytes, 3, 100, &expected[0]);
        EXPECT_EQ(out, expected);
    }
}

// The exports here run on the kernels of this copy of the code, so forcing
// one reaches them.
TEST(MisalignedStack, ExportsOfTheCharacterFunctionsWithEveryKernel) {
    const std::string text = sample_text();
    const char* bytes = text.c_str();
    ASSERT_TRUE(velnotra::force_text_kernel(velnotra::TextKernel::reference));
    const std::int32_t count = p0989916(bytes);
    const std::int32_t position = q0434631(bytes, 350);
    const std::int32_t byte = z0107202(bytes, 200);
    for (velnotra::TextKernel kernel : {velnotra::TextKernel::sse2, velnotra::TextKernel::avx2}) {
        if (!velnotra::force_text_kernel(kernel)) continue;
        for (std::uint32_t misalignment : kMisalignments) {
            EXPECT_EQ(static_cast<std::int32_t>(
                          call_misaligned(erase(p0989916), {word(bytes)}, misalignment)),
                      count);
            EXPECT_EQ(static_cast<std::int32_t>(call_misaligned(
                          erase(q0434631), {word(bytes), word(std::int32_t{350})}, misalignment)),
                      position);
            EXPECT_EQ(static_cast<std::int32_t>(call_misaligned(
                          erase(z0107202), {word(bytes), word(std::int32_t{200})}, misalignment)),
                      byte);
            std::string out(text.size() + 1, '\0');
            call_misaligned(
                erase(z0447504),
                {word(bytes), word(std::int32_t{3}), word(std::int32_t{100}), word(&out[0])},
                misalignment);
            EXPECT_EQ(out.substr(0, 8), text.substr(2, 8));
        }
    }
    velnotra::reset_text_kernel();
}

}  // namespace

#endif
