// The constant profiles' byte tables and profile 0's table templates, built
// at compile time, and the compile-time checks of all of them: one
// translation unit does this work instead of every file that includes
// codec/profiles.h.
#include "codec/profiles.h"

#include "base/cpu_features.h"
#include "base/platform.h"

#if VELNOTRA_X86
#include <immintrin.h>
#endif

#include <cstddef>
#include <cstring>

namespace velnotra {

namespace {

constexpr ProfileTables kProfile1TablesValue = make_profile_tables(kProfile1Parameters);
constexpr ProfileTables kProfile2TablesValue = make_profile_tables(kProfile2Parameters);
constexpr ProfileTables kProfile3TablesValue = make_profile_tables(kProfile3Parameters);
constexpr ProfileTables kProfile4TablesValue = make_profile_tables(kProfile4Parameters);

// Profile 0's templates: per call only the keyed parts are filled in
// (fill_keyed_parts), not the whole tables.

constexpr KeySet template_keys(unsigned low_k3) noexcept {
    KeySet keys{};
    keys[3] = static_cast<std::uint8_t>(low_k3);
    return keys;
}

constexpr PassphraseTableTemplates make_passphrase_table_templates() noexcept {
    PassphraseTableTemplates templates{};
    for (unsigned low = 0; low < 8; ++low)
        templates.by_low_k3[low] = make_profile_tables(passphrase_profile(template_keys(low)));
    return templates;
}

constexpr PassphraseTableTemplates kPassphraseTableTemplatesValue =
    make_passphrase_table_templates();

constexpr const CodecTables& template_for(const PassphraseTableTemplates& templates,
                                          const CodecProfile& profile,
                                          CodecDirection direction) noexcept {
    const ProfileTables& both = templates.by_low_k3[profile.keys[3] & 7u];
    return direction == CodecDirection::kScramble ? both.scramble : both.unscramble;
}

constexpr void build_templated_tables(const CodecProfile& profile, CodecDirection direction,
                                      CodecTables& tables) noexcept {
    tables = template_for(kPassphraseTableTemplatesValue, profile, direction);
    fill_keyed_parts(tables, profile, direction);
}

// The 256 passphrase KeySets, indexed by the low byte of the passphrase's
// CRC-16: one load per call instead of seven rotations.
struct CompiledPassphraseKeySets {
    KeySet by_crc[256];
};

constexpr CompiledPassphraseKeySets make_compiled_passphrase_key_sets() noexcept {
    CompiledPassphraseKeySets all{};
    for (unsigned crc = 0; crc < 256; ++crc)
        all.by_crc[crc] = passphrase_key_set(static_cast<std::uint16_t>(crc));
    return all;
}

constexpr CompiledPassphraseKeySets kCompiledPassphraseKeySets =
    make_compiled_passphrase_key_sets();

// --- the keyed parts a word at a time, for the tables built per call

constexpr std::uint64_t kEveryByte = 0x0101010101010101u;

constexpr bool kLittleEndian = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__;

// Byte j of the word is K[j].
std::uint64_t key_word(const KeySet& keys) noexcept {
    std::uint64_t word = 0;
    if constexpr (kLittleEndian) {
        std::memcpy(&word, keys.data(), sizeof word);
    } else {
        for (unsigned j = 0; j < 8; ++j) word |= std::uint64_t{keys[j]} << (8 * j);
    }
    return word;
}

// Eight bytes stored from a word, byte 0 first.
void store_word(std::uint8_t* bytes, std::uint64_t word) noexcept {
    if constexpr (kLittleEndian) {
        std::memcpy(bytes, &word, sizeof word);
    } else {
        for (unsigned j = 0; j < 8; ++j) bytes[j] = static_cast<std::uint8_t>(word >> (8 * j));
    }
}

// R on every byte of a word: the top two bits kept, the low six rotated left
// by `left` (0..5), no bit crossing into a neighbouring byte.
constexpr std::uint64_t rotate_every_byte(std::uint64_t word, unsigned left) noexcept {
    const std::uint64_t top = word & (0xC0u * kEveryByte);
    const std::uint64_t up = (word & ((0x3Fu >> left) * kEveryByte)) << left;
    const std::uint64_t down = (word >> (6 - left)) & ((0x3Fu >> (6 - left)) * kEveryByte);
    return top | up | down;
}

// position_xor as one word: byte k is the continuation operation at
// position k applied to the byte 0, with K[k] in byte k of the key word and
// K[k + 1] in byte k of the word moved down by one byte.
constexpr std::uint64_t position_xor_word(std::uint64_t keys, unsigned rotate_left,
                                          CodecDirection direction) noexcept {
    constexpr std::uint64_t kPositions1To5 = 0x0000FFFFFFFFFF00u;
    const std::uint64_t next = keys >> 8;
    const std::uint64_t bytes = direction == CodecDirection::kScramble
                                    ? rotate_every_byte(~next, rotate_left % 6) ^ keys
                                    : ~(rotate_every_byte(keys, (6 - rotate_left % 6) % 6) ^ next);
    return bytes & kPositions1To5;
}

// The payload bits of byte_map's lead bytes from 0xC0 on, eight bytes a
// word: C0..DF have length 2, E0..EF 3, F0..F7 4, F8..FB 5 and FC..FF 6.
constexpr std::uint64_t kPayloadBits[8] = {
    0x1Fu * kEveryByte, 0x1Fu * kEveryByte, 0x1Fu * kEveryByte, 0x1Fu * kEveryByte,
    0x0Fu * kEveryByte, 0x0Fu * kEveryByte, 0x07u * kEveryByte, 0x0101010103030303u};

// The keyed parts past byte_map: the lead XORs by nibbles and position_xor.
void fill_keyed_xors_by_words(CodecTables& tables, const CodecProfile& profile,
                              CodecDirection direction) noexcept {
    const std::uint64_t not_k7 = (~unsigned{profile.keys[7]} & 0xFFu) * kEveryByte;
    // By high nibble: C and D length 2, E length 3; by the low nibble of
    // 0xF0..0xFF: 0..7 length 4, 8..B length 5, C..F length 6.
    store_word(tables.lead_xor_high, 0);
    store_word(tables.lead_xor_high + 8, not_k7 & 0x000F1F1F00000000u);
    store_word(tables.lead_xor_f, not_k7 & kPayloadBits[6]);
    store_word(tables.lead_xor_f + 8, not_k7 & kPayloadBits[7]);
    // Profile 0's rotation, which the templates have too: every shift a
    // constant.
    store_word(tables.position_xor,
               position_xor_word(key_word(profile.keys), kRotateLeftBy2, direction));
}

// What fill_keyed_parts computes, in eleven word stores.  A lead byte of
// length L starts with its length bits alone set, so byte_map XORs it with
// ~K[7] cut to its payload bits: 0x1F, 0x0F, 0x07, 0x03 or 0x01.
void fill_keyed_parts_by_words(CodecTables& tables, const CodecProfile& profile,
                               CodecDirection direction) noexcept {
    const std::uint64_t not_k7 = (~unsigned{profile.keys[7]} & 0xFFu) * kEveryByte;
    for (unsigned word = 0; word < 8; ++word) {
        const unsigned first = 0xC0 + 8 * word;
        const std::uint64_t bytes = first * kEveryByte + 0x0706050403020100u;
        store_word(tables.byte_map + first, bytes ^ (not_k7 & kPayloadBits[word]));
    }
    fill_keyed_xors_by_words(tables, profile, direction);
}

// Copies of whole tables in vector moves, unrolled, the last one
// overlapping the one before it.  The compiler turns a plain assignment of
// the structure into a string move or a library call, whose start-up costs
// as much as the moves, and the 32-bit build has no vector registers
// outside functions that ask for them.
#if VELNOTRA_X86
constexpr std::size_t kTablesSize = sizeof(CodecTables);

VELNOTRA_TARGET_SSE2 VELNOTRA_REALIGN_STACK void copy_tables_sse2(const CodecTables& from,
                                                                  CodecTables& to) noexcept {
    const auto* source = reinterpret_cast<const unsigned char*>(&from);
    auto* target = reinterpret_cast<unsigned char*>(&to);
    constexpr std::size_t kLast = kTablesSize - 16;
#pragma GCC unroll 64
    for (std::size_t at = 0; at < kLast; at += 16)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(target + at),
                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + at)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(target + kLast),
                     _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + kLast)));
}

// The lead bytes 0xC0 to 0xFF, and the payload bits of each.
struct LeadQuarter {
    alignas(64) std::uint8_t bytes[64];
    alignas(64) std::uint8_t payload_bits[64];
};

constexpr LeadQuarter make_lead_quarter() noexcept {
    LeadQuarter quarter{};
    for (unsigned i = 0; i < 64; ++i) {
        quarter.bytes[i] = static_cast<std::uint8_t>(0xC0 + i);
        quarter.payload_bits[i] = static_cast<std::uint8_t>(kPayloadBits[i / 8] >> (8 * (i % 8)));
    }
    return quarter;
}

constexpr LeadQuarter kLeadQuarter = make_lead_quarter();

// The tables copied in 64-byte moves, with byte_map's lead bytes, the last
// quarter of the map, made for the keys in a register and stored whole: the
// AVX-512 kernels load the map and the rotation by quarters, and a load
// that meets narrower stores waits for them to be written.
VELNOTRA_TARGET_AVX512_VBMI VELNOTRA_REALIGN_STACK void copy_tables_avx512(
    const CodecTables& from, unsigned not_k7, CodecTables& to) noexcept {
    const auto* source = reinterpret_cast<const unsigned char*>(&from);
    auto* target = reinterpret_cast<unsigned char*>(&to);
    constexpr std::size_t kLast = kTablesSize - 64;
    constexpr std::size_t kLeads = offsetof(CodecTables, byte_map) + 0xC0;
#pragma GCC unroll 16
    for (std::size_t at = 0; at < kLast; at += 64) {
        if (at == kLeads) continue;
        _mm512_storeu_si512(target + at, _mm512_loadu_si512(source + at));
    }
    _mm512_storeu_si512(target + kLast, _mm512_loadu_si512(source + kLast));
    const __m512i leads =
        _mm512_xor_si512(_mm512_load_si512(kLeadQuarter.bytes),
                         _mm512_and_si512(_mm512_set1_epi8(static_cast<char>(not_k7)),
                                          _mm512_load_si512(kLeadQuarter.payload_bits)));
    _mm512_storeu_si512(target + kLeads, leads);
}

VELNOTRA_TARGET_AVX2 VELNOTRA_REALIGN_STACK void copy_tables_avx2(const CodecTables& from,
                                                                  CodecTables& to) noexcept {
    const auto* source = reinterpret_cast<const unsigned char*>(&from);
    auto* target = reinterpret_cast<unsigned char*>(&to);
    constexpr std::size_t kLast = kTablesSize - 32;
#pragma GCC unroll 32
    for (std::size_t at = 0; at < kLast; at += 32)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(target + at),
                            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source + at)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(target + kLast),
                        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source + kLast)));
}
#endif

constexpr CodecTables passphrase_tables(const CodecProfile& profile,
                                        CodecDirection direction) noexcept {
    CodecTables tables{};
    build_templated_tables(profile, direction, tables);
    return tables;
}

}  // namespace

// Constant-initialised from the values above: nothing runs at load time.
extern const ProfileTables kProfile1Tables = kProfile1TablesValue;
extern const ProfileTables kProfile2Tables = kProfile2TablesValue;
extern const ProfileTables kProfile3Tables = kProfile3TablesValue;
extern const ProfileTables kProfile4Tables = kProfile4TablesValue;

extern const PassphraseTableTemplates kPassphraseTableTemplates = kPassphraseTableTemplatesValue;

void set_passphrase_profile(CodecProfile& profile, std::uint16_t crc,
                            bool single_byte_tables) noexcept {
    profile.substitution = &kSubstitutionTable0;
    profile.keys = compiled_passphrase_key_set(crc);
    profile.rotate_left = kRotateLeftBy2;
    profile.header = HeaderKind::kLength;
    profile.tables =
        single_byte_tables ? &kPassphraseTableTemplates.by_low_k3[profile.keys[3] & 7u] : nullptr;
}

void build_passphrase_tables_at_run_time(const CodecProfile& profile, CodecDirection direction,
                                         CodecTables& tables, unsigned features) noexcept {
    const CodecTables& from = template_for(kPassphraseTableTemplates, profile, direction);
#if VELNOTRA_X86
    if (has_cpu_features(features, kCpuAvx512 | kCpuVbmi)) {
        copy_tables_avx512(from, ~unsigned{profile.keys[7]} & 0xFFu, tables);
        fill_keyed_xors_by_words(tables, profile, direction);
        return;
    }
#endif
    copy_codec_tables(from, tables, features);
    fill_keyed_parts_by_words(tables, profile, direction);
}

void copy_codec_tables(const CodecTables& from, CodecTables& to, unsigned features) noexcept {
#if VELNOTRA_X86
    if (has_cpu_features(features, kCpuAvx2)) return copy_tables_avx2(from, to);
    if (has_cpu_features(features, kCpuSse2)) return copy_tables_sse2(from, to);
#else
    (void)features;
#endif
    to = from;
}

KeySet compiled_passphrase_key_set(std::uint16_t crc) noexcept {
    return kCompiledPassphraseKeySets.by_crc[crc & 0xFFu];
}

namespace profile_detail {

constexpr bool follows_key_rules(const KeySet& keys) noexcept {
    if (keys[0] != 0) return false;
    for (std::size_t j = 1; j <= 6; ++j) {
        if (keys[j] >= 0x40) return false;
    }
    return true;
}

constexpr bool same_keys(const KeySet& a, const KeySet& b) noexcept {
    for (std::size_t j = 0; j < a.size(); ++j) {
        if (a[j] != b[j]) return false;
    }
    return true;
}

constexpr bool all_passphrase_key_sets_follow_rules() noexcept {
    for (unsigned crc = 0; crc < 256; ++crc) {
        const KeySet keys = passphrase_key_set(static_cast<std::uint16_t>(crc));
        if (!follows_key_rules(keys) || keys[7] >= 0x40) return false;
    }
    return true;
}

// Unscrambling a continuation byte undoes scrambling it for every byte,
// position and rotation of every profile.
constexpr bool continuation_mixing_inverts(const CodecProfile& profile) noexcept {
    for (std::size_t position = 1; position < kLongestSequence; ++position) {
        for (unsigned byte = 0; byte < 256; ++byte) {
            const unsigned scrambled =
                scramble_continuation_byte(byte, position, profile.keys, profile.rotate_left);
            if (unscramble_continuation_byte(scrambled, position, profile.keys,
                                             profile.rotate_left) != byte)
                return false;
        }
    }
    return true;
}

}  // namespace profile_detail

static_assert(profile_detail::follows_key_rules(kProfile1Keys) &&
                  profile_detail::follows_key_rules(kProfile2Keys) &&
                  profile_detail::follows_key_rules(kProfile3Keys) &&
                  profile_detail::follows_key_rules(kProfile4Keys),
              "K[0] is 0 and K[1] to K[6] are below 0x40");
static_assert(!profile_detail::same_keys(kProfile1Keys, kProfile2Keys) &&
                  !profile_detail::same_keys(kProfile1Keys, kProfile3Keys) &&
                  !profile_detail::same_keys(kProfile1Keys, kProfile4Keys) &&
                  !profile_detail::same_keys(kProfile2Keys, kProfile3Keys) &&
                  !profile_detail::same_keys(kProfile2Keys, kProfile4Keys) &&
                  !profile_detail::same_keys(kProfile3Keys, kProfile4Keys),
              "every profile has a KeySet of its own");
static_assert(profile_detail::all_passphrase_key_sets_follow_rules(),
              "a passphrase KeySet has six-bit keys only");
static_assert(passphrase_key_set(0xFFFF)[6] == (0xFCu >> 2) &&
                  passphrase_key_set(0xFFFF)[7] == ((0xFCu >> 1) & 0x3Fu),
              "K[6] = s >> 2 and K[7] = (s >> 1) & 0x3F");
static_assert(
    profile_detail::continuation_mixing_inverts(kProfile1) &&
        profile_detail::continuation_mixing_inverts(kProfile2) &&
        profile_detail::continuation_mixing_inverts(kProfile3) &&
        profile_detail::continuation_mixing_inverts(kProfile4) &&
        profile_detail::continuation_mixing_inverts(passphrase_profile(passphrase_key_set(0x1234))),
    "the unscrambler's rotation undoes the scrambler's");

static_assert(profile_tables_follow_scheme(kProfile1TablesValue, kProfile1) &&
                  profile_tables_follow_scheme(kProfile2TablesValue, kProfile2) &&
                  profile_tables_follow_scheme(kProfile3TablesValue, kProfile3) &&
                  profile_tables_follow_scheme(kProfile4TablesValue, kProfile4),
              "the byte tables give exactly the per-byte operations of their profile");
static_assert(profile_tables_follow_scheme(
                  make_profile_tables(passphrase_profile(passphrase_key_set(0x0000))),
                  passphrase_profile(passphrase_key_set(0x0000))) &&
                  profile_tables_follow_scheme(
                      make_profile_tables(passphrase_profile(passphrase_key_set(0x1D0F))),
                      passphrase_profile(passphrase_key_set(0x1D0F))) &&
                  profile_tables_follow_scheme(
                      make_profile_tables(passphrase_profile(passphrase_key_set(0xFF02))),
                      passphrase_profile(passphrase_key_set(0xFF02))),
              "tables built for passphrase keys follow the scheme too");

namespace profile_detail {

constexpr bool same_tables(const CodecTables& a, const CodecTables& b) noexcept {
    return table_detail::same_bytes(a.byte_map, b.byte_map, 256) &&
           table_detail::same_bytes(a.rotate_map, b.rotate_map, 256) &&
           table_detail::same_bytes(a.position_xor, b.position_xor, 8) &&
           table_detail::same_bytes(a.rotate_low, b.rotate_low, 16) &&
           table_detail::same_bytes(a.rotate_high, b.rotate_high, 16) &&
           table_detail::same_bytes(a.lead_xor_high, b.lead_xor_high, 16) &&
           table_detail::same_bytes(a.lead_xor_f, b.lead_xor_f, 16) &&
           a.rotate_left == b.rotate_left;
}

constexpr bool templates_give_whole_tables(std::uint16_t crc) noexcept {
    const CodecProfile profile = passphrase_profile(passphrase_key_set(crc));
    return same_tables(passphrase_tables(profile, CodecDirection::kScramble),
                       make_codec_tables(profile, CodecDirection::kScramble)) &&
           same_tables(passphrase_tables(profile, CodecDirection::kUnscramble),
                       make_codec_tables(profile, CodecDirection::kUnscramble));
}

// A template alone gives the whole tables' results for every byte below
// 0xC0 (the bytes outside any sequence), for every KeySet with its K[3].
constexpr bool templates_map_single_bytes(std::uint16_t crc) noexcept {
    const CodecProfile profile = passphrase_profile(passphrase_key_set(crc));
    const CodecProfile single =
        with_tables(profile, &kPassphraseTableTemplatesValue.by_low_k3[profile.keys[3] & 7u]);
    const ProfileTables whole = make_profile_tables(profile);
    return table_detail::same_bytes(single.tables->scramble.byte_map, whole.scramble.byte_map,
                                    0xC0) &&
           table_detail::same_bytes(single.tables->unscramble.byte_map, whole.unscramble.byte_map,
                                    0xC0);
}

constexpr bool every_template_maps_single_bytes() noexcept {
    // s = crc - 3 has K[3]'s low three bits in its top three.
    for (unsigned low = 0; low < 8; ++low) {
        if (!templates_map_single_bytes(static_cast<std::uint16_t>((low << 5 | 0x0Bu) + 3u)))
            return false;
    }
    return true;
}

}  // namespace profile_detail

namespace profile_detail {

constexpr bool low_k3_is_top_of_s() noexcept {
    for (unsigned crc = 0; crc < 0x200; ++crc) {
        const unsigned s = (crc - 3u) & 0xFFu;
        if ((passphrase_key_set(static_cast<std::uint16_t>(crc))[3] & 7u) != s >> 5) return false;
    }
    return true;
}

}  // namespace profile_detail

static_assert(profile_detail::low_k3_is_top_of_s(),
              "the low three bits of a passphrase K[3] are the top three of s");
static_assert(profile_detail::every_template_maps_single_bytes(),
              "profile 0's templates map the bytes outside any sequence without their keys");
static_assert(profile_detail::templates_give_whole_tables(0x0000) &&
                  profile_detail::templates_give_whole_tables(0x1D0F) &&
                  profile_detail::templates_give_whole_tables(0x00FF) &&
                  profile_detail::templates_give_whole_tables(0xAB5C),
              "profile 0's templates with their keyed parts filled in are its whole tables");

}  // namespace velnotra
