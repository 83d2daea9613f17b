// Byte tables for the fast scramblers and unscramblers.
//
// Every operation of the scheme is a fixed map of one byte, chosen by the
// byte's class, followed by an XOR:
//
//   lead byte of length L      b ^ (~K[7] & PayloadMask[L])
//   substituted / unchanged    the substitution (or nothing), K[3] folded in
//   continuation, position k   R(b) ^ X[k]
//
// R keeps the top two bits of b and rotates its low six; as a map on the
// eight bits it is linear, so mixing with K[k + 1] before the rotation, the
// complement and K[k] after it all fold into one constant X[k] per position:
// the continuation operation at position k is R(b) ^ X[k], and unscrambling
// is R^-1(b) ^ X'[k].  Lead bytes and the bytes outside any sequence never
// meet (a lead byte is 0xC0 or above, the others are below), so one 256-entry
// table holds the result for both: one load for any byte that starts a
// sequence.  The tables are computed from the plain per-byte operations of
// codec/scramble_scheme.h, and the profiles' tables are checked against them
// at compile time (codec/profiles.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "codec/scramble_scheme.h"

namespace velnotra {

enum class CodecDirection { kScramble, kUnscramble };

struct CodecTables {
    // A byte that starts a sequence: its result, for lead bytes and for the
    // bytes outside any sequence alike.
    std::uint8_t byte_map[256];
    // A continuation byte before its position's XOR.
    std::uint8_t rotate_map[256];
    // [k] for continuation positions k = 1..5; [0], [6] and [7] are 0.
    std::uint8_t position_xor[8];
    // rotate_map split by nibbles: rotate_map[b] ==
    // rotate_low[b & 15] ^ rotate_high[b >> 4], for 16-entry shuffles.
    std::uint8_t rotate_low[16];
    std::uint8_t rotate_high[16];
    // The XOR that byte_map applies to a lead byte, by its high nibble
    // (0 below 0xC0 and for 0xF0..0xFF) and, for 0xF0..0xFF, by its low
    // nibble: lead_xor_high[b >> 4] | lead_xor_f[b & 15] for b >= 0xF0.
    std::uint8_t lead_xor_high[16];
    std::uint8_t lead_xor_f[16];
    // How far R rotates the low six bits to the left (0..5).
    unsigned rotate_left;
};

// The sequence length of every byte as the scheme counts it (1 below 0xC0).
// Not the text utilities' Utf8SequenceLength (text/utf8.h): the two differ
// at 0xFE and 0xFF alone, which the scheme takes for six-byte leads, so that
// every byte from 0xC0 up keeps a lead's class through scrambling, while the
// character walk counts them as characters of one byte.
struct SequenceLengthTable {
    std::uint8_t length[256];
};

constexpr SequenceLengthTable make_scheme_length_table() noexcept {
    SequenceLengthTable table{};
    for (unsigned byte = 0; byte < 256; ++byte)
        table.length[byte] = static_cast<std::uint8_t>(scheme_sequence_length(byte));
    return table;
}

inline constexpr SequenceLengthTable kSequenceLengths = make_scheme_length_table();
static_assert(kSequenceLengths.length[0xFD] == 6 && kSequenceLengths.length[0xFE] == 6 &&
                  kSequenceLengths.length[0xFF] == 6,
              "the scheme takes every byte from 0xFC up for a six-byte lead");

namespace table_detail {

constexpr std::uint8_t start_byte(unsigned byte, const CodecProfile& profile,
                                  CodecDirection direction) noexcept {
    const std::size_t length = scheme_sequence_length(byte);
    if (length > 1) return mix_lead_byte(byte, length, profile.keys);
    return direction == CodecDirection::kScramble ? scramble_single_byte(byte, profile)
                                                  : unscramble_single_byte(byte, profile);
}

constexpr std::uint8_t continuation_byte(unsigned byte, std::size_t position,
                                         const CodecProfile& profile,
                                         CodecDirection direction) noexcept {
    return direction == CodecDirection::kScramble
               ? scramble_continuation_byte(byte, position, profile.keys, profile.rotate_left)
               : unscramble_continuation_byte(byte, position, profile.keys, profile.rotate_left);
}

}  // namespace table_detail

// The parts of the tables that K[1] to K[7] decide: the lead bytes' entries
// of byte_map, the position XORs and the lead XORs by nibbles.  The bytes
// outside any sequence depend only on the substitution and K[3]'s low three
// bits, the rotation on the profile's rotation alone.
constexpr void fill_keyed_parts(CodecTables& tables, const CodecProfile& profile,
                                CodecDirection direction) noexcept {
    // A lead byte's operation is an XOR with one value per length, the
    // same both ways: five ranges of byte_map.
    constexpr unsigned kFirstLead[kLongestSequence + 2] = {0,    0,    0xC0, 0xE0,
                                                           0xF0, 0xF8, 0xFC, 0x100};
    std::uint8_t lead_xor[kLongestSequence + 1] = {};
    for (std::size_t length = 2; length <= kLongestSequence; ++length) {
        const unsigned first = kFirstLead[length];
        lead_xor[length] =
            static_cast<std::uint8_t>(mix_lead_byte(first, length, profile.keys) ^ first);
        for (unsigned byte = first; byte < kFirstLead[length + 1]; ++byte)
            tables.byte_map[byte] = static_cast<std::uint8_t>(byte ^ lead_xor[length]);
    }
    for (unsigned nibble = 0; nibble < 16; ++nibble) {
        tables.lead_xor_high[nibble] = nibble < 0xC    ? 0
                                       : nibble < 0xE  ? lead_xor[2]
                                       : nibble == 0xE ? lead_xor[3]
                                                       : 0;
        tables.lead_xor_f[nibble] = nibble < 8     ? lead_xor[4]
                                    : nibble < 0xC ? lead_xor[5]
                                                   : lead_xor[6];
    }
    for (std::size_t position = 1; position < kLongestSequence; ++position)
        tables.position_xor[position] =
            table_detail::continuation_byte(0, position, profile, direction);
}

// Usable at compile time (the constant profiles) and at run time.
constexpr CodecTables make_codec_tables(const CodecProfile& profile,
                                        CodecDirection direction) noexcept {
    CodecTables tables{};
    for (unsigned byte = 0; byte < 0xC0; ++byte)
        tables.byte_map[byte] = table_detail::start_byte(byte, profile, direction);
    // The continuation operation at any position is R(b) ^ X[k] with X[k]
    // its result for the byte 0, so R(b) is the difference.
    for (unsigned byte = 0; byte < 256; ++byte) {
        tables.rotate_map[byte] =
            static_cast<std::uint8_t>(table_detail::continuation_byte(byte, 1, profile, direction) ^
                                      table_detail::continuation_byte(0, 1, profile, direction));
    }
    for (unsigned nibble = 0; nibble < 16; ++nibble) {
        tables.rotate_low[nibble] = tables.rotate_map[nibble];
        tables.rotate_high[nibble] = tables.rotate_map[nibble << 4];
    }
    const unsigned left = profile.rotate_left % 6;
    tables.rotate_left = direction == CodecDirection::kScramble ? left : (6 - left) % 6;
    fill_keyed_parts(tables, profile, direction);
    return tables;
}

// Both directions of one profile.
struct ProfileTables {
    CodecTables scramble;
    CodecTables unscramble;
};

constexpr ProfileTables make_profile_tables(const CodecProfile& profile) noexcept {
    return ProfileTables{make_codec_tables(profile, CodecDirection::kScramble),
                         make_codec_tables(profile, CodecDirection::kUnscramble)};
}

namespace table_detail {

constexpr bool same_bytes(const std::uint8_t* a, const std::uint8_t* b, std::size_t size) noexcept {
    for (std::size_t i = 0; i < size; ++i) {
        if (a[i] != b[i]) return false;
    }
    return true;
}

constexpr unsigned rotate_with_shifts(unsigned byte, unsigned left) noexcept {
    const unsigned rotated = ((byte << left) | ((byte & 0x3Fu) >> (6 - left))) & 0x3Fu;
    return (byte & 0xC0u) | rotated;
}

// Every table entry gives what the per-byte operations give, and every way
// a fast path reads the tables (nibble splits, the lead XOR by nibbles, the
// rotation by shifts) gives the same bytes.
constexpr bool tables_follow_scheme(const CodecTables& tables, const CodecProfile& profile,
                                    CodecDirection direction) noexcept {
    for (unsigned byte = 0; byte < 256; ++byte) {
        if (tables.byte_map[byte] != start_byte(byte, profile, direction)) return false;
        for (std::size_t position = 1; position < kLongestSequence; ++position) {
            const unsigned fast = tables.rotate_map[byte] ^ tables.position_xor[position];
            if (fast != continuation_byte(byte, position, profile, direction)) return false;
        }
        const unsigned by_nibbles = tables.rotate_low[byte & 15u] ^ tables.rotate_high[byte >> 4];
        if (by_nibbles != tables.rotate_map[byte]) return false;
        if (rotate_with_shifts(byte, tables.rotate_left) != tables.rotate_map[byte]) return false;
        if (byte >= 0xC0) {
            const unsigned lead_xor = tables.lead_xor_high[byte >> 4] |
                                      (byte >= 0xF0 ? tables.lead_xor_f[byte & 15u] : 0u);
            if ((byte ^ lead_xor) != tables.byte_map[byte]) return false;
        }
    }
    return tables.position_xor[0] == 0 && tables.position_xor[6] == 0 &&
           tables.position_xor[7] == 0 && tables.lead_xor_high[15] == 0;
}

}  // namespace table_detail

constexpr bool profile_tables_follow_scheme(const ProfileTables& tables,
                                            const CodecProfile& profile) noexcept {
    return table_detail::tables_follow_scheme(tables.scramble, profile,
                                              CodecDirection::kScramble) &&
           table_detail::tables_follow_scheme(tables.unscramble, profile,
                                              CodecDirection::kUnscramble);
}

}  // namespace velnotra
