// Every vector kernel of the character walk against the reference kernel, on
// every length from 0 to 300, on ASCII, well-formed UTF-8, UTF-8 with faults
// and dense malformed bytes, at many alignments.  The bytes end at a guard
// page, so a kernel that reads at or past its end index, or past a text's
// terminator, faults.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "base/cpu_features.h"
#include "guarded_buffer.h"
#include "text/positions.h"
#include "text/substring.h"
#include "text/text_kernel.h"
#include "text/utf8.h"
#include "text_bytes.h"

namespace {

using velnotra::TextKernel;
using velnotra_test::GuardedBuffer;
using velnotra_test::hex;

constexpr std::size_t kLongest = 300;

enum class Flavour { ascii, utf8, utf8_with_faults, dense_malformed, continuation_runs };
const Flavour kFlavours[] = {Flavour::ascii, Flavour::utf8, Flavour::utf8_with_faults,
                             Flavour::dense_malformed, Flavour::continuation_runs};

void append_character(std::mt19937& random, std::string& bytes) {
    std::uniform_int_distribution<int> width(1, 4);
    std::uniform_int_distribution<int> continuation(0x80, 0xBF);
    switch (width(random)) {
        case 1:
            bytes.push_back(static_cast<char>(std::uniform_int_distribution<int>(1, 0x7F)(random)));
            return;
        case 2:
            bytes.push_back(
                static_cast<char>(std::uniform_int_distribution<int>(0xC2, 0xDF)(random)));
            break;
        case 3:
            bytes.push_back(
                static_cast<char>(std::uniform_int_distribution<int>(0xE0, 0xEF)(random)));
            bytes.push_back(static_cast<char>(continuation(random)));
            break;
        default:
            bytes.push_back(
                static_cast<char>(std::uniform_int_distribution<int>(0xF0, 0xF4)(random)));
            bytes.push_back(static_cast<char>(continuation(random)));
            bytes.push_back(static_cast<char>(continuation(random)));
            break;
    }
    bytes.push_back(static_cast<char>(continuation(random)));
}

// length bytes, none of them zero; well-formed texts may end inside their
// last character, which then claims bytes past the end.
std::string make_bytes(Flavour flavour, std::size_t length, std::mt19937& random) {
    std::string bytes;
    std::uniform_int_distribution<int> any_nonzero(1, 0xFF);
    std::uniform_int_distribution<int> one_in(0, 39);
    switch (flavour) {
        case Flavour::ascii:
            while (bytes.size() < length)
                bytes.push_back(
                    static_cast<char>(std::uniform_int_distribution<int>(1, 0x7F)(random)));
            break;
        case Flavour::utf8:
        case Flavour::utf8_with_faults:
            while (bytes.size() < length) append_character(random, bytes);
            bytes.resize(length);
            if (flavour == Flavour::utf8_with_faults) {
                for (char& byte : bytes)
                    if (one_in(random) == 0) byte = static_cast<char>(any_nonzero(random) | 0x80);
            }
            break;
        case Flavour::dense_malformed: {
            static const unsigned char alphabet[] = {0x61, 0x20, 0x80, 0xA9, 0xBF, 0xC3,
                                                     0xDF, 0xE4, 0xEF, 0xF0, 0xF7, 0xF8,
                                                     0xFB, 0xFC, 0xFD, 0xFE, 0xFF};
            std::uniform_int_distribution<std::size_t> pick(0, sizeof alphabet - 1);
            while (bytes.size() < length)
                bytes.push_back(static_cast<char>(alphabet[pick(random)]));
            break;
        }
        case Flavour::continuation_runs:
            while (bytes.size() < length) {
                const int byte = one_in(random) < 3
                                     ? any_nonzero(random)
                                     : std::uniform_int_distribution<int>(0x80, 0xBF)(random);
                bytes.push_back(static_cast<char>(byte));
            }
            break;
    }
    return bytes;
}

class WalkKernel : public ::testing::TestWithParam<TextKernel> {
  protected:
    void SetUp() override {
        if (!velnotra::text_kernel_available(GetParam()))
            GTEST_SKIP() << "this processor does not run the kernel";
    }
    void TearDown() override { velnotra::reset_text_kernel(); }

    void use(TextKernel kernel) { ASSERT_TRUE(velnotra::force_text_kernel(kernel)); }

    // Every length and flavour, each text built afresh from a seed of its own.
    template <typename Check>
    void for_every_text(Check check) {
        for (Flavour flavour : kFlavours) {
            for (std::size_t length = 0; length <= kLongest; ++length) {
                std::mt19937 random(
                    static_cast<std::uint32_t>(length * 8 + static_cast<int>(flavour)));
                check(make_bytes(flavour, length, random));
                if (HasFatalFailure()) return;
            }
        }
    }
};

std::string describe(const std::string& bytes) {
    return bytes.size() <= 80
               ? hex(bytes)
               : hex(bytes.substr(0, 80)) + " ... (" + std::to_string(bytes.size()) + " bytes)";
}

// walk_text against the plain walk to the text's end or the limit.
void expect_walk_text(const velnotra::TextScan& scan, const unsigned char* text, std::size_t limit,
                      std::size_t maximum, const std::string& what) {
    const velnotra::CharacterWalk expected =
        velnotra::walk_characters(text, 0, velnotra::bounded_length(text, limit), maximum);
    const velnotra::CharacterWalk actual = scan.walk_text(text, limit, maximum);
    ASSERT_EQ(actual.index, expected.index) << what << " limit " << limit << " max " << maximum;
    ASSERT_EQ(actual.characters, expected.characters)
        << what << " limit " << limit << " max " << maximum;
}

TEST_P(WalkKernel, IsTheOneInUse) {
    use(GetParam());
    EXPECT_EQ(velnotra::text_kernel_in_use(), GetParam());
}

// The raw walk over bytes with no terminator whose last byte touches the guard
// page: from many places, to the end and short of it, with and without a
// limit on the characters.
TEST_P(WalkKernel, WalkMatchesTheReference) {
    use(GetParam());
    const velnotra::TextScan& scan = velnotra::text_scan();
    for_every_text([&](const std::string& bytes) {
        GuardedBuffer buffer = GuardedBuffer::with_bytes(bytes);
        buffer.make_read_only();
        const unsigned char* text = buffer.bytes();
        const std::size_t length = bytes.size();
        const std::size_t froms[] = {0, 1, 2, 3, 5, 16, 17, 31, 63, 64, 65, length / 2, length - 1};
        const std::size_t maxima[] = {SIZE_MAX, 0, 1, 13, 16, 63, 64, 65, 100, 129};
        for (std::size_t from : froms) {
            if (from > length) continue;
            const std::size_t ends[] = {length, length - 1, (from + length) / 2, from + 64,
                                        from + 65};
            for (std::size_t end : ends) {
                if (end > length || end < from) continue;
                for (std::size_t maximum : maxima) {
                    const velnotra::CharacterWalk expected =
                        velnotra::walk_characters(text, from, end, maximum);
                    const velnotra::CharacterWalk actual = scan.walk(text, from, end, maximum);
                    ASSERT_EQ(actual.index, expected.index) << describe(bytes) << " from " << from
                                                            << " end " << end << " max " << maximum;
                    ASSERT_EQ(actual.characters, expected.characters)
                        << describe(bytes) << " from " << from << " end " << end << " max "
                        << maximum;
                }
            }
        }
    });
}

// The same bytes starting at every offset from a page start, with a guard
// page just before them: no kernel reads before the text.
TEST_P(WalkKernel, WalkMatchesTheReferenceAtEveryAlignment) {
    use(GetParam());
    const velnotra::TextScan& scan = velnotra::text_scan();
    std::mt19937 random(5);
    for (Flavour flavour : kFlavours) {
        for (std::size_t length :
             {std::size_t{15}, std::size_t{16}, std::size_t{47}, std::size_t{64}, std::size_t{65},
              std::size_t{130}, std::size_t{300}, std::size_t{700}}) {
            const std::string bytes = make_bytes(flavour, length, random);
            for (std::size_t offset = 0; offset < 64; ++offset) {
                GuardedBuffer buffer(offset + length, /*guard_front=*/true);
                std::memcpy(buffer.data() + offset, bytes.data(), length);
                buffer.make_read_only();
                const unsigned char* text = buffer.bytes() + offset;
                for (std::size_t maximum : {SIZE_MAX, std::size_t{70}}) {
                    const velnotra::CharacterWalk expected =
                        velnotra::walk_characters(text, 0, length, maximum);
                    const velnotra::CharacterWalk actual = scan.walk(text, 0, length, maximum);
                    ASSERT_EQ(actual.index, expected.index) << describe(bytes) << " at " << offset;
                    ASSERT_EQ(actual.characters, expected.characters)
                        << describe(bytes) << " at " << offset;
                }
            }
        }
    }
}

// One lead byte, whole or cut short, at every place of an ASCII text: at
// every place in a block and on each side of a block boundary, a lead that
// claims bytes of the next block must not let that block pass as ASCII.
TEST_P(WalkKernel, OneSequenceAtEveryPlaceOfAscii) {
    use(GetParam());
    const velnotra::TextScan& scan = velnotra::text_scan();
    const std::string sequences[] = {
        velnotra_test::byte_string({0xC3}),
        velnotra_test::byte_string({0xC3, 0xA9}),
        velnotra_test::byte_string({0xE4, 0xBD}),
        velnotra_test::byte_string({0xE4, 0xBD, 0xA0}),
        velnotra_test::byte_string({0xF0, 0x9F}),
        velnotra_test::byte_string({0xF0, 0x9F, 0x98}),
        velnotra_test::byte_string({0xF0, 0x9F, 0x98, 0x80}),
        velnotra_test::byte_string({0xFC}),
        velnotra_test::byte_string({0x80}),
        velnotra_test::byte_string({0xFF}),
    };
    // Long enough for the 64-byte walk, which leaves texts of a few blocks
    // to the 32-byte one.
    constexpr std::size_t kLength = 330;
    for (const std::string& sequence : sequences) {
        for (std::size_t place = 0; place + sequence.size() <= kLength; ++place) {
            std::string bytes(kLength, 'a');
            bytes.replace(place, sequence.size(), sequence);
            GuardedBuffer buffer = GuardedBuffer::with_bytes(bytes);
            buffer.make_read_only();
            for (std::size_t from : {std::size_t{0}, std::size_t{1}, std::size_t{3}}) {
                for (std::size_t maximum : {SIZE_MAX, std::size_t{150}}) {
                    const velnotra::CharacterWalk expected =
                        velnotra::walk_characters(buffer.bytes(), from, kLength, maximum);
                    const velnotra::CharacterWalk actual =
                        scan.walk(buffer.bytes(), from, kLength, maximum);
                    ASSERT_EQ(actual.index, expected.index)
                        << hex(sequence) << " at " << place << " from " << from;
                    ASSERT_EQ(actual.characters, expected.characters)
                        << hex(sequence) << " at " << place << " from " << from;
                }
            }
            GuardedBuffer terminated = GuardedBuffer::text(bytes);
            terminated.make_read_only();
            for (std::size_t maximum : {SIZE_MAX, std::size_t{150}}) {
                expect_walk_text(scan, terminated.bytes(), SIZE_MAX, maximum,
                                 hex(sequence) + " at " + std::to_string(place));
                if (HasFatalFailure()) return;
            }
        }
    }
}

// One byte that ends a run of well-formed blocks, written over every place
// of a well-formed text of several blocks: bytes that claim five bytes or
// none, a stray continuation byte, a lead that claims a byte no
// continuation byte, an ASCII byte that cuts a character short, and a zero
// byte, which ends the text there.  The walk from the text's start checks
// runs of up to 16 such blocks without looking at each one on its own: the
// text holds a whole run and the start of the next, and the limits on the
// characters fall inside the first and the second.
TEST_P(WalkKernel, OneFaultAtEveryPlaceOfWellFormedText) {
    use(GetParam());
    const velnotra::TextScan& scan = velnotra::text_scan();
    std::mt19937 random(8);
    const std::string well_formed = make_bytes(Flavour::utf8, 1500, random);
    for (const unsigned char fault : {0xF8, 0xFB, 0xFC, 0xFF, 0x80, 0xC3, 0x61, 0x00}) {
        for (std::size_t place = 0; place < well_formed.size(); ++place) {
            std::string bytes = well_formed;
            bytes[place] = static_cast<char>(fault);
            GuardedBuffer terminated = GuardedBuffer::text(bytes);
            terminated.make_read_only();
            for (std::size_t maximum : {SIZE_MAX, std::size_t{300}, std::size_t{700}}) {
                expect_walk_text(
                    scan, terminated.bytes(), SIZE_MAX, maximum,
                    hex(std::string(1, static_cast<char>(fault))) + " at " + std::to_string(place));
                if (HasFatalFailure()) return;
            }
        }
    }
}

// The walk from a text's start to its terminator or a limit, which the
// vector kernels measure as they walk, on texts whose terminator is the last
// readable byte: every limit around the block boundaries and the end, with
// and without a limit on the characters.  Then the same bytes without a
// terminator, up to the guard page: a limit at or below their end is all
// that bounds the walk, and nothing at or past it may be read in a way that
// faults or counts.
TEST_P(WalkKernel, WalkTextMatchesTheReference) {
    use(GetParam());
    const velnotra::TextScan& scan = velnotra::text_scan();
    for_every_text([&](const std::string& bytes) {
        GuardedBuffer terminated = GuardedBuffer::text(bytes);
        terminated.make_read_only();
        const std::size_t length = bytes.size();
        const std::size_t limits[] = {SIZE_MAX, 0,          1,          5,      6,
                                      63,       64,         65,         127,    128,
                                      256,      length / 2, length - 1, length, length + 1};
        const std::size_t maxima[] = {SIZE_MAX, 0, 1, 13, 63, 64, 65, 129, 256};
        for (std::size_t limit : limits) {
            for (std::size_t maximum : maxima) {
                expect_walk_text(scan, terminated.bytes(), limit, maximum, describe(bytes));
                if (HasFatalFailure()) return;
            }
        }
        GuardedBuffer unterminated = GuardedBuffer::with_bytes(bytes);
        unterminated.make_read_only();
        for (std::size_t limit : {length, length - 1, length - 64, length / 2, std::size_t{6}}) {
            if (limit > length) continue;
            for (std::size_t maximum : {SIZE_MAX, std::size_t{1}, std::size_t{65}}) {
                expect_walk_text(scan, unterminated.bytes(), limit, maximum,
                                 describe(bytes) + " unterminated");
                if (HasFatalFailure()) return;
            }
        }
    });
}

// Texts at every offset from a page start after a guard page, with lead
// bytes before them and after their terminator: the aligned blocks read
// around the text count none of them.
TEST_P(WalkKernel, WalkTextAtEveryAlignment) {
    use(GetParam());
    const velnotra::TextScan& scan = velnotra::text_scan();
    std::mt19937 random(6);
    for (Flavour flavour : kFlavours) {
        for (std::size_t length : {0, 1, 15, 47, 63, 64, 65, 130, 255, 256, 300, 700, 5000}) {
            const std::string bytes = make_bytes(flavour, length, random);
            GuardedBuffer buffer(64 + length + 1 + 64, /*guard_front=*/true);
            for (std::size_t offset = 0; offset < 64; ++offset) {
                for (std::size_t i = 0; i < buffer.size(); ++i)
                    buffer.bytes()[i] = static_cast<unsigned char>(0xE0 + i % 31);
                std::memcpy(buffer.data() + offset, bytes.data(), length);
                buffer.data()[offset + length] = '\0';
                const unsigned char* text = buffer.bytes() + offset;
                for (std::size_t limit : {SIZE_MAX, length / 2 + 1}) {
                    for (std::size_t maximum : {SIZE_MAX, std::size_t{70}}) {
                        expect_walk_text(scan, text, limit, maximum,
                                         describe(bytes) + " at " + std::to_string(offset));
                        if (HasFatalFailure()) return;
                    }
                }
            }
        }
    }
}

// Well-formed text with a few faults: the blocks from a fault on are
// settled until some well-formed ones follow, then checked again.  Faults in
// the first block and far on, at every offset from a page start, with limits
// and character counts that end the walk inside the settled blocks, at the
// block where the check takes over again, and past it.
TEST_P(WalkKernel, WalkTextSettlesFaultsAndChecksAgain) {
    use(GetParam());
    const velnotra::TextScan& scan = velnotra::text_scan();
    std::mt19937 random(7);
    const std::string well_formed = make_bytes(Flavour::utf8, 1500, random);
    const std::vector<std::vector<std::size_t>> fault_sets = {
        {3}, {3, 40, 100}, {200}, {3, 700}, {70, 71, 72, 900, 1400}};
    for (const std::vector<std::size_t>& faults : fault_sets) {
        std::string bytes = well_formed;
        for (std::size_t place : faults) bytes[place] = static_cast<char>(0xFF);
        GuardedBuffer buffer(64 + bytes.size() + 1, /*guard_front=*/true);
        for (std::size_t offset = 0; offset < 64; offset += 7) {
            std::memset(buffer.data(), 0xC3, buffer.size());
            std::memcpy(buffer.data() + offset, bytes.data(), bytes.size());
            buffer.data()[offset + bytes.size()] = '\0';
            const unsigned char* text = buffer.bytes() + offset;
            for (std::size_t limit :
                 {SIZE_MAX, std::size_t{300}, std::size_t{520}, std::size_t{1000}}) {
                for (std::size_t maximum :
                     {SIZE_MAX, std::size_t{150}, std::size_t{400}, std::size_t{800}}) {
                    expect_walk_text(scan, text, limit, maximum,
                                     "faults " + std::to_string(faults.size()) + " at " +
                                         std::to_string(offset));
                    if (HasFatalFailure()) return;
                }
            }
        }
    }
}

// The character functions on texts whose terminator is the last readable
// byte, each result against the reference kernel's.
TEST_P(WalkKernel, CountAndPositionsMatchTheReference) {
    for_every_text([&](const std::string& bytes) {
        GuardedBuffer text = GuardedBuffer::text(bytes);
        text.make_read_only();
        const auto length = static_cast<std::int32_t>(bytes.size());

        std::vector<std::int32_t> expected;
        const auto run_all = [&](std::vector<std::int32_t>& results) {
            results.push_back(velnotra::count_characters(text.bytes()));
            for (std::int32_t position = -1; position <= length + 3; ++position)
                results.push_back(velnotra::character_position_of_byte(text.bytes(), position));
            for (std::int32_t position = -1; position <= length + 8; ++position)
                results.push_back(velnotra::byte_position_of_character(text.bytes(), position));
            results.push_back(velnotra::character_position_of_byte(text.bytes(), INT32_MAX));
            results.push_back(velnotra::byte_position_of_character(text.bytes(), INT32_MAX));
        };
        use(TextKernel::reference);
        run_all(expected);
        std::vector<std::int32_t> actual;
        use(GetParam());
        run_all(actual);
        ASSERT_EQ(actual, expected) << describe(bytes);
    });
}

TEST_P(WalkKernel, SubstringMatchesTheReference) {
    for_every_text([&](const std::string& bytes) {
        GuardedBuffer text = GuardedBuffer::text(bytes);
        text.make_read_only();
        use(TextKernel::reference);
        const std::int32_t n = velnotra::count_characters(text.bytes());
        const std::int32_t starts[] = {INT32_MIN, 1, 2, 3, n / 2, n - 1, n, n + 1};
        const std::int32_t counts[] = {-1, 1, 2, 5, 63, 64, n / 2, n, INT32_MAX};
        // Old strings fill the buffers up to their last byte, the terminator,
        // so clearing them must stop there.
        GuardedBuffer expected(bytes.size() + 1);
        GuardedBuffer actual(bytes.size() + 1);
        for (std::int32_t start : starts) {
            for (std::int32_t count : counts) {
                expected.fill('O');
                actual.fill('O');
                expected.data()[bytes.size()] = '\0';
                actual.data()[bytes.size()] = '\0';
                use(TextKernel::reference);
                velnotra::copy_characters(text.bytes(), start, count, expected.bytes());
                use(GetParam());
                velnotra::copy_characters(text.bytes(), start, count, actual.bytes());
                ASSERT_EQ(velnotra_test::hex(actual.str()), velnotra_test::hex(expected.str()))
                    << describe(bytes) << " start " << start << " count " << count;
            }
        }
    });
}

// copy_over from bytes that end at a guard page into an old string whose
// terminator is the last byte before one: the old string ends at every
// place below n, at n and past it, with zero bytes after its terminator in
// the blocks the copy overwrites, which must not count, and the bytes past
// the copy left as they were.  The bytes copied hold zero bytes as well,
// which end nothing.
TEST_P(WalkKernel, CopyOverMeasuresTheOldStringItOverwrites) {
    use(GetParam());
    const velnotra::TextScan& scan = velnotra::text_scan();
    std::mt19937 random(9);
    std::uniform_int_distribution<int> any_byte(0, 0xFF);
    for (std::size_t n : {0, 1, 15, 16, 63, 64, 65, 127, 128, 129, 200, 300}) {
        std::string bytes(n, '\0');
        for (char& byte : bytes) byte = static_cast<char>(any_byte(random));
        GuardedBuffer from = GuardedBuffer::with_bytes(bytes);
        from.make_read_only();
        for (std::size_t old_length = 0; old_length <= n + 70; ++old_length) {
            std::string old(std::max(n, old_length + 1), 'O');
            for (std::size_t i = old_length; i < old.size(); ++i)
                old[i] = static_cast<char>(i % 3 == 0 ? 0 : 'P');
            old[old_length] = '\0';
            GuardedBuffer out = GuardedBuffer::with_bytes(old);
            const std::string what =
                std::to_string(n) + " bytes, old string of " + std::to_string(old_length);
            ASSERT_EQ(scan.copy_over(out.bytes(), from.bytes(), n), old_length) << what;
            ASSERT_EQ(hex(out.str()), hex(old.replace(0, n, bytes))) << what;
        }
    }
}

// Long texts that change between well-formed stretches and malformed ones
// (of every flavour) every few blocks, so that the walk goes from blocks it
// checks to blocks it settles and back at every offset in a block, with
// characters running across the boundaries; the count, the walk stopped
// after a number of characters and positions all along the text.
TEST_P(WalkKernel, StretchesOfMalformedTextMatchTheReference) {
    use(GetParam());
    const velnotra::TextScan& scan = velnotra::text_scan();
    std::mt19937 random(15);
    for (int round = 0; round < 40; ++round) {
        std::string bytes;
        while (bytes.size() < 6000) {
            const Flavour flavour =
                kFlavours[std::uniform_int_distribution<std::size_t>(0, 4)(random)];
            const std::size_t stretch = std::uniform_int_distribution<std::size_t>(1, 400)(random);
            bytes += make_bytes(flavour, stretch, random);
        }
        GuardedBuffer buffer = GuardedBuffer::with_bytes(bytes);
        buffer.make_read_only();
        const unsigned char* text = buffer.bytes();
        for (std::size_t maximum : {SIZE_MAX, std::size_t{777}, std::size_t{2900}}) {
            for (std::size_t from : {std::size_t{0}, std::size_t{1}, std::size_t{2}}) {
                const velnotra::CharacterWalk expected =
                    velnotra::walk_characters(text, from, bytes.size(), maximum);
                const velnotra::CharacterWalk actual = scan.walk(text, from, bytes.size(), maximum);
                ASSERT_EQ(actual.index, expected.index) << "round " << round << " from " << from;
                ASSERT_EQ(actual.characters, expected.characters)
                    << "round " << round << " from " << from;
            }
        }
        GuardedBuffer terminated = GuardedBuffer::text(bytes);
        terminated.make_read_only();
        for (std::size_t limit : {SIZE_MAX, std::size_t{3001}}) {
            for (std::size_t maximum : {SIZE_MAX, std::size_t{777}, std::size_t{2900}}) {
                expect_walk_text(scan, terminated.bytes(), limit, maximum,
                                 "round " + std::to_string(round));
                if (HasFatalFailure()) return;
            }
        }
        for (std::size_t end = 64; end < bytes.size(); end += 61) {
            const velnotra::CharacterWalk expected =
                velnotra::walk_characters(text, 0, end, SIZE_MAX);
            const velnotra::CharacterWalk actual = scan.walk(text, 0, end, SIZE_MAX);
            ASSERT_EQ(actual.index, expected.index) << "round " << round << " end " << end;
            ASSERT_EQ(actual.characters, expected.characters)
                << "round " << round << " end " << end;
        }
    }
}

// A character that claims bytes of the next block, among malformed bytes
// that keep the walk settling blocks: the bytes it claims are leads that, if
// the walk stood on them, would take it past the place where the character
// really ends, so the next block cannot be taken as if nothing claimed into
// it.  Every lead length, on every place around the boundaries of the
// first blocks, and at the end of each later block, in the batches of
// blocks that the widest kernel settles side by side.
TEST_P(WalkKernel, ClaimsIntoTheNextBlockOverLeads) {
    use(GetParam());
    const velnotra::TextScan& scan = velnotra::text_scan();
    const unsigned char leads[] = {0xC3, 0xE4, 0xF0, 0xF8, 0xFC};
    const unsigned char claimed[] = {0xFC, 0xF0, 0xE4, 0xC3, 0xFD, 0x61};
    std::mt19937 random(16);
    std::string bytes = make_bytes(Flavour::dense_malformed, 1300, random);
    std::vector<std::size_t> places;
    for (std::size_t place = 50; place < 200; ++place) places.push_back(place);
    for (std::size_t boundary = 4 * 64; boundary < 1280; boundary += 64)
        for (std::size_t place = boundary - 6; place <= boundary + 1; ++place)
            places.push_back(place);
    for (const std::size_t place : places) {
        for (unsigned char lead : leads) {
            for (std::size_t rotate = 0; rotate < sizeof claimed; ++rotate) {
                std::string text = bytes;
                text[place] = static_cast<char>(lead);
                for (std::size_t k = 1; k <= 5; ++k)
                    text[place + k] = static_cast<char>(claimed[(rotate + k) % sizeof claimed]);
                GuardedBuffer buffer = GuardedBuffer::with_bytes(text);
                buffer.make_read_only();
                for (std::size_t from : {std::size_t{0}, std::size_t{1}, std::size_t{2}}) {
                    const velnotra::CharacterWalk expected =
                        velnotra::walk_characters(buffer.bytes(), from, text.size());
                    const velnotra::CharacterWalk actual =
                        scan.walk(buffer.bytes(), from, text.size(), SIZE_MAX);
                    ASSERT_EQ(actual.index, expected.index)
                        << hex(text.substr(place, 6)) << " at " << place << " from " << from;
                    ASSERT_EQ(actual.characters, expected.characters)
                        << hex(text.substr(place, 6)) << " at " << place << " from " << from;
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Kernels, WalkKernel,
                         ::testing::Values(TextKernel::sse2, TextKernel::avx2, TextKernel::avx512),
                         [](const ::testing::TestParamInfo<TextKernel>& kernel) {
                             return std::string(velnotra::text_kernel_name(kernel.param));
                         });

TEST(TextKernel, TheReferenceRunsEverywhereAndResetChoosesAgain) {
    EXPECT_TRUE(velnotra::text_kernel_available(TextKernel::reference));
    ASSERT_TRUE(velnotra::force_text_kernel(TextKernel::reference));
    EXPECT_EQ(velnotra::text_kernel_in_use(), TextKernel::reference);
    velnotra::reset_text_kernel();
    EXPECT_EQ(velnotra::text_kernel_in_use(),
              velnotra::choose_text_kernel(velnotra::cpu_features()));
}

}  // namespace
