// The 32-bit DLL's hosts keep the stack 4-byte aligned only.  Every scrambler
// and unscrambler, and every kernel behind them, is called here from a stack
// 4, 8 and 12 bytes off the 16-byte alignment the compiler otherwise assumes,
// and must give the bytes of an aligned call.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "codec/codec_kernels.h"
#include "codec_test_util.h"
#include "misaligned_call.h"
#include "velnotra.h"

#if defined(__i386__)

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

    // Each kernel of this program's copy of the code, which the exports
    // run on.
    for (velnotra::CodecKernel kernel : velnotra::kAllCodecKernels) {
        if (!velnotra::force_codec_kernel(kernel)) continue;
        const std::int32_t scrambled = x0798707(text.c_str(), &out[0]);
        record(calls, scrambled, out.substr(4, text.size()));
        const std::int32_t unscrambled = v0850872(out.c_str(), &back[0]);
        record(calls, unscrambled, back);
    }
    velnotra::reset_codec_kernel();
}

TEST(KernelStack, CallsFromAMisalignedStackGiveTheAlignedBytes) {
    std::mt19937 rng(7);
    Calls aligned{codec_test::random_utf8(rng, 300), {}};
    velnotra_test::call_misaligned(velnotra_test::erase(run_calls), {velnotra_test::word(&aligned)},
                                   0);
    ASSERT_FALSE(aligned.results.empty());
    for (std::uint32_t offset : velnotra_test::kMisalignments) {
        Calls misaligned{aligned.text, {}};
        velnotra_test::call_misaligned(velnotra_test::erase(run_calls),
                                       {velnotra_test::word(&misaligned)}, offset);
        EXPECT_EQ(misaligned.results, aligned.results) << "stack " << offset << " bytes off";
    }
}

}  // namespace

#endif  // __i386__
