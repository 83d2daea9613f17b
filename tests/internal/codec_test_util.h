// Shared pieces of the codec tests: the five profiles behind one interface,
// valid UTF-8 generators and round-trip checks.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "codec/codec.h"
#include "codec/passphrase_codec.h"
#include "codec/profiles.h"
#include "utf8_text.h"
#include "velnotra.h"

namespace codec_test {

inline const unsigned char* u8(const char* text) {
    return reinterpret_cast<const unsigned char*>(text);
}
inline unsigned char* u8(char* text) {
    return reinterpret_cast<unsigned char*>(text);
}

// Profile-0 texts in the shared tests are scrambled under this passphrase.
inline constexpr char kPassphrase[] = "correct horse";

inline std::int32_t scramble_profile2(const char* text, char* out) {
    return velnotra::scramble_text(velnotra::kProfile2, u8(text), u8(out));
}
inline std::int32_t scramble_profile0(const char* text, char* out) {
    return velnotra::scramble_with_passphrase(u8(kPassphrase), u8(text), u8(out));
}
// The in-place unscrambler seen as one that writes to out: n bytes of the
// unscrambled copy, n from the header.
inline std::int32_t unscramble_profile0(const char* scrambled, char* out) {
    std::string text(scrambled);
    const std::int32_t result = w0819378(kPassphrase, &text[0]);
    if (result == 0) {
        std::memcpy(out, text.data(), static_cast<std::size_t>(f0252503(scrambled)));
    }
    return result;
}

struct Codec {
    const char* name;
    int number;
    velnotra::HeaderKind header;
    std::int32_t (*scramble)(const char* text, char* out);
    std::int32_t (*unscramble)(const char* scrambled, char* out);

    std::size_t header_size() const { return velnotra::header_size(header); }
    bool count_header() const { return header == velnotra::HeaderKind::kCount; }
    velnotra::CodecProfile profile() const {
        switch (number) {
            case 1:
                return velnotra::kProfile1;
            case 2:
                return velnotra::kProfile2;
            case 3:
                return velnotra::kProfile3;
            case 4:
                return velnotra::kProfile4;
            default:
                return velnotra::passphrase_profile(
                    velnotra::key_set_for_passphrase(u8(kPassphrase)));
        }
    }
};

inline const Codec kProfile0{"Profile0", 0, velnotra::HeaderKind::kLength, scramble_profile0,
                             unscramble_profile0};
inline const Codec kProfile1{"Profile1", 1, velnotra::HeaderKind::kCount, l0516232, k0250851};
inline const Codec kProfile2{"Profile2", 2, velnotra::HeaderKind::kCount, scramble_profile2,
                             z0242268};
inline const Codec kProfile3{"Profile3", 3, velnotra::HeaderKind::kCount, v0943163, n0347722};
inline const Codec kProfile4{"Profile4", 4, velnotra::HeaderKind::kLength, x0798707, v0850872};

inline const Codec kAllCodecs[] = {kProfile0, kProfile1, kProfile2, kProfile3, kProfile4};
inline const Codec kCountHeaderCodecs[] = {kProfile1, kProfile2, kProfile3};
inline const Codec kLengthHeaderCodecs[] = {kProfile0, kProfile4};

// gtest prints a parameter with this: the profile's name, not its bytes.
inline void PrintTo(const Codec& codec, std::ostream* os) {
    *os << codec.name;
}

inline std::string codec_name(const ::testing::TestParamInfo<Codec>& info) {
    return info.param.name;
}

// --- UTF-8 texts

using velnotra_test::encode_utf8;
using velnotra_test::random_code_point;
using velnotra_test::random_utf8;

// The bytes of text up to the end of the sequence holding byte count - 1: what
// an unscrambler yields for a count that ends inside the text.
inline std::string whole_sequences_up_to(const std::string& text, std::size_t count) {
    std::size_t end = 0;
    while (end < count && end < text.size()) {
        end += velnotra::scheme_sequence_length(static_cast<unsigned char>(text[end]));
    }
    return text.substr(0, end < text.size() ? end : text.size());
}

// --- scrambling and unscrambling through a codec's interface

inline constexpr unsigned char kSentinel = 0xAA;
inline constexpr std::size_t kSentinelBytes = 8;

struct Scrambled {
    std::int32_t result;
    std::string bytes;  // header and payload, without the terminator
};

// Scrambles into a sentinel-filled buffer and checks that exactly the header
// and one byte per text byte were written.
inline Scrambled scramble(const Codec& codec, const std::string& text) {
    const std::size_t size = codec.header_size() + text.size();
    std::vector<char> out(size + kSentinelBytes, static_cast<char>(kSentinel));
    Scrambled scrambled{codec.scramble(text.c_str(), out.data()), {}};
    const std::size_t written = scrambled.result == 0 ? size : 0;
    for (std::size_t i = written; i < out.size(); ++i) {
        EXPECT_EQ(static_cast<unsigned char>(out[i]), kSentinel)
            << codec.name << ": byte " << i << " written after " << written;
    }
    scrambled.bytes.assign(out.data(), written);
    return scrambled;
}

// Unscrambles, expecting the result 0 and exactly expected.size() bytes.
inline ::testing::AssertionResult unscrambles_to(const Codec& codec, const std::string& scrambled,
                                                 const std::string& expected) {
    std::vector<char> out(expected.size() + kSentinelBytes, static_cast<char>(kSentinel));
    const std::int32_t result = codec.unscramble(scrambled.c_str(), out.data());
    if (result != 0) return ::testing::AssertionFailure() << codec.name << " returned " << result;
    if (std::string(out.data(), expected.size()) != expected)
        return ::testing::AssertionFailure() << codec.name << " yields other bytes";
    for (std::size_t i = expected.size(); i < out.size(); ++i) {
        if (static_cast<unsigned char>(out[i]) != kSentinel)
            return ::testing::AssertionFailure()
                   << codec.name << " wrote byte " << i << " past " << expected.size();
    }
    return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult round_trips(const Codec& codec, const std::string& text) {
    const Scrambled scrambled = scramble(codec, text);
    if (scrambled.result != 0)
        return ::testing::AssertionFailure()
               << codec.name << " scrambler returned " << scrambled.result;
    return unscrambles_to(codec, scrambled.bytes, text);
}

// Every lead byte of plain is a lead byte of the same sequence length in
// other: what any profile's unscrambler keeps of a text of another profile.
inline bool lead_bytes_keep_their_class(const std::string& plain, const std::string& other) {
    if (plain.size() != other.size()) return false;
    for (std::size_t i = 0; i < plain.size(); ++i) {
        const auto a = static_cast<unsigned char>(plain[i]);
        const auto b = static_cast<unsigned char>(other[i]);
        if (a >= 0xC0 && velnotra::scheme_sequence_length(a) != velnotra::scheme_sequence_length(b))
            return false;
    }
    return true;
}

}  // namespace codec_test
