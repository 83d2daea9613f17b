// The exports whose fast paths take short texts, trimming, the character
// functions and the CRCs, held
// to the plain forms through the exports, with every kernel of the family
// that this processor runs forced in turn: every length
// from 0 to 300, ASCII, mixed UTF-8 and random bytes, texts that end at a
// guard page (their start then takes every alignment as the length grows),
// texts that start right after one, and outputs of exactly the size the
// contract gives, ending at a guard page.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "check/crc.h"
#include "check/crc_kernels.h"
#include "codec/codec_kernels.h"
#include "codec/length_header.h"
#include "codec/passphrase_codec.h"
#include "codec/profiles.h"
#include "codec/scramble_scheme.h"
#include "guarded_buffer.h"
#include "text/text_kernel.h"
#include "text/trim.h"
#include "text_bytes.h"
#include "velnotra.h"

namespace {

using velnotra_test::GuardedBuffer;
using velnotra_test::hex;

constexpr std::size_t kLongestLength = 300;

enum class Kind { ascii, mixed, random, blanks };
constexpr Kind kKinds[] = {Kind::ascii, Kind::mixed, Kind::random, Kind::blanks};

// A byte string of n bytes without a zero byte.  Blanks: runs of spaces
// and tabs at both ends (of any length, the whole text included) around
// ASCII that holds blanks too.
std::string make_bytes(Kind kind, std::size_t n, std::mt19937& rng) {
    std::uniform_int_distribution<int> any(1, 255);
    std::uniform_int_distribution<int> letter('a', 'z');
    std::string bytes;
    while (bytes.size() < n) {
        switch (kind) {
            case Kind::ascii:
                bytes.push_back(static_cast<char>(letter(rng)));
                break;
            case Kind::mixed: {
                const int width = std::uniform_int_distribution<int>(1, 3)(rng);
                if (width == 1 || bytes.size() + static_cast<std::size_t>(width) > n) {
                    bytes.push_back(static_cast<char>(letter(rng)));
                } else if (width == 2) {
                    bytes += velnotra_test::byte_string({0xD0, 0xB4});
                } else {
                    bytes += velnotra_test::byte_string({0xE4, 0xBD, 0xA0});
                }
                break;
            }
            case Kind::random:
                bytes.push_back(static_cast<char>(any(rng)));
                break;
            case Kind::blanks: {
                const std::size_t lead = std::uniform_int_distribution<std::size_t>(0, n)(rng);
                const std::size_t trail =
                    std::uniform_int_distribution<std::size_t>(0, n - lead)(rng);
                for (std::size_t i = 0; i < n; ++i) {
                    const bool outer = i < lead || i >= n - trail;
                    const int pick = std::uniform_int_distribution<int>(0, 3)(rng);
                    bytes.push_back(outer || pick == 0 ? (pick & 1 ? '\t' : ' ')
                                                       : static_cast<char>(letter(rng)));
                }
                break;
            }
        }
    }
    return bytes;
}

// The text at both guard layouts: ending at the back guard, and starting
// after a front guard.
template <typename Check>
void at_both_guards(const std::string& bytes, Check check) {
    for (const bool front : {false, true}) {
        GuardedBuffer text = GuardedBuffer::text(bytes, front);
        text.make_read_only();
        check(text.data());
    }
}

template <typename Check>
void for_every_text(unsigned seed, Check check) {
    std::mt19937 rng(seed);
    for (Kind kind : kKinds) {
        for (std::size_t n = 0; n <= kLongestLength; ++n) {
            const std::string bytes = make_bytes(kind, n, rng);
            check(bytes, "kind " + std::to_string(static_cast<int>(kind)) + ", " +
                             std::to_string(n) + " bytes: " + hex(bytes));
        }
    }
}

// Runs body with every kernel of a family that this processor runs, forced
// through the family's test switch, then returns to the chosen one.
template <typename Kernel, std::size_t N, typename Body>
void with_every_kernel(const Kernel (&kernels)[N], bool (*force)(Kernel) noexcept,
                       void (*reset)() noexcept, const char* (*name)(Kernel) noexcept, Body body) {
    for (const Kernel kernel : kernels) {
        if (!force(kernel)) continue;
        SCOPED_TRACE(name(kernel));
        body();
    }
    reset();
}

template <typename Body>
void with_every_codec_kernel(Body body) {
    with_every_kernel(velnotra::kAllCodecKernels, velnotra::force_codec_kernel,
                      velnotra::reset_codec_kernel, velnotra::codec_kernel_name, body);
}

template <typename Body>
void with_every_text_kernel(Body body) {
    with_every_kernel(velnotra::kAllTextKernels, velnotra::force_text_kernel,
                      velnotra::reset_text_kernel, velnotra::text_kernel_name, body);
}

template <typename Body>
void with_every_crc_kernel(Body body) {
    with_every_kernel(velnotra::kAllCrcKernels, velnotra::force_crc_kernel,
                      velnotra::reset_crc_kernel, velnotra::crc_kernel_name, body);
}

// --- codecs: the count-header exports against the per-byte forms

struct CountHeaderCodec {
    const char* name;
    velnotra::CodecProfile profile;
    std::int32_t (*scramble)(const char*, char*);  // null for profile 2
    std::int32_t (*unscramble)(const char*, char*);
};

const CountHeaderCodec kCodecs[] = {
    {"profile 1", velnotra::kProfile1, l0516232, k0250851},
    {"profile 2", velnotra::kProfile2, nullptr, z0242268},
    {"profile 3", velnotra::kProfile3, v0943163, n0347722},
};

std::string reference_scrambled(const velnotra::CodecProfile& profile, const std::string& text) {
    std::string out(text.size() + 1, '\0');
    out[0] = static_cast<char>(0x80 | (text.size() & 0x7F));
    velnotra::scramble_payload(profile, reinterpret_cast<const unsigned char*>(text.data()),
                               text.size(), reinterpret_cast<unsigned char*>(&out[1]));
    return out;
}

TEST(ExportFastPaths, CountHeaderScramblersGiveThePlainBytes) {
    with_every_codec_kernel([&] {
        for (const CountHeaderCodec& codec : kCodecs) {
            if (codec.scramble == nullptr) continue;
            for_every_text(1501, [&](const std::string& bytes, const std::string& what) {
                at_both_guards(bytes, [&](const char* text) {
                    if (bytes.empty()) {
                        GuardedBuffer no_access(0);
                        ASSERT_EQ(codec.scramble(text, no_access.data()), -1) << codec.name;
                        return;
                    }
                    GuardedBuffer out(bytes.size() + 1);
                    ASSERT_EQ(codec.scramble(text, out.data()), 0) << codec.name << ", " << what;
                    ASSERT_EQ(hex(out.str()), hex(reference_scrambled(codec.profile, bytes)))
                        << codec.name << ", " << what;
                });
            });
        }
    });
}

// The scramblers measure long texts in the block loop, by aligned blocks
// that reach past the terminator: texts that start at every offset from 0
// to 63 after a front guard, with bytes after the terminator (zero bytes
// among them) that must not count, and lengths around the blocks' bounds
// up to several pages.
TEST(ExportFastPaths, CountHeaderScramblersMeasureLongTextsInTheirBlocks) {
    std::mt19937 rng(1502);
    constexpr std::size_t kOffsets = 64;
    for (const Kind kind : {Kind::ascii, Kind::mixed, Kind::random}) {
        for (const std::size_t n : {129u, 191u, 192u, 193u, 255u, 256u, 257u, 1000u, 9000u}) {
            const std::string bytes = make_bytes(kind, n, rng);
            GuardedBuffer front(kOffsets + n + 1 + kOffsets, true);
            with_every_codec_kernel([&] {
                for (const CountHeaderCodec& codec : kCodecs) {
                    if (codec.scramble == nullptr) continue;
                    const std::string expected = hex(reference_scrambled(codec.profile, bytes));
                    for (std::size_t offset = 0; offset < kOffsets; ++offset) {
                        for (std::size_t i = 0; i < front.size(); ++i)
                            front.bytes()[i] =
                                static_cast<unsigned char>(i % 7 == 0 ? 0 : 0xC0 + i % 61);
                        bytes.copy(front.data() + offset, n);
                        front.data()[offset + n] = '\0';
                        GuardedBuffer out(n + 1);
                        ASSERT_EQ(codec.scramble(front.data() + offset, out.data()), 0)
                            << codec.name << ", kind " << static_cast<int>(kind) << ", " << n
                            << " bytes at " << offset;
                        ASSERT_EQ(hex(out.str()), expected)
                            << codec.name << ", kind " << static_cast<int>(kind) << ", " << n
                            << " bytes at " << offset;
                    }
                }
            });
        }
    }
}

// Unscrambling scrambled texts and foreign bytes alike, with the header
// counting every payload byte; the output is exactly what the plain form
// writes.
TEST(ExportFastPaths, CountHeaderUnscramblersGiveThePlainBytes) {
    with_every_codec_kernel([&] {
        for (const CountHeaderCodec& codec : kCodecs) {
            for_every_text(1502, [&](const std::string& bytes, const std::string& what) {
                const std::size_t count = bytes.size() & 0x7F;
                if (count == 0) return;
                for (const bool foreign : {false, true}) {
                    std::string scrambled = reference_scrambled(codec.profile, bytes);
                    if (foreign) scrambled.replace(1, bytes.size(), bytes);
                    // A payload may hold a zero byte: the text ends there.
                    const std::string payload = scrambled.substr(1, scrambled.find('\0', 1) - 1);
                    std::string expected(velnotra::unscrambled_size_limit(count), '\0');
                    expected.resize(velnotra::unscramble_payload(
                        codec.profile, reinterpret_cast<const unsigned char*>(payload.c_str()),
                        count, reinterpret_cast<unsigned char*>(&expected[0])));
                    at_both_guards(scrambled.substr(0, payload.size() + 1), [&](const char* text) {
                        GuardedBuffer out(expected.size());
                        ASSERT_EQ(codec.unscramble(text, out.data()), 0)
                            << codec.name << ", " << what;
                        ASSERT_EQ(hex(out.str()), hex(expected)) << codec.name << ", " << what;
                    });
                }
            });
        }
    });
}

// The same with the payload running across a page boundary into a readable
// page: the short path then measures before it translates, and a count that
// cuts a sequence leaves it to the block loop with every counted byte
// measured.
TEST(ExportFastPaths, CountHeaderUnscramblersAcrossAPageBoundary) {
    constexpr std::size_t kPage = 4096;
    GuardedBuffer pages(2 * kPage);
    std::mt19937 rng(1506);
    with_every_codec_kernel([&] {
        for (const CountHeaderCodec& codec : kCodecs) {
            for (const Kind kind : {Kind::mixed, Kind::random}) {
                for (std::size_t size = 2; size <= 140; ++size) {
                    const std::string bytes = make_bytes(kind, size, rng);
                    const std::size_t count = size & 0x7F;
                    if (count == 0) continue;
                    std::string scrambled = reference_scrambled(codec.profile, bytes);
                    const std::string payload = scrambled.substr(1, scrambled.find('\0', 1) - 1);
                    std::string expected(velnotra::unscrambled_size_limit(count), '\0');
                    expected.resize(velnotra::unscramble_payload(
                        codec.profile, reinterpret_cast<const unsigned char*>(payload.c_str()),
                        count, reinterpret_cast<unsigned char*>(&expected[0])));
                    for (const std::size_t before : {1u, 2u, 3u, 5u, 8u, 13u, 21u, 34u, 55u, 89u}) {
                        if (before > payload.size()) break;
                        pages.fill(0xC3);
                        char* text = pages.data() + kPage - before - 1;
                        scrambled.copy(text, payload.size() + 1);
                        text[payload.size() + 1] = '\0';
                        GuardedBuffer out(expected.size());
                        ASSERT_EQ(codec.unscramble(text, out.data()), 0) << codec.name;
                        ASSERT_EQ(hex(out.str()), hex(expected))
                            << codec.name << ", " << hex(bytes) << ", " << before
                            << " payload bytes before the boundary";
                    }
                }
            }
        }
    });
}

// --- codecs: the length-header exports of profile 4 against the per-byte forms

// The payload of a profile-4 text as the per-byte form writes it.
std::string reference_payload(const std::string& text) {
    std::string payload(text.size(), '\0');
    velnotra::scramble_payload(velnotra::kProfile4,
                               reinterpret_cast<const unsigned char*>(text.data()), text.size(),
                               reinterpret_cast<unsigned char*>(&payload[0]));
    return payload;
}

TEST(ExportFastPaths, LengthHeaderScramblerGivesThePlainBytes) {
    with_every_codec_kernel([&] {
        for_every_text(1503, [&](const std::string& bytes, const std::string& what) {
            at_both_guards(bytes, [&](const char* text) {
                if (bytes.empty()) {
                    GuardedBuffer no_access(0);
                    ASSERT_EQ(x0798707(text, no_access.data()), -1);
                    return;
                }
                GuardedBuffer out(bytes.size() + velnotra::kLengthHeaderSize);
                ASSERT_EQ(x0798707(text, out.data()), 0) << what;
                const std::string written = out.str();
                ASSERT_EQ(hex(written.substr(velnotra::kLengthHeaderSize)),
                          hex(reference_payload(bytes)))
                    << what;
                ASSERT_EQ(velnotra::read_length_header(
                              reinterpret_cast<const unsigned char*>(written.data())),
                          static_cast<std::int32_t>(bytes.size()))
                    << what;
            });
        });
    });
}

// Genuine and foreign payloads under a header that counts all of them, and
// texts that end inside their header.
TEST(ExportFastPaths, LengthHeaderUnscramblerGivesThePlainBytes) {
    with_every_codec_kernel([&] {
        for_every_text(1504, [&](const std::string& bytes, const std::string& what) {
            if (bytes.empty()) return;
            for (const bool foreign : {false, true}) {
                unsigned char header[velnotra::kLengthHeaderSize];
                velnotra::write_length_header(static_cast<std::int32_t>(bytes.size()),
                                              static_cast<std::uint8_t>(3 + bytes.size() % 61),
                                              header);
                std::string payload = foreign ? bytes : reference_payload(bytes);
                // A payload may hold a zero byte: the text ends there.
                payload.resize(payload.find('\0') == std::string::npos ? payload.size()
                                                                       : payload.find('\0'));
                std::string expected(velnotra::unscrambled_size_limit(bytes.size()), '\0');
                expected.resize(velnotra::unscramble_payload(
                    velnotra::kProfile4, reinterpret_cast<const unsigned char*>(payload.c_str()),
                    bytes.size(), reinterpret_cast<unsigned char*>(&expected[0])));
                const std::string scrambled =
                    std::string(reinterpret_cast<const char*>(header), sizeof header) + payload;
                at_both_guards(scrambled, [&](const char* text) {
                    GuardedBuffer out(expected.size());
                    ASSERT_EQ(v0850872(text, out.data()), 0) << what;
                    ASSERT_EQ(hex(out.str()), hex(expected)) << what;
                });
            }
        });
        for (std::size_t cut = 0; cut < velnotra::kLengthHeaderSize; ++cut) {
            at_both_guards(std::string(cut, '\x83'), [&](const char* text) {
                GuardedBuffer no_access(0);
                ASSERT_EQ(v0850872(text, no_access.data()), -1) << cut << " header bytes";
            });
        }
    });
}

// Blocks in which lead bytes follow one another closely, so that many of
// them are taken as continuation bytes and each settles only through the
// ones before it, entered at every offset a sequence from the block before
// reaches into: a run of ASCII of every length up to past a block, a lead
// byte of each length whose sequence runs into the chained bytes, then the
// chained bytes over several blocks.  Scrambled by both length-header
// directions (and profile 3's scrambler), and read back from the scrambled
// payload and from the bytes themselves as foreign input.
std::string chained_leads(std::mt19937& rng, std::size_t n) {
    std::uniform_int_distribution<int> pick(0, 7);
    std::uniform_int_distribution<int> lead(0xC0, 0xFF);
    std::uniform_int_distribution<int> continuation(0x80, 0xBF);
    std::uniform_int_distribution<int> ascii(1, 127);
    std::string bytes;
    while (bytes.size() < n) {
        const int what = pick(rng);
        bytes.push_back(static_cast<char>(what < 5   ? lead(rng)
                                          : what < 7 ? continuation(rng)
                                                     : ascii(rng)));
    }
    return bytes;
}

// A text through the exports that take texts of any length, ending at a
// guard page: x0798707 and v0943163 against the plain form, and v0850872
// on the scrambled payload and on the text itself as foreign bytes.
void expect_plain_bytes_of_long_exports(const std::string& text) {
    const std::string what = hex(text);
    const std::string payload = reference_payload(text);
    GuardedBuffer in = GuardedBuffer::text(text);
    GuardedBuffer out(text.size() + velnotra::kLengthHeaderSize);
    ASSERT_EQ(x0798707(in.data(), out.data()), 0) << what;
    ASSERT_EQ(hex(out.str().substr(velnotra::kLengthHeaderSize)), hex(payload)) << what;
    GuardedBuffer counted(text.size() + 1);
    ASSERT_EQ(v0943163(in.data(), counted.data()), 0) << what;
    ASSERT_EQ(hex(counted.str()), hex(reference_scrambled(velnotra::kProfile3, text))) << what;
    for (const std::string& body : {payload, text}) {
        // A payload may hold a zero byte: the text ends there.
        const std::string read = body.substr(0, body.find('\0'));
        unsigned char header[velnotra::kLengthHeaderSize];
        velnotra::write_length_header(static_cast<std::int32_t>(read.size()), 40, header);
        std::string expected(velnotra::unscrambled_size_limit(read.size()), '\0');
        expected.resize(velnotra::unscramble_payload(
            velnotra::kProfile4, reinterpret_cast<const unsigned char*>(read.c_str()), read.size(),
            reinterpret_cast<unsigned char*>(&expected[0])));
        GuardedBuffer scrambled = GuardedBuffer::text(
            std::string(reinterpret_cast<const char*>(header), sizeof header) + read);
        GuardedBuffer plain(expected.size());
        ASSERT_EQ(v0850872(scrambled.data(), plain.data()), 0) << what;
        ASSERT_EQ(hex(plain.str()), hex(expected)) << what;
    }
}

// Every text through the long exports, as above, at every codec kernel.
void expect_long_exports_at_every_kernel(const std::vector<std::string>& texts) {
    with_every_codec_kernel([&] {
        for (const std::string& text : texts)
            ASSERT_NO_FATAL_FAILURE(expect_plain_bytes_of_long_exports(text));
    });
}

// Blocks of well-formed 1-, 2- and 3-byte characters, the blocks the loops
// translate from two look-backs: each run of three character widths
// repeated over whole blocks, so that every block holds that run and no
// other, after 0 to 63 ASCII bytes, so that the blocks' boundaries fall at
// every place of the run and cut its sequences in every way.  The lead and
// continuation bytes take random values of their kinds.
TEST(ExportFastPaths, ShortSequencesAtEveryPlace) {
    std::mt19937 rng(1509);
    const auto character = [&rng](int width) {
        const auto byte = [&rng](int first, int last) {
            return static_cast<char>(std::uniform_int_distribution<int>(first, last)(rng));
        };
        if (width == 1) return std::string(1, byte(1, 127));
        std::string bytes(1, width == 2 ? byte(0xC2, 0xDF) : byte(0xE0, 0xEF));
        while (static_cast<int>(bytes.size()) < width) bytes += byte(0x80, 0xBF);
        return bytes;
    };
    std::vector<std::string> texts;
    for (int pattern = 0; pattern < 27; ++pattern) {
        const int widths[] = {pattern % 3 + 1, pattern / 3 % 3 + 1, pattern / 9 + 1};
        for (std::size_t shift = 0; shift < 64; ++shift) {
            std::string text;
            while (text.size() < shift) text += character(1);
            while (text.size() < 250) {
                for (const int width : widths) text += character(width);
            }
            texts.push_back(text);
        }
    }
    expect_long_exports_at_every_kernel(texts);
}

TEST(ExportFastPaths, ChainedMisreadLeadsFromEveryEntry) {
    std::mt19937 rng(1508);
    const unsigned char entering[] = {0xC3, 0xE2, 0xF0, 0xF8, 0xFC};
    std::vector<std::string> texts;
    for (std::size_t before = 0; before < 80; ++before) {
        for (const unsigned char lead : entering) {
            std::string text(before, 'q');
            text.push_back(static_cast<char>(lead));
            texts.push_back(text + chained_leads(rng, 40 + before % 3 * 97));
        }
    }
    expect_long_exports_at_every_kernel(texts);
}

// Long texts in which many blocks in a row need settling: a run of 1 to 26
// such blocks entered at shifting offsets, then well-formed blocks and a
// second run; random bytes of 7 to 25 blocks and a little more; and runs
// of one lead byte over up to three blocks, where each lead byte settles
// only once the one before it has, the most rounds a block can take,
// entered at every offset from a lead byte of each length before them.
TEST(ExportFastPaths, MisreadLeadsOverManyBlocks) {
    constexpr std::size_t kBlock = 64;
    std::mt19937 rng(1509);
    std::vector<std::string> texts;
    for (std::size_t run = 1; run <= 26; ++run) {
        std::string text(run * 7 % kBlock, 'q');
        text += chained_leads(rng, run * kBlock);
        text += std::string(kBlock + run % 5, 'a') + "\xD0\xB4\xE4\xBD\xA0";
        text += chained_leads(rng, (run % 4 + 1) * kBlock + run);
        text += std::string(run % 3 * kBlock, 'z');
        texts.push_back(text);
    }
    std::uniform_int_distribution<int> any(1, 255);
    for (std::size_t blocks = 7; blocks <= 25; ++blocks) {
        for (const std::size_t extra : {0, 5, 63}) {
            std::string text;
            while (text.size() < blocks * kBlock + extra)
                text.push_back(static_cast<char>(any(rng)));
            texts.push_back(text);
        }
    }
    const unsigned char leads[] = {0xC2, 0xE2, 0xF0, 0xF8, 0xFC};
    for (const unsigned char entering : leads) {
        for (const unsigned char repeated : leads) {
            for (std::size_t before = 0; before < 6; ++before) {
                std::string text(kBlock - before, 'q');
                text.push_back(static_cast<char>(entering));
                text.append(kBlock * (1 + before % 3) + before, static_cast<char>(repeated));
                texts.push_back(text);
            }
        }
    }
    expect_long_exports_at_every_kernel(texts);
}

// Long texts whose blocks take every way through the block loops, one after
// another in random order: ASCII, well-formed 2- and 3-byte characters,
// random bytes, chains of misread lead bytes, and ASCII with a single
// misread lead byte.  Every way hands the next block what lies behind it
// in its own form; the texts start at every offset of a block, so the ways
// change at every place of one.
TEST(ExportFastPaths, BlocksOfEveryKindInAnyOrder) {
    constexpr std::size_t kBlock = 64;
    std::mt19937 rng(1510);
    std::uniform_int_distribution<int> kind(0, 4);
    std::uniform_int_distribution<int> any(1, 255);
    std::uniform_int_distribution<int> letter('a', 'z');
    std::uniform_int_distribution<int> continuation(0x80, 0xBF);
    const auto block_of = [&](int which) {
        std::string bytes;
        while (bytes.size() < kBlock) {
            switch (which) {
                case 0:
                    bytes.push_back(static_cast<char>(letter(rng)));
                    break;
                case 1:
                    bytes += bytes.size() % 5 == 0 ? "\xE4\xBD\xA0" : "\xD0\xB4";
                    break;
                case 2:
                    bytes.push_back(static_cast<char>(any(rng)));
                    break;
                case 3:
                    bytes += chained_leads(rng, kBlock);
                    break;
                default:
                    bytes += std::string(20, 'm') + "\xE2\xC3" +
                             static_cast<char>(continuation(rng)) + std::string(41, 'n');
                    break;
            }
        }
        return bytes.substr(0, kBlock);
    };
    std::vector<std::string> texts;
    for (std::size_t shift = 0; shift < kBlock; ++shift) {
        std::string text(shift, 'q');
        for (int block = 0; block < 24; ++block) text += block_of(kind(rng));
        texts.push_back(text);
    }
    expect_long_exports_at_every_kernel(texts);
}

// Well-formed text of 2- and 3-byte characters with a fault at every place
// of a block: a lead byte before a byte outside the continuation range (a
// letter, a digit, a space, another lead byte), a stray continuation byte,
// a lead byte of four bytes or more.  The blocks before it hand the faulty
// one to the way for well-formed text first, after non-ASCII or after ASCII
// text, and that way must refuse it; the blocks after it find their way
// back to it, one block in 64 trying it first, over texts of more than 64
// blocks.
TEST(ExportFastPaths, FaultsInWellFormedText) {
    constexpr std::size_t kBlock = 64;
    std::mt19937 rng(1511);
    std::uniform_int_distribution<int> width(1, 4);
    const auto byte = [&rng](int first, int last) {
        return static_cast<char>(std::uniform_int_distribution<int>(first, last)(rng));
    };
    // n bytes of characters of one to three bytes, mostly of two and three.
    // The ASCII ones are digits, spaces and signs, below the bytes that a
    // scrambled continuation byte is, so that a block is refused for its
    // fault alone.
    const auto well_formed = [&](std::size_t n) {
        std::string text;
        while (text.size() < n) {
            const int bytes = std::min<int>(width(rng), 3);
            if (text.size() + static_cast<std::size_t>(bytes) > n || bytes == 1) {
                text.push_back(byte(' ', '?'));
                continue;
            }
            text.push_back(bytes == 2 ? byte(0xC2, 0xDF) : byte(0xE0, 0xEF));
            for (int k = 1; k < bytes; ++k) text.push_back(byte(0x80, 0xBF));
        }
        return text;
    };
    const std::string faults[] = {std::string("\xD0") + 'A',
                                  std::string("\xE4\xBD") + 'z',
                                  std::string("\xD0") + '5',
                                  std::string("\xE4") + ' ',
                                  "\xD0\xE4\xBD",
                                  "\xBF",
                                  "\xF0\x9F\x98\x80",
                                  "\xF8\x88",
                                  "\xFE"};
    std::vector<std::string> texts;
    for (const std::string& fault : faults) {
        for (std::size_t place = 0; place < kBlock; ++place) {
            for (const bool ascii_before : {false, true}) {
                const std::size_t n = 3 * kBlock + place;
                const std::string before = ascii_before ? std::string(n, 'q') : well_formed(n);
                texts.push_back(before + fault + well_formed(2 * kBlock + place % 7));
            }
        }
        std::string text = well_formed(3 * kBlock) + fault;
        text += well_formed(100 * kBlock) + fault + well_formed(70 * kBlock + 9);
        texts.push_back(text);
    }
    expect_long_exports_at_every_kernel(texts);
}

// --- profile 0 in place, against the per-byte form

// The text w0819378 leaves: the plain form's bytes over the first n bytes,
// a terminator, the rest untouched; or the text itself when it holds fewer
// than n payload bytes.
std::string reference_in_place(const velnotra::CodecProfile& profile, const std::string& text) {
    const auto n = static_cast<std::size_t>(f0252503(text.c_str()));
    const std::string payload = text.substr(4, text.find('\0', 4) - 4);
    if (n == 0 || payload.size() < n) return text;
    std::string plain(velnotra::unscrambled_size_limit(n), '\0');
    velnotra::unscramble_payload(profile, reinterpret_cast<const unsigned char*>(payload.c_str()),
                                 n, reinterpret_cast<unsigned char*>(&plain[0]));
    return plain.substr(0, n) + '\0' + text.substr(n + 1);
}

// w0819378 on the text ending at a guard page and starting right after one:
// the reference's result, and -1 exactly when the reference leaves the text
// as it was.
void expect_in_place(const char* passphrase, const velnotra::CodecProfile& profile,
                     const std::string& text, const std::string& what) {
    const std::string expected = reference_in_place(profile, text);
    for (const bool front : {false, true}) {
        GuardedBuffer buffer = GuardedBuffer::text(text, front);
        const std::int32_t result = w0819378(passphrase, buffer.data());
        ASSERT_EQ(result, expected == text ? -1 : 0) << what << (front ? ", front" : ", back");
        ASSERT_EQ(hex(buffer.str().substr(0, text.size())), hex(expected))
            << what << (front ? ", front" : ", back");
    }
}

// Scrambled texts of every length and foreign bytes behind a header that
// counts them all, or one byte more, under passphrases of several KeySets.
TEST(ExportFastPaths, PassphraseUnscramblerGivesThePlainBytes) {
    const char* passphrases[] = {"", "correct horse", "\xC3\xA9t\xC3\xA9"};
    with_every_codec_kernel([&] {
        for (const char* passphrase : passphrases) {
            const velnotra::CodecProfile profile =
                velnotra::passphrase_profile(velnotra::key_set_for_passphrase(
                    reinterpret_cast<const unsigned char*>(passphrase)));
            for_every_text(1504, [&](const std::string& bytes, const std::string& what) {
                if (bytes.empty()) return;
                for (const bool foreign : {false, true}) {
                    std::string text(bytes.size() + 4, '\0');
                    if (foreign) {
                        text.replace(4, bytes.size(), bytes);
                    } else {
                        velnotra::scramble_payload(
                            profile, reinterpret_cast<const unsigned char*>(bytes.data()),
                            bytes.size(), reinterpret_cast<unsigned char*>(&text[4]));
                    }
                    // A header that counts the payload, and one that counts a
                    // byte more than the text holds.
                    for (const std::size_t count : {bytes.size(), bytes.size() + 1}) {
                        velnotra::write_length_header(static_cast<std::int32_t>(count), 21,
                                                      reinterpret_cast<unsigned char*>(&text[0]));
                        expect_in_place(passphrase, profile, text, what);
                    }
                }
            });
        }
    });
}

// The same with the text starting at each of 16 offsets after a front guard
// page, behind zero bytes and lead bytes that must not count.
void expect_in_place_at_every_offset(const char* passphrase, const velnotra::CodecProfile& profile,
                                     const std::string& text, const std::string& what) {
    const std::string expected = reference_in_place(profile, text);
    constexpr std::size_t kOffsets = 16;
    GuardedBuffer buffer(kOffsets + text.size() + 1, true);
    for (std::size_t offset = 0; offset < kOffsets; ++offset) {
        for (std::size_t i = 0; i < buffer.size(); ++i)
            buffer.bytes()[i] = static_cast<unsigned char>(i % 2 == 0 ? 0x00 : 0xFF);
        text.copy(buffer.data() + offset, text.size());
        buffer.data()[offset + text.size()] = '\0';
        const std::int32_t result = w0819378(passphrase, buffer.data() + offset);
        ASSERT_EQ(result, expected == text ? -1 : 0) << what << ", at offset " << offset;
        ASSERT_EQ(hex(std::string(buffer.data() + offset, text.size())), hex(expected))
            << what << ", at offset " << offset;
    }
}

// Short payloads of ASCII with one sequence at any place: before the count,
// cut by it, or just past it, where it must not count.  Only the payloads
// with a lead byte among their counted bytes need the KeySet's own tables,
// and a zero byte among them ends the text early, which is refused with the
// text untouched, as is a header that counts past the text's end with the
// sequence anywhere.
TEST(ExportFastPaths, PassphraseUnscramblerFindsALeadOrZeroByteAnywhere) {
    const char* passphrase = "lead bytes";
    const velnotra::CodecProfile profile = velnotra::passphrase_profile(
        velnotra::key_set_for_passphrase(reinterpret_cast<const unsigned char*>(passphrase)));
    const std::string sequences[] = {
        velnotra_test::byte_string({0xC3, 0xA9}), velnotra_test::byte_string({0xE2, 0x82, 0xAC}),
        velnotra_test::byte_string({0xFC, 0x80, 0x81, 0x82, 0x83, 0x84}),
        velnotra_test::byte_string({0xFF, 0xBF}), std::string(1, '\0')};
    const std::size_t counts[] = {1,  2,  3,  4,  7,  8,  9,  15, 16,  17,  31,
                                  32, 33, 47, 48, 49, 63, 64, 65, 127, 128, 129};
    with_every_codec_kernel([&] {
        for (const std::size_t n : counts) {
            for (const std::string& sequence : sequences) {
                for (std::size_t at = 0; at <= n + 1; ++at) {
                    std::string plain(n + 2, 'k');
                    plain.replace(at, sequence.size(), sequence);
                    std::string text(plain.size() + 4, '\0');
                    velnotra::scramble_payload(
                        profile, reinterpret_cast<const unsigned char*>(plain.data()), plain.size(),
                        reinterpret_cast<unsigned char*>(&text[4]));
                    // Counted up to n, or a byte past the text's end.
                    for (const std::size_t count : {n, plain.size() + 1}) {
                        velnotra::write_length_header(static_cast<std::int32_t>(count), 5,
                                                      reinterpret_cast<unsigned char*>(&text[0]));
                        expect_in_place_at_every_offset(passphrase, profile, text,
                                                        std::to_string(count) + " counted, " +
                                                            hex(sequence) + " at " +
                                                            std::to_string(at));
                    }
                }
            }
        }
    });
}

// --- character functions

// What the character exports give for one text: the count, positions both
// ways (short ones, which bound how far the text is measured, among them)
// and copies of runs of characters into out, an old string of the text's
// size.
std::vector<std::string> character_results(const char* text, std::size_t n, GuardedBuffer& out) {
    const auto length = static_cast<std::int32_t>(n);
    std::vector<std::string> results{std::to_string(p0989916(text))};
    for (const std::int32_t position :
         {INT32_MIN, 1, 2, 3, 7, 12, 64, length / 2, length, length + 1, length + 7, INT32_MAX}) {
        results.push_back(std::to_string(q0434631(text, position)));
        results.push_back(std::to_string(z0107202(text, position)));
    }
    const std::int32_t third = length / 3;
    const std::pair<std::int32_t, std::int32_t> runs[] = {
        {1, INT32_MAX}, {2, 5}, {third, third}, {third + 1, 1}, {1, 64}};
    for (const auto& [start, count] : runs) {
        out.fill('O');
        out.data()[n] = '\0';
        results.push_back(std::to_string(z0447504(text, start, count, out.data())) + " " +
                          hex(out.str()));
    }
    return results;
}

// The character exports walk blocks they measure as they go, reading aligned
// blocks around the text: a text that ends at a guard page, and one that
// starts at every offset from 0 to 63 after a front guard, with lead bytes
// and zero bytes before it and after its terminator that must not count.
void expect_character_results(const std::string& bytes, const std::string& what) {
    ASSERT_TRUE(velnotra::force_text_kernel(velnotra::TextKernel::reference));
    GuardedBuffer back = GuardedBuffer::text(bytes);
    back.make_read_only();
    GuardedBuffer out(bytes.size() + 1);
    const std::vector<std::string> expected = character_results(back.data(), bytes.size(), out);
    constexpr std::size_t kOffsets = 64;
    GuardedBuffer front(kOffsets + bytes.size() + 1 + kOffsets, true);
    with_every_text_kernel([&] {
        ASSERT_EQ(character_results(back.data(), bytes.size(), out), expected) << what;
        for (std::size_t offset = 0; offset < kOffsets; ++offset) {
            for (std::size_t i = 0; i < front.size(); ++i)
                front.bytes()[i] = static_cast<unsigned char>(i % 7 == 0 ? 0 : 0xC0 + i % 61);
            bytes.copy(front.data() + offset, bytes.size());
            front.data()[offset + bytes.size()] = '\0';
            ASSERT_EQ(character_results(front.data() + offset, bytes.size(), out), expected)
                << what << " at " << offset;
        }
    });
}

TEST(ExportFastPaths, CharacterFunctionsGiveTheResultsOfThePlainWalk) {
    for_every_text(1506, expect_character_results);
}

// Long texts: runs of ASCII the walk takes 256 bytes at a time, across
// pages, and texts that turn from one kind to another.
TEST(ExportFastPaths, CharacterFunctionsOfLongTextsGiveTheResultsOfThePlainWalk) {
    std::mt19937 rng(1507);
    for (const std::size_t n : {1000u, 4096u + 37u, 20000u}) {
        for (const Kind kind : {Kind::ascii, Kind::mixed, Kind::random})
            expect_character_results(make_bytes(kind, n, rng), std::to_string(n) + " bytes");
        const std::string turning =
            make_bytes(Kind::ascii, n / 2, rng) + make_bytes(Kind::mixed, n / 4, rng) +
            make_bytes(Kind::random, n / 8, rng) + make_bytes(Kind::ascii, n / 8, rng);
        expect_character_results(turning, std::to_string(n) + " bytes of turning kinds");
    }
}

// --- trim

TEST(ExportFastPaths, TrimGivesTheBytesOfTheByteLoop) {
    with_every_text_kernel([&] {
        for_every_text(1503, [](const std::string& bytes, const std::string& what) {
            std::string expected(bytes.size() + 1, '\0');
            const bool trimmed = velnotra::trim_blanks_reference(
                reinterpret_cast<const unsigned char*>(bytes.c_str()),
                reinterpret_cast<unsigned char*>(&expected[0]));
            expected.resize(trimmed ? std::string(expected.c_str()).size() + 1 : 0);
            at_both_guards(bytes, [&](const char* text) {
                GuardedBuffer out(expected.size());
                ASSERT_EQ(s0532462(text, out.data()), trimmed ? 0 : -1) << what;
                ASSERT_EQ(hex(out.str()), hex(expected)) << what;
            });
            // In place: the trimmed bytes and their terminator, then the rest of
            // the old bytes as they were.
            for (const bool front : {false, true}) {
                GuardedBuffer text = GuardedBuffer::text(bytes, front);
                std::string after = bytes + '\0';
                if (trimmed) after.replace(0, expected.size(), expected);
                ASSERT_EQ(s0532462(text.data(), text.data()), trimmed ? 0 : -1) << what;
                ASSERT_EQ(hex(text.str()), hex(after)) << what;
            }
        });
    });
}

// --- CRCs

// The CRC exports measure and checksum in one pass, reading aligned blocks
// around the text: a text whose terminator lies 0 to 63 bytes before a guard
// page (non-zero bytes between them, so that the terminator takes every
// place in the aligned blocks at the page's end and a read of the block after
// it faults), and one that starts at every offset from 0 to 63 after a front
// guard, with bytes before it (zero bytes among them) and after its
// terminator that must not count.
void expect_crcs(const std::string& bytes, const std::string& what) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::uint16_t crc16 = velnotra::crc16_ccitt_false_bitwise(data, bytes.size());
    const std::uint32_t crc32 = velnotra::crc32_bitwise(data, bytes.size());
    constexpr std::size_t kOffsets = 64;
    GuardedBuffer back(bytes.size() + kOffsets);
    GuardedBuffer front(kOffsets + bytes.size() + 1 + kOffsets, true);
    with_every_crc_kernel([&] {
        for (std::size_t gap = 0; gap < kOffsets; ++gap) {
            back.fill(0xA5);
            char* const text = back.data() + (kOffsets - 1 - gap);
            bytes.copy(text, bytes.size());
            text[bytes.size()] = '\0';
            ASSERT_EQ(s0996369(text), crc16) << what << ", " << gap << " bytes before the guard";
            ASSERT_EQ(static_cast<std::uint32_t>(i0424204(text)), crc32)
                << what << ", " << gap << " bytes before the guard";
        }
        for (std::size_t offset = 0; offset < kOffsets; ++offset) {
            for (std::size_t i = 0; i < front.size(); ++i)
                front.bytes()[i] = static_cast<unsigned char>(i % 7 == 0 ? 0 : 0x80 + i % 61);
            bytes.copy(front.data() + offset, bytes.size());
            front.data()[offset + bytes.size()] = '\0';
            ASSERT_EQ(s0996369(front.data() + offset), crc16) << what << " at " << offset;
            ASSERT_EQ(static_cast<std::uint32_t>(i0424204(front.data() + offset)), crc32)
                << what << " at " << offset;
        }
    });
}

TEST(ExportFastPaths, CrcsGiveTheBitwiseValues) {
    for_every_text(1504, expect_crcs);
}

// Long texts cross the wider kernels' groups and pages.
TEST(ExportFastPaths, CrcsOfLongTextsGiveTheBitwiseValues) {
    std::mt19937 rng(1505);
    for (const std::size_t n : {1000u, 4096u + 37u, 65536u + 100u})
        expect_crcs(make_bytes(Kind::random, n, rng), std::to_string(n) + " bytes");
}

}  // namespace
