#include "misaligned_call.h"

#if defined(__i386__)

// call_with_padding(function, arguments, count, padding): aligns the stack
// to 16 bytes, lowers it by padding, pushes the arguments (the first one
// last) and calls function; returns eax.  stack_at_call: the stack pointer
// of its caller just before the call.
extern "C" std::uint32_t call_with_padding(
    velnotra_test::Function function, const std::uint32_t* arguments, std::uint32_t count,
    std::uint32_t padding) __asm__("velnotra_call_with_padding");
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

namespace velnotra_test {

std::uint32_t call_misaligned(Function function, const std::uint32_t* arguments, std::size_t count,
                              std::uint32_t misalignment) {
    const auto words = static_cast<std::uint32_t>(count);
    // The arguments end padding + 4 * count bytes below an aligned address.
    const std::uint32_t padding = (32 - (misalignment + 4 * words) % 16) % 16;
    return call_with_padding(function, arguments, words, padding);
}

std::uint32_t misalignment_seen(std::uint32_t misalignment) {
    const std::uint32_t unused[1] = {0};
    return call_misaligned(erase(stack_at_call), unused, misalignment) % 16;
}

}  // namespace velnotra_test

#endif
