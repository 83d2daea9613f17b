// The constant profiles' byte tables and profile 0's table templates, built
// at compile time, and the compile-time checks of all of them: one
// translation unit does this work instead of every file that includes
// codec/profiles.h.
#include "codec/profiles.h"

#include <cstring>

namespace velnotra {

namespace {

constexpr ProfileTables kProfile1TablesValue = make_profile_tables(kProfile1Parameters);
constexpr ProfileTables kProfile2TablesValue = make_profile_tables(kProfile2Parameters);
constexpr ProfileTables kProfile3TablesValue = make_profile_tables(kProfile3Parameters);
constexpr ProfileTables kProfile4TablesValue = make_profile_tables(kProfile4Parameters);

// Profile 0's tables without their keys, one per value of K[3]'s low three
// bits and direction: per call only the keyed parts are filled in
// (fill_keyed_parts), not the whole tables.
struct PassphraseTableTemplates {
    CodecTables scramble[8];
    CodecTables unscramble[8];
};

constexpr PassphraseTableTemplates make_passphrase_table_templates() noexcept {
    PassphraseTableTemplates templates{};
    for (unsigned low = 0; low < 8; ++low) {
        KeySet keys{};
        keys[3] = static_cast<std::uint8_t>(low);
        templates.scramble[low] =
            make_codec_tables(passphrase_profile(keys), CodecDirection::kScramble);
        templates.unscramble[low] =
            make_codec_tables(passphrase_profile(keys), CodecDirection::kUnscramble);
    }
    return templates;
}

constexpr PassphraseTableTemplates kPassphraseTableTemplates = make_passphrase_table_templates();

constexpr void build_templated_tables(const CodecProfile& profile, CodecDirection direction,
                                      CodecTables& tables) noexcept {
    const unsigned low = profile.keys[3] & 7u;
    tables = direction == CodecDirection::kScramble ? kPassphraseTableTemplates.scramble[low]
                                                    : kPassphraseTableTemplates.unscramble[low];
    fill_keyed_parts(tables, profile, direction);
}

// The 256 passphrase KeySets with their unscrambling tables, indexed by the
// low byte of the passphrase's CRC-16.  About 150 KB of constant data, which
// spares every in-place unscrambling the copy of a template and the filling
// in: several times the cost of unscrambling a short text.
struct CompiledPassphraseKeys {
    KeySet keys;
    CodecTables unscramble;
};

struct CompiledPassphraseKeySets {
    CompiledPassphraseKeys by_crc[256];
};

constexpr CompiledPassphraseKeySets make_compiled_passphrase_key_sets() noexcept {
    CompiledPassphraseKeySets all{};
    for (unsigned crc = 0; crc < 256; ++crc) {
        CompiledPassphraseKeys& entry = all.by_crc[crc];
        entry.keys = passphrase_key_set(static_cast<std::uint16_t>(crc));
        build_templated_tables(passphrase_profile(entry.keys), CodecDirection::kUnscramble,
                               entry.unscramble);
    }
    return all;
}

constexpr CompiledPassphraseKeySets kCompiledPassphraseKeySets =
    make_compiled_passphrase_key_sets();

// The low byte of the CRC-16 whose KeySet K is: s = C - 3 comes back from
// K[6] = s >> 2, K[7] = (s >> 1) & 0x3F and K[1] = (s << 1 | s >> 7) & 0x3F.
constexpr unsigned passphrase_crc_low_byte(const KeySet& keys) noexcept {
    const unsigned k1 = keys[1];
    const unsigned k6 = keys[6];
    const unsigned k7 = keys[7];
    const unsigned s = (k6 << 2u) | ((k7 & 1u) << 1u) | ((k1 >> 1u) & 1u);
    return (s + 3u) & 0xFFu;
}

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

void build_passphrase_tables_at_run_time(const CodecProfile& profile, CodecDirection direction,
                                         CodecTables& tables) noexcept {
    const unsigned low = profile.keys[3] & 7u;
    tables = direction == CodecDirection::kScramble ? kPassphraseTableTemplates.scramble[low]
                                                    : kPassphraseTableTemplates.unscramble[low];
    // The XOR of each lead length, in every byte of a word.
    constexpr unsigned kFirstLead[kLongestSequence + 1] = {0, 0, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC};
    constexpr std::uint64_t kEveryByte = 0x0101010101010101u;
    std::uint64_t lead_xor[kLongestSequence + 1] = {};
    for (std::size_t length = 2; length <= kLongestSequence; ++length) {
        const unsigned first = kFirstLead[length];
        lead_xor[length] = (mix_lead_byte(first, length, profile.keys) ^ first) * kEveryByte;
    }
    // byte_map from 0xC0 on, eight bytes a word: C0..DF have length 2,
    // E0..EF 3, F0..F7 4, F8..FB 5 and FC..FF 6.
    const std::uint64_t word_xor[8] = {
        lead_xor[2], lead_xor[2],
        lead_xor[2], lead_xor[2],
        lead_xor[3], lead_xor[3],
        lead_xor[4], (lead_xor[5] & 0xFFFFFFFFu) | (lead_xor[6] & 0xFFFFFFFF00000000u)};
    for (unsigned word = 0; word < 8; ++word) {
        const unsigned first = 0xC0 + 8 * word;
        const std::uint64_t bytes = first * kEveryByte + 0x0706050403020100u;
        const std::uint64_t mapped = bytes ^ word_xor[word];
        for (unsigned j = 0; j < 8; ++j)
            tables.byte_map[first + j] = static_cast<std::uint8_t>(mapped >> (8 * j));
    }
    const auto byte_of = [](std::uint64_t word) { return static_cast<std::uint8_t>(word); };
    for (unsigned nibble = 0; nibble < 16; ++nibble) {
        tables.lead_xor_high[nibble] = nibble == 0xC || nibble == 0xD ? byte_of(lead_xor[2])
                                       : nibble == 0xE                ? byte_of(lead_xor[3])
                                                                      : 0;
        tables.lead_xor_f[nibble] = byte_of(nibble < 8     ? lead_xor[4]
                                            : nibble < 0xC ? lead_xor[5]
                                                           : lead_xor[6]);
    }
    for (std::size_t position = 1; position < kLongestSequence; ++position)
        tables.position_xor[position] =
            table_detail::continuation_byte(0, position, profile, direction);
}

KeySet compiled_passphrase_key_set(std::uint16_t crc) noexcept {
    return kCompiledPassphraseKeySets.by_crc[crc & 0xFFu].keys;
}

const CodecTables* compiled_passphrase_unscramble_tables(const CodecProfile& profile) noexcept {
    if (!has_passphrase_parameters(profile)) return nullptr;
    const CompiledPassphraseKeys& entry =
        kCompiledPassphraseKeySets.by_crc[passphrase_crc_low_byte(profile.keys)];
    // Eight bytes compared as one word: no call into the C library.
    std::uint64_t given = 0;
    std::uint64_t compiled = 0;
    std::memcpy(&given, profile.keys.data(), sizeof given);
    std::memcpy(&compiled, entry.keys.data(), sizeof compiled);
    return given == compiled ? &entry.unscramble : nullptr;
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

constexpr bool crc_low_byte_comes_back_from_keys() noexcept {
    for (unsigned crc = 0; crc < 256; ++crc) {
        const KeySet keys = passphrase_key_set(static_cast<std::uint16_t>(crc));
        if (passphrase_crc_low_byte(keys) != crc) return false;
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
static_assert(profile_detail::crc_low_byte_comes_back_from_keys(),
              "every passphrase KeySet finds its compiled tables");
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

}  // namespace profile_detail

static_assert(profile_detail::templates_give_whole_tables(0x0000) &&
                  profile_detail::templates_give_whole_tables(0x1D0F) &&
                  profile_detail::templates_give_whole_tables(0x00FF) &&
                  profile_detail::templates_give_whole_tables(0xAB5C),
              "profile 0's templates with their keyed parts filled in are its whole tables");

}  // namespace velnotra
