// The five codec profiles as data on the shared scheme.
//
//   profile  table  KeySet                  scrambler rotation  header
//   0        0      derived from passphrase left by 2           LengthHeader
//   1        1      kProfile1Keys           left by 1           CountHeader
//   2        2      kProfile2Keys           right by 1          CountHeader
//   3        3      kProfile3Keys           right by 2          CountHeader
//   4        4      kProfile4Keys           left by 2           LengthHeader
//
// The unscramblers rotate the other way by the same amount.
#pragma once

#include <cstdint>

#include "codec/codec_tables.h"
#include "codec/scramble_scheme.h"
#include "codec/substitution_tables.h"

namespace velnotra {

// The constant KeySets: K[0] unused, K[1] to K[6] six-bit values, K[7] any
// byte.  Each profile has its own, with its own low three bits of K[3] (the
// XOR on substituted bytes) and its own effect on lead bytes.
inline constexpr KeySet kProfile1Keys = {0x00, 0x2B, 0x11, 0x3D, 0x06, 0x34, 0x1A, 0x9C};
inline constexpr KeySet kProfile2Keys = {0x00, 0x17, 0x3A, 0x0E, 0x29, 0x05, 0x33, 0x61};
inline constexpr KeySet kProfile3Keys = {0x00, 0x35, 0x0C, 0x23, 0x1E, 0x2F, 0x09, 0xD5};
inline constexpr KeySet kProfile4Keys = {0x00, 0x08, 0x27, 0x19, 0x3C, 0x12, 0x2D, 0x4A};

inline constexpr unsigned kRotateLeftBy1 = 1;
inline constexpr unsigned kRotateRightBy1 = 5;
inline constexpr unsigned kRotateLeftBy2 = 2;
inline constexpr unsigned kRotateRightBy2 = 4;

// The parameters first, then the same parameters with their byte tables.
inline constexpr CodecProfile kProfile1Parameters{&kSubstitutionTable1, kProfile1Keys,
                                                  kRotateLeftBy1, HeaderKind::kCount};
inline constexpr CodecProfile kProfile2Parameters{&kSubstitutionTable2, kProfile2Keys,
                                                  kRotateRightBy1, HeaderKind::kCount};
inline constexpr CodecProfile kProfile3Parameters{&kSubstitutionTable3, kProfile3Keys,
                                                  kRotateRightBy2, HeaderKind::kCount};
inline constexpr CodecProfile kProfile4Parameters{&kSubstitutionTable4, kProfile4Keys,
                                                  kRotateLeftBy2, HeaderKind::kLength};

// Their byte tables, built at compile time in profiles.cpp alone, where the
// checks of the tables run too: building them is the slowest constant
// evaluation of the library.
extern const ProfileTables kProfile1Tables;
extern const ProfileTables kProfile2Tables;
extern const ProfileTables kProfile3Tables;
extern const ProfileTables kProfile4Tables;

constexpr CodecProfile with_tables(CodecProfile profile, const ProfileTables* tables) noexcept {
    profile.tables = tables;
    return profile;
}

inline constexpr CodecProfile kProfile1 = with_tables(kProfile1Parameters, &kProfile1Tables);
inline constexpr CodecProfile kProfile2 = with_tables(kProfile2Parameters, &kProfile2Tables);
inline constexpr CodecProfile kProfile3 = with_tables(kProfile3Parameters, &kProfile3Tables);
inline constexpr CodecProfile kProfile4 = with_tables(kProfile4Parameters, &kProfile4Tables);

// Profile 0 exists only with keys: its KeySet comes from a passphrase.
constexpr CodecProfile passphrase_profile(const KeySet& keys) noexcept {
    return CodecProfile{&kSubstitutionTable0, keys, kRotateLeftBy2, HeaderKind::kLength};
}

// Whether a profile has profile 0's substitution and rotation, which the
// templates are made of.
constexpr bool has_passphrase_parameters(const CodecProfile& profile) noexcept {
    return profile.substitution == &kSubstitutionTable0 && profile.rotate_left == kRotateLeftBy2;
}

// The tables of a profile with profile 0's parameters and any keys: a copy
// of the template for its K[3], then the keyed parts (byte_map from 0xC0 on,
// position_xor, lead_xor_high and lead_xor_f, about a hundred bytes) in a
// few word stores, or with AVX-512 among the features (CpuFeature bits) a
// copy in 64-byte moves whose lead bytes are made in a register.  What a
// profile-0 call with lead bytes costs beyond its payload.
void build_passphrase_tables_at_run_time(const CodecProfile& profile, CodecDirection direction,
                                         CodecTables& tables, unsigned features) noexcept;

// Sets profile to profile 0 under passphrase_key_set(crc), field by field:
// a profile built aside and copied in comes out as narrow stores read back
// by wide loads, which stall.  Its tables are null (the kernels build them
// per call) or, with single_byte_tables, the template for its K[3]: whole for
// the bytes below 0xC0, which stand outside any sequence, and not for lead
// bytes and their continuation bytes.  So under the template every kernel
// unscrambles (or scrambles) a text without lead bytes exactly as under the
// KeySet's own tables, and nothing is built per call.
void set_passphrase_profile(CodecProfile& profile, std::uint16_t crc,
                            bool single_byte_tables) noexcept;

// Profile 0's tables without their keys, one per value of K[3]'s low three
// bits (profiles.cpp): whole for the bytes outside any sequence.
struct PassphraseTableTemplates {
    ProfileTables by_low_k3[8];
};
extern const PassphraseTableTemplates kPassphraseTableTemplates;

// The unscrambling template for passphrase_key_set(crc)'s K[3], whose low
// three bits are the top three of s = crc - 3: the KeySet's own tables for
// every byte below 0xC0, and nothing keyed in it.
inline const CodecTables& passphrase_single_byte_tables(std::uint16_t crc) noexcept {
    return kPassphraseTableTemplates.by_low_k3[((crc - 3u) & 0xFFu) >> 5].unscramble;
}

// to = from in the widest vector moves the features (CpuFeature bits) allow.
void copy_codec_tables(const CodecTables& from, CodecTables& to, unsigned features) noexcept;

// passphrase_key_set(crc) read from the compiled KeySets: one load instead
// of seven rotations per call.
KeySet compiled_passphrase_key_set(std::uint16_t crc) noexcept;

// The passphrase KeySet from the passphrase's CRC-16/CCITT-FALSE: only its
// low byte counts.  s = (low byte - 3) mod 256, and K[j] is s rotated left by
// j within eight bits, cut to six bits, for j = 1..7.  So there are only 256
// passphrase KeySets, and passphrases whose CRCs share the low byte share one.
constexpr KeySet passphrase_key_set(std::uint16_t crc) noexcept {
    const unsigned s = (crc - 3u) & 0xFFu;
    KeySet keys{};
    for (unsigned j = 1; j < 8; ++j)
        keys[j] = static_cast<std::uint8_t>(((s << j) | (s >> (8 - j))) & 0x3Fu);
    return keys;
}

}  // namespace velnotra
