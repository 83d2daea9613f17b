// 32-bit hosts (code from other compilers, Delphi, scripting engines) keep
// the stack only 4-byte aligned, while the vector kernels keep 16-byte values
// on it.  These tests call the character functions from a stack that is
// deliberately misaligned by 4, 8 and 12 bytes, through the exports, first
// with the kernel of this processor and then with each kernel forced.  Without the realignment on
// entry, the SSE2 kernel's stack operands fault.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#if defined(__i386__)

#include "misaligned_call.h"
#include "text/text_kernel.h"
#include "velnotra.h"

namespace {

using velnotra_test::call_misaligned;
using velnotra_test::erase;
using velnotra_test::kMisalignments;
using velnotra_test::word;

TEST(MisalignedStack, TheHelperMisalignsTheStack) {
    for (std::uint32_t misalignment : kMisalignments)
        EXPECT_EQ(velnotra_test::misalignment_seen(misalignment), misalignment);
}

// Long enough for the main vector loop, with two- and three-byte characters.
std::string sample_text() {
    std::string text;
    while (text.size() < 400) text += "abc \xC3\xA9t\xC3\xA9 \xE4\xBD\xA0\xE5\xA5\xBD xyz ";
    return text;
}

// The exports here run on the kernels of this copy of the code, so forcing
// one reaches them: each kernel, from every stack, gives what it gives from
// an aligned one.
TEST(MisalignedStack, ExportsOfTheCharacterFunctionsWithEveryKernel) {
    const std::string text = sample_text();
    const char* bytes = text.c_str();
    for (velnotra::TextKernel kernel : velnotra::kAllTextKernels) {
        if (!velnotra::force_text_kernel(kernel)) continue;
        SCOPED_TRACE(velnotra::text_kernel_name(kernel));
        const std::int32_t count = p0989916(bytes);
        const std::int32_t position = q0434631(bytes, 350);
        const std::int32_t byte = z0107202(bytes, 200);
        std::string expected(text.size() + 1, '\0');
        z0447504(bytes, 3, 100, &expected[0]);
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
            EXPECT_EQ(out, expected);
        }
    }
    velnotra::reset_text_kernel();
}

}  // namespace

#endif
