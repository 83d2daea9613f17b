// The 32-bit DLL's hosts keep the stack 4-byte aligned only.  Every scrambler
// and unscrambler, and every kernel behind them, is called here from a stack
// 4, 8 and 12 bytes off the 16-byte alignment the compiler otherwise assumes,
// and must give the bytes of an aligned call.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "codec/codec.h"
#include "codec/codec_kernels.h"
#include "codec/profiles.h"
#include "codec_test_util.h"
#include "velnotra.h"

#if defined(__i386__)

#define VELNOTRA_TEST_STRING2(x) #x
#define VELNOTRA_TEST_STRING(x) VELNOTRA_TEST_STRING2(x)
#define VELNOTRA_TEST_SYMBOL(name) VELNOTRA_TEST_STRING(__USER_LABEL_PREFIX__) #name

extern "C" void call_with_stack_offset(void (*function)(void*), void* context, unsigned offset);

// Calls function(context) with the stack pointer offset bytes below a
// 16-byte boundary at the call.
#define VELNOTRA_TEST_CALLER VELNOTRA_TEST_SYMBOL(call_with_stack_offset)
// clang-format off
__asm__(".text\n"
        ".globl " VELNOTRA_TEST_CALLER "\n"
        VELNOTRA_TEST_CALLER ":\n"
        "  pushl %ebp\n"
        "  movl %esp, %ebp\n"
        "  movl 8(%ebp), %eax\n"   // function
        "  movl 12(%ebp), %ecx\n"  // context
        "  movl 16(%ebp), %edx\n"  // offset
        "  andl $-16, %esp\n"
        "  subl %edx, %esp\n"
        "  subl $12, %esp\n"
        "  pushl %ecx\n"           // 16 bytes below, offset off the boundary
        "  call *%eax\n"
        "  movl %ebp, %esp\n"
        "  popl %ebp\n"
        "  ret\n");
// clang-format on

namespace {

struct Calls {
    std::string text;
    std::vector<std::string> results;
};

void record(Calls& calls, std::int32_t result, const std::string& bytes) {
    calls.results.push_back(std::to_string(result) + ":" + bytes);
}

// Runs on the offset stack: no test macros here, only calls and records.
void run_calls(void* context) {
    Calls& calls = *static_cast<Calls*>(context);
    const std::string& text = calls.text;
    std::string out(text.size() + 8, '\0');
    std::string back(text.size() + 8, '\0');

    using Scrambler = std::int32_t (*)(const char*, char*);
    struct Pair {
        Scrambler scramble;
        Scrambler unscramble;
        std::size_t header;
    };
    const Pair pairs[] = {
        {v0943163, n0347722, 1}, {l0516232, k0250851, 1}, {x0798707, v0850872, 4}};
    for (const Pair& pair : pairs) {
        // The payload only: a length header's key is drawn afresh each time.
        const std::int32_t scrambled = pair.scramble(text.c_str(), &out[0]);
        record(calls, scrambled, out.substr(pair.header, text.size()));
        const std::int32_t unscrambled = pair.unscramble(out.c_str(), &back[0]);
        record(calls, unscrambled, back);
    }
    codec_test::scramble_profile2(text.c_str(), &out[0]);
    const std::int32_t profile2 = z0242268(out.c_str(), &back[0]);
    record(calls, profile2, back);
    std::string in_place(4 + text.size(), '\0');
    codec_test::scramble_profile0(text.c_str(), &in_place[0]);
    const std::int32_t profile0 = w0819378(codec_test::kPassphrase, &in_place[0]);
    record(calls, profile0, in_place);

    // Each kernel of this program's own copy of the library core.
    for (velnotra::CodecKernel kernel : velnotra::kAllCodecKernels) {
        if (!velnotra::force_codec_kernel(kernel)) continue;
        const std::int32_t scrambled = velnotra::scramble_text(
            velnotra::kProfile4, codec_test::u8(text.c_str()), codec_test::u8(&out[0]));
        record(calls, scrambled, out.substr(4, text.size()));
        const std::int32_t written = velnotra::unscramble_text(
            velnotra::kProfile4, codec_test::u8(out.c_str()), codec_test::u8(&back[0]));
        record(calls, written, back);
    }
    velnotra::reset_codec_kernel();
}

TEST(KernelStack, CallsFromAMisalignedStackGiveTheAlignedBytes) {
    std::mt19937 rng(7);
    Calls aligned{codec_test::random_utf8(rng, 300), {}};
    call_with_stack_offset(run_calls, &aligned, 0);
    ASSERT_FALSE(aligned.results.empty());
    for (unsigned offset : {4u, 8u, 12u}) {
        Calls misaligned{aligned.text, {}};
        call_with_stack_offset(run_calls, &misaligned, offset);
        EXPECT_EQ(misaligned.results, aligned.results) << "stack " << offset << " bytes off";
    }
}

}  // namespace

#endif  // __i386__
