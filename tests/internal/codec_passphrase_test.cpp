// Profile 0: keys from a passphrase, unscrambled in place through scratch
// memory of the library's own.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "base/cpu_features.h"
#include "check/crc.h"
#include "codec/length_header.h"
#include "codec_test_util.h"
#include "guarded_buffer.h"

namespace {

using codec_test::u8;
using velnotra_test::GuardedBuffer;

std::string scramble_under(const char* passphrase, const std::string& text) {
    std::string out(text.size() + 4, '\0');
    EXPECT_EQ(velnotra::scramble_with_passphrase(u8(passphrase), u8(text.c_str()), u8(&out[0])), 0);
    return out;
}

std::string with_count(std::string scrambled, std::int32_t count) {
    velnotra::write_length_header(count, 37, u8(&scrambled[0]));
    return scrambled;
}

// Counts up to this one take their scratch area on the stack, above it from
// the scratch source.
constexpr std::size_t kStackLimit = velnotra::kLargestStackScratchCount;

// Scratch memory that ends at a no-access page, so a write past the scratch
// area faults, and whose release checks that it was wiped first.
class GuardedScratch {
  public:
    GuardedScratch() : previous_(velnotra::replace_scratch_memory({allocate, release})) {
        state() = State{};
    }
    ~GuardedScratch() { velnotra::replace_scratch_memory(previous_); }
    GuardedScratch(const GuardedScratch&) = delete;
    GuardedScratch& operator=(const GuardedScratch&) = delete;

    static void fail_allocations() { state().fail = true; }
    int allocations() const { return state().allocations; }
    int releases() const { return state().releases; }
    std::size_t last_size() const { return state().last_size; }
    bool released_wiped() const { return state().released_wiped; }

  private:
    struct State {
        bool fail = false;
        int allocations = 0;
        int releases = 0;
        std::size_t last_size = 0;
        bool released_wiped = false;
        std::unique_ptr<GuardedBuffer> buffer;
    };
    static State& state() {
        static State s;
        return s;
    }
    static void* allocate(std::size_t size) noexcept {
        State& s = state();
        ++s.allocations;
        s.last_size = size;
        if (s.fail) return nullptr;
        s.buffer = std::make_unique<GuardedBuffer>(size);  // fresh pages: zero-filled
        return s.buffer->data();
    }
    static void release(void* memory) noexcept {
        State& s = state();
        ++s.releases;
        EXPECT_EQ(memory, s.buffer->data());
        const std::string bytes = s.buffer->str();
        s.released_wiped = bytes.find_first_not_of('\0') == std::string::npos;
        s.buffer.reset();
    }

    velnotra::ScratchMemory previous_;
};

struct InPlace {
    std::int32_t result;
    std::string text;  // the whole buffer afterwards, terminator excluded
};

InPlace unscramble_in_place(const char* passphrase, const std::string& scrambled) {
    GuardedBuffer text = GuardedBuffer::text(scrambled);
    const std::int32_t result = w0819378(passphrase, text.data());
    return {result, text.str().substr(0, scrambled.size())};
}

// The same through the internal interface, the one whose scratch memory the
// tests can replace (the shared library has a scratch source of its own).
InPlace unscramble_in_place_internal(const char* passphrase, const std::string& scrambled) {
    GuardedBuffer text = GuardedBuffer::text(scrambled);
    const std::int32_t result =
        velnotra::unscramble_in_place_with_passphrase(u8(passphrase), text.bytes());
    return {result, text.str().substr(0, scrambled.size())};
}

// A refused text: -1 through the export and the internal interface, the
// text untouched, and no scratch memory taken.
void expect_refused(const std::string& text) {
    const InPlace done = unscramble_in_place(codec_test::kPassphrase, text);
    EXPECT_EQ(done.result, -1);
    EXPECT_EQ(done.text, text);
    GuardedScratch scratch;
    EXPECT_EQ(unscramble_in_place_internal(codec_test::kPassphrase, text).result, -1);
    EXPECT_EQ(scratch.allocations(), 0);
}

// The plain text in bytes 0 to n - 1, a zero byte at n, and the last three
// scrambled bytes untouched.
std::string expected_in_place(const std::string& plain, const std::string& scrambled) {
    return plain + '\0' + scrambled.substr(plain.size() + 1);
}

TEST(PassphraseProfile, RoundTripsInPlace) {
    std::mt19937 rng(5);
    const std::string cases[] = {
        "x",
        "\xC3\xA9",
        "\x01\x02\x03\x04\x05\x06\x07",
        "\xFE\x80\x81\x82\x83\x84",
        codec_test::random_utf8(rng, 127),
        codec_test::random_utf8(rng, 128),
        codec_test::random_utf8(rng, 300),
        codec_test::random_utf8(rng, kStackLimit),
        codec_test::random_utf8(rng, kStackLimit + 1),
        codec_test::random_utf8(rng, 0x3FFFF),
    };
    for (const std::string& plain : cases) {
        SCOPED_TRACE(plain.size());
        const std::string scrambled = scramble_under(codec_test::kPassphrase, plain);
        EXPECT_EQ(f0252503(scrambled.data()), static_cast<std::int32_t>(plain.size()));
        const InPlace done = unscramble_in_place(codec_test::kPassphrase, scrambled);
        EXPECT_EQ(done.result, 0);
        EXPECT_TRUE(done.text == expected_in_place(plain, scrambled));

        GuardedScratch scratch;
        const InPlace internal = unscramble_in_place_internal(codec_test::kPassphrase, scrambled);
        EXPECT_EQ(internal.result, 0);
        EXPECT_TRUE(internal.text == done.text);
        const int from_source = plain.size() > kStackLimit ? 1 : 0;
        EXPECT_EQ(scratch.allocations(), from_source);
        EXPECT_EQ(scratch.releases(), from_source);
        if (from_source == 0) continue;
        EXPECT_EQ(scratch.last_size(), plain.size() + 5);
        EXPECT_TRUE(scratch.released_wiped());
    }
}

TEST(PassphraseProfile, FailuresLeaveTheTextUntouched) {
    const std::string plain = "untouched \xE2\x82\xAC";
    const std::string scrambled = scramble_under(codec_test::kPassphrase, plain);
    const std::string payload = scrambled.substr(4);
    const std::string cases[] = {
        with_count(scrambled, 0),
        with_count(scrambled, 0x40000),  // carries 0
        // More than 0x3FFFF: only an ill-formed header can say so.
        "\xFF\xFF\xFF\x83" + payload,
        // The header announces more bytes than the text holds.
        with_count(scrambled, static_cast<std::int32_t>(plain.size() + 1)),
        with_count(scrambled, 0x3FFFF),
        // The text ends inside its header.
        "",
        "\x85",
        "\x85\x80\x80",
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(testing::PrintToString(text));
        expect_refused(text);
    }
}

TEST(PassphraseProfile, LackingScratchMemoryFailsWithTheTextUntouched) {
    const std::string plain = std::string(kStackLimit, 'm') + "no memory";
    const std::string scrambled = scramble_under(codec_test::kPassphrase, plain);
    GuardedScratch scratch;
    GuardedScratch::fail_allocations();
    const InPlace done = unscramble_in_place_internal(codec_test::kPassphrase, scrambled);
    EXPECT_EQ(done.result, -1);
    EXPECT_EQ(done.text, scrambled);
    EXPECT_EQ(scratch.allocations(), 1);
    EXPECT_EQ(scratch.releases(), 0);
}

// Counts around the largest one on the stack: the stack and the scratch
// source give the same bytes, also when the count ends inside a sequence
// (the sequence is read whole into either area), and refuse a text shorter
// than its count alike, untouched.
TEST(PassphraseProfile, StackAndSourceScratchAgreeAroundTheLimit) {
    const std::string tails[] = {"", "\xE2\x82\xAC", "\xFC\x80\x81\x82\x83\x84"};
    for (std::size_t n = kStackLimit - 1; n <= kStackLimit + 2; ++n) {
        for (const std::string& tail : tails) {
            // The count ends on the last byte of the filler, or on the lead
            // byte of the tail's sequence.
            const std::size_t filler = tail.empty() ? n : n - 1;
            const std::string plain = std::string(filler, 'q') + tail;
            SCOPED_TRACE(testing::Message() << n << " bytes, tail " << tail.size());
            const std::string scrambled = with_count(scramble_under(codec_test::kPassphrase, plain),
                                                     static_cast<std::int32_t>(n));
            const std::string expected = plain.substr(0, n) + '\0' + scrambled.substr(n + 1);
            EXPECT_EQ(unscramble_in_place(codec_test::kPassphrase, scrambled).text, expected);

            GuardedScratch scratch;
            const InPlace internal =
                unscramble_in_place_internal(codec_test::kPassphrase, scrambled);
            EXPECT_EQ(internal.result, 0);
            EXPECT_EQ(internal.text, expected);
            EXPECT_EQ(scratch.allocations(), n > kStackLimit ? 1 : 0);
            if (n > kStackLimit) {
                EXPECT_TRUE(scratch.released_wiped());
            }
        }
        // One payload byte short of the count, or a zero byte at its last
        // counted byte.
        const std::string full =
            with_count(scramble_under(codec_test::kPassphrase, std::string(n, 'r')),
                       static_cast<std::int32_t>(n));
        std::string zero_inside = full;
        zero_inside[velnotra::kLengthHeaderSize + n - 1] = '\0';
        expect_refused(full.substr(0, full.size() - 1));
        expect_refused(zero_inside);
    }
}

// The count may end inside a sequence: the sequence is read whole (never past
// the terminator) into the scratch area, and only the counted bytes reach the
// text.
TEST(PassphraseProfile, CountEndingInsideASequence) {
    struct Case {
        std::string plain;
        std::int32_t count;
    };
    const Case cases[] = {
        {"a\xE2\x82\xAC"
         "b",
         2},
        {"a\xE2\x82\xAC", 3},
        // The longest sequence from the last counted byte: n + 5 plain bytes,
        // the whole scratch area.
        {"a\xFC\x80\x80\x80\x80\x80", 2},
        // The terminator cuts the sequence the count reaches into.
        {"ab\xFC\x80\x80", 3},
    };
    // As they are, on the stack, and behind a prefix that takes them to
    // the scratch source, whose area ends at a guard page.
    for (const std::size_t prefix : {std::size_t{0}, kStackLimit}) {
        for (const Case& c : cases) {
            const std::string plain = std::string(prefix, 'p') + c.plain;
            const auto n = prefix + static_cast<std::size_t>(c.count);
            SCOPED_TRACE(testing::PrintToString(c.plain) + " after " + std::to_string(prefix));
            const std::string scrambled = with_count(scramble_under(codec_test::kPassphrase, plain),
                                                     static_cast<std::int32_t>(n));
            const std::string expected = plain.substr(0, n) + '\0' + scrambled.substr(n + 1);
            const InPlace done = unscramble_in_place(codec_test::kPassphrase, scrambled);
            EXPECT_EQ(done.result, 0);
            EXPECT_EQ(done.text, expected);

            GuardedScratch scratch;
            const InPlace internal =
                unscramble_in_place_internal(codec_test::kPassphrase, scrambled);
            EXPECT_EQ(internal.result, 0);
            EXPECT_EQ(internal.text, expected);
            EXPECT_EQ(scratch.allocations(), prefix == 0 ? 0 : 1);
            if (prefix != 0) {
                EXPECT_TRUE(scratch.released_wiped());
            }
        }
    }
}

TEST(PassphraseProfile, ScramblingAnEmptyTextFailsAndWritesNothing) {
    GuardedBuffer text = GuardedBuffer::text("");
    text.make_read_only();
    GuardedBuffer out(0);
    EXPECT_EQ(
        velnotra::scramble_with_passphrase(u8(codec_test::kPassphrase), text.bytes(), out.bytes()),
        -1);
}

TEST(PassphraseProfile, EmptyPassphraseUsesTheCrcInitialValue) {
    // CRC-16 0xFFFF: s = 0xFF - 3 = 0xFC, K[j] = (0xFC rotated left by j) & 0x3F.
    const velnotra::KeySet expected = {0x00, 0x39, 0x33, 0x27, 0x0F, 0x1F, 0x3F, 0x3E};
    EXPECT_EQ(velnotra::key_set_for_passphrase(u8("")), expected);
    const std::string plain = "empty passphrase \xC3\xBC";
    const std::string scrambled = scramble_under("", plain);
    const InPlace done = unscramble_in_place("", scrambled);
    EXPECT_EQ(done.result, 0);
    EXPECT_EQ(done.text, expected_in_place(plain, scrambled));
}

TEST(PassphraseProfile, PassphrasesWithTheSameCrcLowByteAreInterchangeable) {
    const char* first = "open sesame";      // CRC-16 0x19D4
    const char* second = "passphrase 163";  // CRC-16 0x4ED4
    const auto crc = [](const char* p) {
        return velnotra::crc16_ccitt_false(u8(p), std::strlen(p));
    };
    ASSERT_NE(crc(first), crc(second));
    ASSERT_EQ(crc(first) & 0xFF, crc(second) & 0xFF);
    const std::string plain = "shared \xE4\xB8\x96 keys";
    const std::string scrambled = scramble_under(first, plain);
    const InPlace done = unscramble_in_place(second, scrambled);
    EXPECT_EQ(done.result, 0);
    EXPECT_EQ(done.text, expected_in_place(plain, scrambled));
}

TEST(PassphraseProfile, WrongPassphraseYieldsOtherBytesOfTheSameShape) {
    const std::string plain =
        "Gr\xC3\xBC\xC3\x9F"
        "e \xF0\x9F\x99\x82 \xE2\x82\xAC 42";
    const std::string scrambled = scramble_under(codec_test::kPassphrase, plain);
    for (const char* wrong : {"swordfish", "", "correct horse "}) {
        SCOPED_TRACE(wrong);
        const InPlace done = unscramble_in_place(wrong, scrambled);
        EXPECT_EQ(done.result, 0);
        const std::string other = done.text.substr(0, plain.size());
        EXPECT_NE(other, plain);
        EXPECT_EQ(done.text[plain.size()], '\0');
        EXPECT_EQ(other.find('\0'), std::string::npos);
        EXPECT_TRUE(codec_test::lead_bytes_keep_their_class(plain, other));
    }
}

// The feature levels of the table copies: none, SSE2, AVX2 and AVX-512,
// those of this processor.
std::vector<unsigned> table_copy_levels() {
    std::vector<unsigned> levels;
    for (const unsigned level :
         {0u, unsigned{velnotra::kCpuSse2}, unsigned{velnotra::kCpuSse2 | velnotra::kCpuAvx2},
          unsigned{velnotra::kCpuSse2 | velnotra::kCpuAvx2 | velnotra::kCpuAvx512 |
                   velnotra::kCpuVbmi}}) {
        if (velnotra::has_cpu_features(velnotra::cpu_features(), level)) levels.push_back(level);
    }
    return levels;
}

// The tables built per call give exactly the tables of the definition, for
// every one of the 256 passphrase KeySets and both directions, and for keys
// no passphrase yields (K[7] with its top bits, K[1] to K[6] as the constant
// profiles have them), at every feature level, and stop at their end.
void expect_built_tables_are_whole(const velnotra::CodecProfile& profile, unsigned label) {
    struct Guarded {
        velnotra::CodecTables tables;
        unsigned char after[64];
    };
    for (const unsigned level : table_copy_levels()) {
        for (const velnotra::CodecDirection direction :
             {velnotra::CodecDirection::kScramble, velnotra::CodecDirection::kUnscramble}) {
            const velnotra::CodecTables expected = velnotra::make_codec_tables(profile, direction);
            Guarded guarded;
            std::memset(&guarded, 0x5A, sizeof guarded);
            const velnotra::CodecTables& built = guarded.tables;
            velnotra::build_passphrase_tables_at_run_time(profile, direction, guarded.tables,
                                                          level);
            const std::string where = std::to_string(label) + " at level " + std::to_string(level);
            ASSERT_EQ(std::memcmp(built.byte_map, expected.byte_map, 256), 0) << where;
            ASSERT_EQ(std::memcmp(built.rotate_map, expected.rotate_map, 256), 0) << where;
            ASSERT_EQ(std::memcmp(built.position_xor, expected.position_xor, 8), 0) << where;
            ASSERT_EQ(std::memcmp(built.rotate_low, expected.rotate_low, 16), 0) << where;
            ASSERT_EQ(std::memcmp(built.rotate_high, expected.rotate_high, 16), 0) << where;
            ASSERT_EQ(std::memcmp(built.lead_xor_high, expected.lead_xor_high, 16), 0) << where;
            ASSERT_EQ(std::memcmp(built.lead_xor_f, expected.lead_xor_f, 16), 0) << where;
            ASSERT_EQ(built.rotate_left, expected.rotate_left) << where;
            for (const unsigned char byte : guarded.after) ASSERT_EQ(byte, 0x5A) << where;
        }
    }
}

TEST(Passphrase, TablesBuiltAtRunTimeAreTheWholeTables) {
    for (unsigned crc = 0; crc < 256; ++crc) {
        expect_built_tables_are_whole(velnotra::passphrase_profile(velnotra::passphrase_key_set(
                                          static_cast<std::uint16_t>(crc))),
                                      crc);
        // Only the CRC's low byte picks the compiled KeySet.
        for (const unsigned high : {0x00u, 0x5Au, 0xFFu}) {
            const auto full = static_cast<std::uint16_t>(high << 8 | crc);
            ASSERT_EQ(velnotra::compiled_passphrase_key_set(full),
                      velnotra::passphrase_key_set(full))
                << full;
        }
    }
    const velnotra::KeySet others[] = {velnotra::kProfile1Keys,
                                       velnotra::kProfile2Keys,
                                       velnotra::kProfile3Keys,
                                       velnotra::kProfile4Keys,
                                       {0x00, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0xFF},
                                       {0x00, 0x01, 0x20, 0x02, 0x10, 0x04, 0x08, 0x80}};
    unsigned label = 0x100;
    for (const velnotra::KeySet& keys : others)
        expect_built_tables_are_whole(velnotra::passphrase_profile(keys), label++);
}

// The table copy gives the whole tables and stops at their end, at every
// feature level this processor has.
TEST(Passphrase, TableCopyIsExactAtEveryFeatureLevel) {
    struct Guarded {
        velnotra::CodecTables tables;
        unsigned char after[32];
    };
    const velnotra::CodecTables from = velnotra::make_codec_tables(
        velnotra::kProfile3Parameters, velnotra::CodecDirection::kUnscramble);
    for (const unsigned level : table_copy_levels()) {
        Guarded to;
        std::memset(&to, 0x5A, sizeof to);
        velnotra::copy_codec_tables(from, to.tables, level);
        EXPECT_EQ(std::memcmp(&to.tables, &from, sizeof from), 0) << level;
        for (const unsigned char byte : to.after) ASSERT_EQ(byte, 0x5A) << level;
    }
}

}  // namespace
