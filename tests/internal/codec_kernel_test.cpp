// Every fast scrambler and unscrambler against the plain per-byte forms:
// every length from 0 to 300, text of every kind (ASCII, valid UTF-8, lead
// bytes in the wrong places, long sequences), scrambled and foreign input,
// counts short of, at and past the end of the input, with guard pages before
// and after every input and output and at many alignments.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "codec/codec.h"
#include "codec/codec_kernels.h"
#include "codec/codec_tables.h"
#include "codec/length_header.h"
#include "codec/passphrase_codec.h"
#include "codec/profiles.h"
#include "codec_test_util.h"
#include "guarded_buffer.h"

namespace {

using velnotra::CodecKernel;
using velnotra::CodecProfile;
using velnotra_test::GuardedBuffer;

constexpr std::size_t kLongestLength = 300;

struct NamedProfile {
    const char* name;
    CodecProfile profile;
};

// The constant profiles, passphrase profiles (tables built per call), and a
// constant profile without its compiled tables, which then takes the per-call
// way too.
std::vector<NamedProfile> profiles() {
    const auto passphrase = [](const char* text) {
        return velnotra::passphrase_profile(velnotra::key_set_for_passphrase(codec_test::u8(text)));
    };
    return {
        {"profile 1", velnotra::kProfile1},
        {"profile 2", velnotra::kProfile2},
        {"profile 3", velnotra::kProfile3},
        {"profile 4", velnotra::kProfile4},
        {"profile 0, correct horse", passphrase(codec_test::kPassphrase)},
        {"profile 0, empty passphrase", passphrase("")},
        {"profile 3 without tables", velnotra::with_tables(velnotra::kProfile3, nullptr)},
    };
}

// --- inputs: byte strings without a zero byte (texts, or scrambled texts
// whose terminator follows them)

enum class InputKind {
    kAscii,
    kUtf8,           // 1- to 4-byte characters
    kLeadsAnywhere,  // a third of the bytes are lead bytes, many misread
    kRareDefects,    // valid UTF-8 with a random byte here and there
    kLongSequences,  // 5- and 6-byte lead bytes and stray continuation bytes
    kScrambledUtf8,  // what a scrambler makes of valid UTF-8
    kShortLeads,     // 2- and 3-byte characters, some cut short or misplaced,
                     // and no byte from 0xF0 up
};

constexpr InputKind kInputKinds[] = {InputKind::kAscii,         InputKind::kUtf8,
                                     InputKind::kLeadsAnywhere, InputKind::kRareDefects,
                                     InputKind::kLongSequences, InputKind::kScrambledUtf8,
                                     InputKind::kShortLeads};

unsigned char random_byte(std::mt19937& rng, unsigned first, unsigned last) {
    return static_cast<unsigned char>(std::uniform_int_distribution<unsigned>(first, last)(rng));
}

std::string make_input(InputKind kind, std::size_t size, std::mt19937& rng,
                       const CodecProfile& profile) {
    std::string bytes;
    switch (kind) {
        case InputKind::kAscii:
            while (bytes.size() < size) bytes += static_cast<char>(random_byte(rng, 1, 127));
            break;
        case InputKind::kUtf8:
            bytes = codec_test::random_utf8(rng, size);
            break;
        case InputKind::kLeadsAnywhere:
            while (bytes.size() < size) {
                const unsigned pick = random_byte(rng, 0, 2);
                bytes += static_cast<char>(pick == 0   ? random_byte(rng, 1, 127)
                                           : pick == 1 ? random_byte(rng, 0x80, 0xBF)
                                                       : random_byte(rng, 0xC0, 0xFF));
            }
            break;
        case InputKind::kRareDefects:
            bytes = codec_test::random_utf8(rng, size);
            for (char& byte : bytes) {
                if (random_byte(rng, 0, 40) == 0)
                    byte = static_cast<char>(random_byte(rng, 1, 255));
            }
            break;
        case InputKind::kLongSequences:
            while (bytes.size() < size) {
                const unsigned pick = random_byte(rng, 0, 3);
                if (pick == 0) {
                    bytes += static_cast<char>(random_byte(rng, 0xF8, 0xFF));
                } else if (pick == 1) {
                    bytes += static_cast<char>(random_byte(rng, 1, 127));
                } else {
                    bytes += static_cast<char>(random_byte(rng, 0x80, 0xBF));
                }
            }
            break;
        case InputKind::kShortLeads:
            // Mostly whole characters, so that many blocks hold none of the
            // faults and the rest hold one or two.
            while (bytes.size() < size) {
                const unsigned pick = random_byte(rng, 0, 40);
                if (pick < 12) {
                    bytes += static_cast<char>(random_byte(rng, 1, 127));
                } else if (pick < 25) {
                    bytes += static_cast<char>(random_byte(rng, 0xC2, 0xDF));
                    bytes += static_cast<char>(random_byte(rng, 0x80, 0xBF));
                } else if (pick < 38) {
                    bytes += static_cast<char>(random_byte(rng, 0xE1, 0xEF));
                    bytes += static_cast<char>(random_byte(rng, 0x80, 0xBF));
                    bytes += static_cast<char>(random_byte(rng, 0x80, 0xBF));
                } else {
                    bytes += static_cast<char>(random_byte(rng, 0x80, 0xEF));
                }
            }
            break;
        case InputKind::kScrambledUtf8: {
            const std::string text = codec_test::random_utf8(rng, size);
            bytes.resize(size);
            velnotra::scramble_payload(profile, codec_test::u8(text.c_str()), size,
                                       codec_test::u8(&bytes[0]));
            break;
        }
    }
    bytes.resize(size);
    return bytes;
}

// --- where inputs and outputs lie

enum class Layout {
    kGuardAfter,   // input's terminator and output's last byte touch a guard page
    kGuardBefore,  // input and output start right after a guard page
    kOffsets,      // ordinary memory at chosen offsets, sentinels around the output
};

constexpr Layout kLayouts[] = {Layout::kGuardAfter, Layout::kGuardBefore, Layout::kOffsets};

constexpr unsigned char kSentinel = 0xA5;
constexpr std::size_t kMargin = 64;

// The input as a text, placed by layout.
class PlacedInput {
  public:
    PlacedInput(const std::string& bytes, Layout layout, std::size_t offset)
        : guarded_(make_guarded(bytes, layout)) {
        if (layout != Layout::kOffsets) {
            data_ = guarded_.bytes();
            return;
        }
        plain_.assign(offset + bytes.size() + 1, 0x55);
        std::memcpy(plain_.data() + offset, bytes.data(), bytes.size());
        plain_[offset + bytes.size()] = 0;
        data_ = plain_.data() + offset;
    }
    const unsigned char* data() const { return data_; }

  private:
    static GuardedBuffer make_guarded(const std::string& bytes, Layout layout) {
        if (layout == Layout::kOffsets) return GuardedBuffer(0);
        GuardedBuffer buffer = GuardedBuffer::text(bytes, layout == Layout::kGuardBefore);
        buffer.make_read_only();
        return buffer;
    }

    GuardedBuffer guarded_;
    std::vector<unsigned char> plain_;
    const unsigned char* data_ = nullptr;
};

// An output of exactly size bytes, placed by layout; sentinel-filled.
class PlacedOutput {
  public:
    PlacedOutput(std::size_t size, Layout layout, std::size_t offset)
        : guarded_(layout == Layout::kOffsets ? 0 : size, layout == Layout::kGuardBefore),
          size_(size),
          offset_(offset) {
        if (layout != Layout::kOffsets) {
            guarded_.fill(kSentinel);
            data_ = guarded_.bytes();
            return;
        }
        plain_.assign(offset + size + kMargin, kSentinel);
        data_ = plain_.data() + offset;
    }
    unsigned char* data() { return data_; }
    std::string str() const { return std::string(reinterpret_cast<const char*>(data_), size_); }
    // Whether the bytes around the output (where there are any) are untouched.
    bool margins_untouched() const {
        for (std::size_t i = 0; i < plain_.size(); ++i) {
            if ((i < offset_ || i >= offset_ + size_) && plain_[i] != kSentinel) return false;
        }
        return true;
    }

  private:
    GuardedBuffer guarded_;
    std::vector<unsigned char> plain_;
    std::size_t size_;
    std::size_t offset_;
    unsigned char* data_ = nullptr;
};

std::string reference_scramble(const CodecProfile& profile, const std::string& text) {
    std::string out(text.size(), '\0');
    velnotra::scramble_payload(profile, codec_test::u8(text.c_str()), text.size(),
                               codec_test::u8(&out[0]));
    return out;
}

std::string reference_unscramble(const CodecProfile& profile, const std::string& payload,
                                 std::size_t count) {
    std::string out(velnotra::unscrambled_size_limit(count) + 1, '\0');
    const std::size_t written = velnotra::unscramble_payload(
        profile, codec_test::u8(payload.c_str()), count, codec_test::u8(&out[0]));
    out.resize(written);
    return out;
}

// --- the fixture: one kernel forced for the whole test

class Kernel : public ::testing::TestWithParam<CodecKernel> {
  protected:
    void SetUp() override {
        if (!velnotra::force_codec_kernel(GetParam()))
            GTEST_SKIP() << velnotra::codec_kernel_name(GetParam())
                         << " is not available on this processor";
    }
    void TearDown() override { velnotra::reset_codec_kernel(); }

    // Scrambles through the kernel in a layout and compares with the
    // reference.
    static ::testing::AssertionResult scrambles_alike(const CodecProfile& profile,
                                                      const std::string& text, Layout layout,
                                                      std::size_t in_offset,
                                                      std::size_t out_offset) {
        const std::string expected = reference_scramble(profile, text);
        const PlacedInput in(text, layout, in_offset);
        PlacedOutput out(text.size(), layout, out_offset);
        velnotra::scramble_payload_fast(profile, in.data(), text.size(), out.data());
        if (out.str() != expected) return ::testing::AssertionFailure() << "other bytes";
        if (!out.margins_untouched())
            return ::testing::AssertionFailure() << "wrote outside the payload";
        return ::testing::AssertionSuccess();
    }

    static ::testing::AssertionResult unscrambles_alike(const CodecProfile& profile,
                                                        const std::string& payload,
                                                        std::size_t count, Layout layout,
                                                        std::size_t in_offset,
                                                        std::size_t out_offset) {
        const std::string expected = reference_unscramble(profile, payload, count);
        const PlacedInput in(payload, layout, in_offset);
        PlacedOutput out(expected.size(), layout, out_offset);
        const std::size_t written =
            velnotra::unscramble_payload_fast(profile, in.data(), count, out.data());
        if (written != expected.size())
            return ::testing::AssertionFailure()
                   << "wrote " << written << " bytes, not " << expected.size();
        if (out.str() != expected) return ::testing::AssertionFailure() << "other bytes";
        if (!out.margins_untouched())
            return ::testing::AssertionFailure() << "wrote outside the consumed bytes";
        return ::testing::AssertionSuccess();
    }

    // Each pattern at every place below places of text (scrambled, and unscrambled
    // both as its scrambled form and as foreign input), through the kernel of the
    // test, against the reference.
    static void expect_alike_with_pattern_at_every_place(const std::string& text,
                                                         const std::vector<std::string>& patterns,
                                                         std::size_t places) {
        const CodecProfile& profile = velnotra::kProfile4;
        for (const std::string& pattern : patterns) {
            for (std::size_t at = 0; at < places; ++at) {
                std::string faulty = text;
                faulty.replace(at, pattern.size(), pattern);
                ASSERT_TRUE(scrambles_alike(profile, faulty, Layout::kGuardAfter, 0, 0)) << at;
                const std::string payload = reference_scramble(profile, faulty);
                if (payload.find('\0') != std::string::npos) continue;
                ASSERT_TRUE(
                    unscrambles_alike(profile, payload, payload.size(), Layout::kGuardAfter, 0, 0))
                    << at;
                ASSERT_TRUE(
                    unscrambles_alike(profile, faulty, faulty.size(), Layout::kGuardBefore, 0, 0))
                    << at;
            }
        }
    }
};

std::string kernel_name(const ::testing::TestParamInfo<CodecKernel>& info) {
    return velnotra::codec_kernel_name(info.param);
}

std::string describe(const NamedProfile& profile, InputKind kind, std::size_t size, Layout layout) {
    return std::string(profile.name) + ", input kind " + std::to_string(static_cast<int>(kind)) +
           ", " + std::to_string(size) + " bytes, layout " +
           std::to_string(static_cast<int>(layout));
}

TEST_P(Kernel, ScramblesEveryLengthLikeTheReference) {
    std::mt19937 rng(20240901);
    for (const NamedProfile& named : profiles()) {
        for (std::size_t size = 0; size <= kLongestLength; ++size) {
            for (InputKind kind : kInputKinds) {
                if (kind == InputKind::kScrambledUtf8) continue;
                const std::string text = make_input(kind, size, rng, named.profile);
                for (Layout layout : kLayouts) {
                    const std::size_t in_offset = random_byte(rng, 0, 63);
                    const std::size_t out_offset = random_byte(rng, 0, 63);
                    ASSERT_TRUE(scrambles_alike(named.profile, text, layout, in_offset, out_offset))
                        << describe(named, kind, size, layout);
                }
            }
        }
    }
}

TEST_P(Kernel, UnscramblesEveryLengthAndCountLikeTheReference) {
    std::mt19937 rng(20240902);
    for (const NamedProfile& named : profiles()) {
        for (std::size_t size = 0; size <= kLongestLength; ++size) {
            for (InputKind kind : kInputKinds) {
                const std::string payload = make_input(kind, size, rng, named.profile);
                // Short of the end, at it, a sequence past it, far beyond it
                // (what an ill-formed length header announces), and none.
                const std::size_t counts[] = {
                    size == 0 ? 0 : std::uniform_int_distribution<std::size_t>(1, size)(rng), size,
                    size + 3, 0xFFFFF, 0};
                for (std::size_t count : counts) {
                    const Layout layout = kLayouts[random_byte(rng, 0, 2)];
                    const std::size_t in_offset = random_byte(rng, 0, 63);
                    const std::size_t out_offset = random_byte(rng, 0, 63);
                    ASSERT_TRUE(unscrambles_alike(named.profile, payload, count, layout, in_offset,
                                                  out_offset))
                        << describe(named, kind, size, layout) << ", count " << count;
                }
            }
        }
    }
}

// Long inputs: many blocks, and many changes between blocks and bytes.
TEST_P(Kernel, LongInputsLikeTheReference) {
    std::mt19937 rng(20240903);
    const std::size_t sizes[] = {1000, 4096, 4099, 20000};
    for (const NamedProfile& named : profiles()) {
        for (std::size_t size : sizes) {
            for (InputKind kind : kInputKinds) {
                const std::string text = make_input(kind, size, rng, named.profile);
                const std::size_t offset = random_byte(rng, 0, 63);
                if (kind != InputKind::kScrambledUtf8) {
                    ASSERT_TRUE(scrambles_alike(named.profile, text, Layout::kGuardAfter, 0, 0))
                        << describe(named, kind, size, Layout::kGuardAfter);
                    ASSERT_TRUE(
                        scrambles_alike(named.profile, text, Layout::kOffsets, offset, 63 - offset))
                        << describe(named, kind, size, Layout::kOffsets);
                }
                for (std::size_t count : {size, size / 3, std::size_t{0xFFFFF}}) {
                    ASSERT_TRUE(
                        unscrambles_alike(named.profile, text, count, Layout::kGuardAfter, 0, 0))
                        << describe(named, kind, size, Layout::kGuardAfter) << ", count " << count;
                }
            }
        }
    }
}

// A lead byte taken as a continuation byte at every place of a block and of
// the bytes before it: the kernels hand over to the byte-wise loop and back.
// Runs of lead bytes make chains of misread lead bytes, each settled only
// by the one before it, across whole blocks and their boundaries.
TEST_P(Kernel, MisreadLeadBytesAtEveryPlace) {
    const std::vector<std::string> patterns = {
        "\xC3\xE2", "\xE2\x82\xF0", "\xFC\xC0\xC0\xC0\xC0\xFF", "\xF8\x80\xFE",
        std::string(13, '\xC3'), std::string(70, '\xE2'), std::string(40, '\xFF'),
        "\xF0\xE2\xC3\xF0\xE2\xC3\xF0\xE2\xC3\xF8\xC3",
        "\xC3\x80\xE2\xC3\xC3\x80\xF0\xE2\xE2\xC3\x80\x80",
        // Whole four-byte characters, and three-byte ones cut short, among
        // two-byte ones.
        "\xF0\x9F\x98\x80", "\xE2\x82", "\xE2\xE2\x82\xAC",
        // Chains in which every lead byte covers the next one or two.
        "\xE2\xC3\xE2\xC3\xE2\xC3\xE2\xC3\xE2\xC3\xE2\xC3\xE2",
        std::string(9, '\xF8') + "\xE2\xF0\xFC\xC3\xE2\xF8"};
    std::string text(200, 'a');
    // Valid two-byte characters around them, so the blocks are not ASCII.
    for (std::size_t i = 0; i + 1 < text.size(); i += 7) text.replace(i, 2, "\xC3\xA9");
    expect_alike_with_pattern_at_every_place(text, patterns, 140);
}

// Text of two- and three-byte characters alone, with one fault at every
// place of its first seven blocks: a block after a well-formed one goes a
// loop of its own in the AVX-512 kernel, which must leave it at the fault,
// and a block after the first must still see a four-byte lead byte in the
// five bytes behind it.
TEST_P(Kernel, FaultsAmongWellFormedBlocks) {
    const std::vector<std::string> faults = {"\xF0\x9F\x98\x80",
                                             std::string("\xF0\x9F\x98") + "a",
                                             "\xF4\x80",
                                             "\xF7",
                                             "\xE2\x82",
                                             "\xC3",
                                             "\x80",
                                             "\xF8\x80",
                                             "a"};
    std::string text;
    while (text.size() < 480) text += text.size() % 5 == 0 ? "\xE2\x82\xAC" : "\xD0\x96";
    text.resize(480);
    expect_alike_with_pattern_at_every_place(text, faults, 7 * 64);
}

// Whole scrambled texts, headers included, against the reference kernel.
TEST_P(Kernel, WholeTextsAndHeadersLikeTheReference) {
    std::mt19937 rng(20240904);
    const CodecProfile count_profiles[] = {velnotra::kProfile1, velnotra::kProfile2,
                                           velnotra::kProfile3, velnotra::kProfile4};
    for (std::size_t size = 1; size <= kLongestLength; size += 7) {
        const std::string text = make_input(InputKind::kUtf8, size, rng, velnotra::kProfile1);
        for (const CodecProfile& profile : count_profiles) {
            const std::size_t header = velnotra::header_size(profile.header);
            std::string fast(header + size, '\0');
            std::string plain(header + size, '\0');
            ASSERT_EQ(velnotra::scramble_text(profile, codec_test::u8(text.c_str()),
                                              codec_test::u8(&fast[0])),
                      0);
            velnotra::scramble_payload(profile, codec_test::u8(text.c_str()), size,
                                       codec_test::u8(&plain[header]));
            ASSERT_EQ(fast.substr(header), plain.substr(header)) << size;
            // Zero counts, exact counts and counts past the payload.
            std::vector<std::string> variants = {fast};
            std::string zero = fast;
            std::string beyond = fast;
            if (header == 1) {
                zero[0] = static_cast<char>(0x80);
                beyond[0] = static_cast<char>(0xFF);
            } else {
                velnotra::write_length_header(0, 17, codec_test::u8(&zero[0]));
                std::memset(&beyond[0], 0xFF, 3);
                beyond[3] = static_cast<char>(0x83);
            }
            variants.push_back(zero);
            variants.push_back(beyond);
            for (const std::string& scrambled : variants) {
                GuardedBuffer in = GuardedBuffer::text(scrambled);
                std::string out(size + 64, '\x5A');
                const std::int32_t written =
                    velnotra::unscramble_text(profile, in.bytes(), codec_test::u8(&out[0]));
                const std::size_t count =
                    header == 1
                        ? (static_cast<unsigned char>(scrambled[0]) & 0x7Fu)
                        : static_cast<std::size_t>(velnotra::read_length_header(in.bytes()));
                if (count == 0) {
                    EXPECT_EQ(written, velnotra::kCodecFailure);
                    continue;
                }
                const std::string expected =
                    reference_unscramble(profile, scrambled.substr(header), count);
                ASSERT_EQ(written, static_cast<std::int32_t>(expected.size())) << size;
                EXPECT_EQ(out.substr(0, expected.size()), expected) << size;
                EXPECT_EQ(out[expected.size()], '\x5A') << size;
            }
        }
    }
}

// Profile 0 in place: the same bytes in the text as with the reference.
TEST_P(Kernel, PassphraseInPlaceLikeTheReference) {
    std::mt19937 rng(20240905);
    const char* passphrases[] = {"", codec_test::kPassphrase, "\xE2\x82\xAC uro"};
    for (const char* passphrase : passphrases) {
        const CodecProfile profile = velnotra::passphrase_profile(
            velnotra::key_set_for_passphrase(codec_test::u8(passphrase)));
        for (std::size_t size = 1; size <= kLongestLength; size += 3) {
            const std::string text = make_input(InputKind::kRareDefects, size, rng, profile);
            std::string scrambled(size + 4, '\0');
            ASSERT_EQ(velnotra::scramble_with_passphrase(codec_test::u8(passphrase),
                                                         codec_test::u8(text.c_str()),
                                                         codec_test::u8(&scrambled[0])),
                      0);
            scrambled.resize(std::strlen(scrambled.c_str()));
            GuardedBuffer fast = GuardedBuffer::text(scrambled);
            std::string expected = scrambled;
            ASSERT_TRUE(velnotra::force_codec_kernel(CodecKernel::reference));
            const std::int32_t expected_result = velnotra::unscramble_in_place_with_passphrase(
                codec_test::u8(passphrase), codec_test::u8(&expected[0]));
            ASSERT_TRUE(velnotra::force_codec_kernel(GetParam()));
            EXPECT_EQ(velnotra::unscramble_in_place_with_passphrase(codec_test::u8(passphrase),
                                                                    fast.bytes()),
                      expected_result);
            EXPECT_EQ(fast.str().substr(0, scrambled.size()), expected) << size;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Codec, Kernel, ::testing::ValuesIn(velnotra::kAllCodecKernels),
                         kernel_name);

// --- the choice of kernel

TEST(KernelChoice, ForcingAnUnavailableKernelChangesNothing) {
    for (CodecKernel kernel : velnotra::kAllCodecKernels) {
        const CodecKernel before = velnotra::codec_kernel_in_use();
        const bool forced = velnotra::force_codec_kernel(kernel);
        EXPECT_EQ(forced, velnotra::codec_kernel_available(kernel));
        EXPECT_EQ(velnotra::codec_kernel_in_use(), forced ? kernel : before);
    }
    velnotra::reset_codec_kernel();
    EXPECT_TRUE(velnotra::codec_kernel_available(velnotra::codec_kernel_in_use()));
    EXPECT_TRUE(velnotra::codec_kernel_available(CodecKernel::reference));
    EXPECT_TRUE(velnotra::codec_kernel_available(CodecKernel::scalar));
}

// The short paths that move bytes as the kernel in use does ask only whether
// it is a vector kernel; the answer follows every switch of kernel.
TEST(KernelChoice, TheInUseKernelsVectorsFollowEverySwitch) {
    const auto has_vectors = [](CodecKernel kernel) {
        return kernel != CodecKernel::reference && kernel != CodecKernel::scalar;
    };
    for (CodecKernel kernel : velnotra::kAllCodecKernels) {
        if (!velnotra::force_codec_kernel(kernel)) continue;
        SCOPED_TRACE(velnotra::codec_kernel_name(kernel));
        EXPECT_EQ(velnotra::codec_kernel_in_use_has_vectors(), has_vectors(kernel));
    }
    velnotra::reset_codec_kernel();
    EXPECT_EQ(velnotra::codec_kernel_in_use_has_vectors(),
              has_vectors(velnotra::codec_kernel_in_use()));
}

// Threads that make their first calls at the same time agree on a kernel and
// all get the reference's bytes.
TEST(KernelChoice, ConcurrentFirstCalls) {
    std::mt19937 rng(20240906);
    const std::string text = make_input(InputKind::kUtf8, 5000, rng, velnotra::kProfile4);
    const std::string expected = reference_scramble(velnotra::kProfile4, text);
    velnotra::reset_codec_kernel();
    std::atomic<int> mismatches{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&] {
            for (int round = 0; round < 20; ++round) {
                std::string out(text.size(), '\0');
                velnotra::scramble_payload_fast(velnotra::kProfile4, codec_test::u8(text.c_str()),
                                                text.size(), codec_test::u8(&out[0]));
                if (out != expected) ++mismatches;
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(mismatches.load(), 0);
}

}  // namespace
