// Every unscrambler on arbitrary bytes: n0347722, k0250851 and z0242268
// (count header), v0850872 (length header) and w0819378 (in place, under a
// fuzzed passphrase).  The scrambled text sits in a block ending with its
// terminator; the output block holds exactly the bytes the plain model says
// the call writes (none on failure), which the contract's bounds (count + 5
// bytes, and no more than the payload before the terminator) must allow.
//
// Every input runs on one of the library's codec kernels (the plain
// reference forms, the scalar tables, SSSE3, AVX2 or AVX-512), so each is
// held to the same model.
//
// Input: the kernel byte (mod 5; a kernel the processor lacks gives the
// reference), a length byte and that many bytes (mod 33) of passphrase,
// then the scrambled text.  Both end at their first zero byte.
#include <cstdint>
#include <string>

#include "codec/codec_kernels.h"
#include "codec_reference.h"
#include "fuzz_support.h"
#include "velnotra.h"

namespace {

using velnotra_fuzz::ExactBuffer;
using velnotra_fuzz::ModelProfile;

using Unscrambler = std::int32_t (*)(const char*, char*) noexcept;

// What a header-and-payload unscrambler does with the text: false for the
// failure result, otherwise the bytes it writes.
bool model_unscramble(const ModelProfile& profile, const std::string& scrambled,
                      std::string& plain) {
    std::size_t count = 0;
    std::size_t header = 1;
    if (profile.length_header) {
        header = 4;
        if (scrambled.size() < header) return false;  // the text ends inside its header
        count = velnotra_fuzz::model_length_header_count(scrambled);
    } else {
        count = scrambled.empty() ? 0 : static_cast<unsigned char>(scrambled[0]) & 0x7Fu;
    }
    if (count == 0) return false;
    const std::string payload = scrambled.substr(header);
    plain = velnotra_fuzz::model_unscramble_payload(profile, payload, count);
    FUZZ_CHECK(plain.size() <= count + 5 && plain.size() <= payload.size());
    return true;
}

void check_unscrambler(Unscrambler unscramble, int profile_number, const std::string& scrambled) {
    std::string plain;
    const bool unscrambles =
        model_unscramble(velnotra_fuzz::model_profile(profile_number), scrambled, plain);
    ExactBuffer input = ExactBuffer::text(scrambled);
    ExactBuffer out(plain.size());
    FUZZ_CHECK(unscramble(input.chars(), out.chars()) == (unscrambles ? 0 : -1));
    if (unscrambles) FUZZ_CHECK(out.str() == plain);
    FUZZ_CHECK(input.str() == scrambled + '\0');
}

// In place: -1 with the text untouched when it ends inside its header, when
// the count is 0 or above 0x3FFFF, or when the text holds fewer than
// count + 4 bytes; otherwise the count's plain bytes, a zero byte, and the
// rest of the text as it was.
void check_passphrase_unscrambler(const std::string& passphrase, const std::string& scrambled) {
    std::string expected = scrambled + '\0';
    bool unscrambles = false;
    if (scrambled.size() >= 4) {
        const std::size_t count = velnotra_fuzz::model_length_header_count(scrambled);
        if (count != 0 && count <= 0x3FFFF && scrambled.size() >= count + 4) {
            const std::string plain = velnotra_fuzz::model_unscramble_payload(
                velnotra_fuzz::model_passphrase_profile(passphrase), scrambled.substr(4), count);
            FUZZ_CHECK(plain.size() >= count && plain.size() <= count + 5);
            expected.replace(0, count, plain, 0, count);
            expected[count] = '\0';
            unscrambles = true;
        }
    }
    ExactBuffer key = ExactBuffer::text(passphrase);
    ExactBuffer text = ExactBuffer::text(scrambled);
    FUZZ_CHECK(w0819378(key.chars(), text.chars()) == (unscrambles ? 0 : -1));
    FUZZ_CHECK(text.str() == expected);
    FUZZ_CHECK(key.str() == passphrase + '\0');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    velnotra_fuzz::InputReader input(data, size);
    const velnotra::CodecKernel kernel = velnotra::kAllCodecKernels[input.byte() % 5u];
    if (!velnotra::force_codec_kernel(kernel)) {
        velnotra::force_codec_kernel(velnotra::CodecKernel::reference);
    }
    const std::string passphrase = velnotra_fuzz::until_zero(input.bytes(input.byte() % 33u));
    const std::string scrambled = velnotra_fuzz::until_zero(input.rest());

    check_unscrambler(k0250851, 1, scrambled);
    check_unscrambler(z0242268, 2, scrambled);
    check_unscrambler(n0347722, 3, scrambled);
    check_unscrambler(v0850872, 4, scrambled);
    check_passphrase_unscrambler(passphrase, scrambled);
    return 0;
}
