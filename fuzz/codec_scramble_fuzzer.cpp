// Every scrambler into an output block of exactly header + n bytes (none at
// all for an empty text): the exported l0516232, v0943163 and x0798707, and
// the library's profile-2 and passphrase scramblers that make the texts
// z0242268 and w0819378 read.  The payload must match the plain model byte
// for byte and the header must carry n; where the text is whole UTF-8 (by
// the scheme's sequence lengths) and its length fits the header, the
// matching unscrambler must give the text back exactly, into a block of
// exactly n bytes, or in place for profile 0.
//
// Every input runs on one of the library's codec kernels (the plain
// reference forms, the scalar tables, SSSE3, AVX2 or AVX-512), so each is
// held to the same model.
//
// Input: the kernel byte (mod 5; a kernel the processor lacks gives the
// reference), the generator seed for the length-header key (uint32, least
// significant byte first), a length byte and that many bytes (mod 33) of
// passphrase, then the text.  Both end at their first zero byte.
#include <cstdint>
#include <string>

#include "codec/codec.h"
#include "codec/codec_kernels.h"
#include "codec/passphrase_codec.h"
#include "codec/profiles.h"
#include "codec_reference.h"
#include "fuzz_support.h"
#include "state/module_state.h"
#include "velnotra.h"

namespace {

using velnotra_fuzz::ExactBuffer;

using Scrambler = std::int32_t (*)(const char*, char*) noexcept;
using Unscrambler = std::int32_t (*)(const char*, char*) noexcept;

std::int32_t scramble_profile2(const char* text, char* out) noexcept {
    return velnotra::scramble_text(velnotra::kProfile2,
                                   reinterpret_cast<const unsigned char*>(text),
                                   reinterpret_cast<unsigned char*>(out));
}

// The key the next length header takes after seeding with seed.
unsigned next_header_key(std::uint32_t seed) {
    const std::uint32_t state = seed * 214013u + 2531011u;
    return 3 + ((state >> 16) & 0x7FFFu) % 61;
}

void check_header(const std::string& scrambled, std::size_t n, bool length_header,
                  std::uint32_t seed) {
    if (!length_header) {
        FUZZ_CHECK(static_cast<unsigned char>(scrambled[0]) == (0x80u | (n % 128)));
        return;
    }
    for (int i = 0; i < 4; ++i) {
        FUZZ_CHECK((static_cast<unsigned char>(scrambled[static_cast<std::size_t>(i)]) & 0xC0u) ==
                   0x80u);
    }
    FUZZ_CHECK(static_cast<unsigned char>(scrambled[3]) == (0x80u | next_header_key(seed)));
    FUZZ_CHECK(velnotra_fuzz::model_length_header_count(scrambled) == n % 0x40000);
}

// Scrambles text with one profile into an exact block and checks the
// bytes; returns the scrambled text (empty on failure).
std::string check_scrambler(Scrambler scramble, const velnotra_fuzz::ModelProfile& profile,
                            const std::string& text, std::uint32_t seed) {
    const std::size_t header = profile.length_header ? 4 : 1;
    const std::size_t size = text.empty() ? 0 : header + text.size();
    ExactBuffer input = ExactBuffer::text(text);
    ExactBuffer out(size);
    velnotra::seed_thread_random(seed);
    FUZZ_CHECK(scramble(input.chars(), out.chars()) == (text.empty() ? -1 : 0));
    FUZZ_CHECK(input.str() == text + '\0');
    if (text.empty()) return std::string();

    const std::string scrambled = out.str();
    check_header(scrambled, text.size(), profile.length_header, seed);
    FUZZ_CHECK(scrambled.substr(header) == velnotra_fuzz::model_scramble_payload(profile, text));
    return scrambled;
}

// Whether the text must come back whole from its scrambled form.
bool round_trips(const std::string& text, bool length_header) {
    if (text.empty() || !velnotra_fuzz::model_is_whole(text)) return false;
    return length_header ? text.size() <= 0x3FFFF : text.size() < 128;
}

void check_round_trip(Unscrambler unscramble, const std::string& scrambled,
                      const std::string& text) {
    // Whole UTF-8 never scrambles to a zero byte, so the text passes on as a
    // NUL-terminated string.
    FUZZ_CHECK(scrambled.find('\0') == std::string::npos);
    ExactBuffer input = ExactBuffer::text(scrambled);
    ExactBuffer out(text.size());
    FUZZ_CHECK(unscramble(input.chars(), out.chars()) == 0);
    FUZZ_CHECK(out.str() == text);
}

void check_passphrase_round_trip(const std::string& passphrase, const std::string& text,
                                 std::uint32_t seed) {
    const velnotra_fuzz::ModelProfile profile = velnotra_fuzz::model_passphrase_profile(passphrase);
    ExactBuffer key = ExactBuffer::text(passphrase);
    ExactBuffer input = ExactBuffer::text(text);
    ExactBuffer out(text.empty() ? 0 : text.size() + 4);
    velnotra::seed_thread_random(seed);
    const std::int32_t result =
        velnotra::scramble_with_passphrase(key.bytes(), input.bytes(), out.bytes());
    FUZZ_CHECK(result == (text.empty() ? -1 : 0));
    if (text.empty()) return;
    const std::string scrambled = out.str();
    check_header(scrambled, text.size(), true, seed);
    FUZZ_CHECK(scrambled.substr(4) == velnotra_fuzz::model_scramble_payload(profile, text));
    if (!round_trips(text, true)) return;

    // In place: the plain text, its terminator, then the last three
    // scrambled bytes, then the block's own terminator.
    ExactBuffer in_place = ExactBuffer::text(scrambled);
    FUZZ_CHECK(w0819378(key.chars(), in_place.chars()) == 0);
    FUZZ_CHECK(in_place.str() == text + '\0' + scrambled.substr(text.size() + 1) + '\0');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    velnotra_fuzz::InputReader input(data, size);
    const velnotra::CodecKernel kernel = velnotra::kAllCodecKernels[input.byte() % 5u];
    if (!velnotra::force_codec_kernel(kernel)) {
        velnotra::force_codec_kernel(velnotra::CodecKernel::reference);
    }
    const std::uint32_t seed = input.u32();
    const std::string passphrase = velnotra_fuzz::until_zero(input.bytes(input.byte() % 33u));
    const std::string text = velnotra_fuzz::until_zero(input.rest());

    struct Pair {
        Scrambler scramble;
        Unscrambler unscramble;
        int profile;
    };
    const Pair pairs[] = {{l0516232, k0250851, 1},
                          {scramble_profile2, z0242268, 2},
                          {v0943163, n0347722, 3},
                          {x0798707, v0850872, 4}};
    for (const Pair& pair : pairs) {
        const velnotra_fuzz::ModelProfile profile = velnotra_fuzz::model_profile(pair.profile);
        const std::string scrambled = check_scrambler(pair.scramble, profile, text, seed);
        if (round_trips(text, profile.length_header))
            check_round_trip(pair.unscramble, scrambled, text);
    }
    check_passphrase_round_trip(passphrase, text, seed);
    return 0;
}
