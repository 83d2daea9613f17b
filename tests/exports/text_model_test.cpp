// The character functions over random, mostly malformed byte strings,
// against models that follow the walk literally over a copy of the text
// padded with zero bytes.  Every text ends at a guard page, so a read past
// its terminator faults instead of agreeing with the padded model by luck.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>

#include "guarded_buffer.h"
#include "text_bytes.h"
#include "velnotra.h"

namespace {

using velnotra_test::GuardedBuffer;
using velnotra_test::hex;

std::size_t model_sequence_length(unsigned char byte) {
    if (byte >= 0xC0 && byte <= 0xDF) return 2;
    if (byte >= 0xE0 && byte <= 0xEF) return 3;
    if (byte >= 0xF0 && byte <= 0xF7) return 4;
    if (byte >= 0xF8 && byte <= 0xFB) return 5;
    if (byte >= 0xFC && byte <= 0xFD) return 6;
    return 1;
}

// The text followed by more zero bytes than any step can cross.
std::string padded(const std::string& text) {
    return text + std::string(64, '\0');
}

std::size_t model_steps(const std::string& padded_text, std::size_t from, std::size_t steps) {
    std::size_t at = from;
    for (std::size_t i = 0; i < steps; ++i)
        at += model_sequence_length(static_cast<unsigned char>(padded_text[at]));
    return at;
}

std::size_t model_count(const std::string& text, std::size_t end) {
    std::size_t count = 0;
    for (std::size_t at = 0; at < end; ++count)
        at += model_sequence_length(static_cast<unsigned char>(text[at]));
    return count;
}

std::int32_t model_character_position(std::string text, std::int32_t position) {
    if (position <= 1) return 1;
    std::size_t lead = std::min(static_cast<std::size_t>(position) - 1, text.size());
    const auto at = [&text](std::size_t i) {
        return i < text.size() ? static_cast<unsigned char>(text[i]) : 0u;
    };
    while (lead > 0 && (at(lead) & 0xC0) == 0x80) --lead;
    if (lead == 0) return 1;
    text[lead] = '\0';  // a temporary terminator, on the copy only
    return static_cast<std::int32_t>(model_count(text, lead)) + 1;
}

std::int32_t model_byte_position(const std::string& text, std::int32_t position) {
    if (position <= 1) return 1;
    return static_cast<std::int32_t>(
               model_steps(padded(text), 0, static_cast<std::size_t>(position) - 1)) +
           1;
}

// What z0447504 leaves in a zero-filled buffer; false when it must not
// touch the buffer at all.
bool model_substring(const std::string& text, std::int32_t start, std::int32_t count,
                     std::string& copied) {
    const std::size_t n = model_count(text, text.size());
    const std::int64_t first = start <= 1 ? 0 : std::int64_t{start} - 1;
    const std::int64_t wanted = count <= 0 ? 1 : count;
    if (first >= static_cast<std::int64_t>(n)) return false;
    const std::int64_t last = std::min<std::int64_t>(static_cast<std::int64_t>(n), first + wanted);
    const std::string p = padded(text);
    const std::size_t b0 = model_steps(p, 0, static_cast<std::size_t>(first));
    const std::size_t b1 =
        std::min(model_steps(p, b0, static_cast<std::size_t>(last - first)), text.size());
    copied = text.substr(b0, b1 - b0);
    return true;
}

std::string random_bytes(std::mt19937& random) {
    static const unsigned char alphabet[] = {0x61, 0x62, 0x20, 0x80, 0xA9, 0xBF, 0xC3, 0xDF, 0xE4,
                                             0xEF, 0xF0, 0xF7, 0xF8, 0xFB, 0xFC, 0xFD, 0xFE, 0xFF};
    std::uniform_int_distribution<std::size_t> length(0, 10);
    std::uniform_int_distribution<std::size_t> pick(0, sizeof alphabet - 1);
    std::string bytes(length(random), '\0');
    for (char& byte : bytes) byte = static_cast<char>(alphabet[pick(random)]);
    return bytes;
}

class RandomBytes : public ::testing::Test {
  protected:
    std::mt19937 random{77};
    static constexpr int kRounds = 1500;
};

TEST_F(RandomBytes, CountAndPositionsMatchTheModel) {
    for (int round = 0; round < kRounds; ++round) {
        const std::string bytes = random_bytes(random);
        GuardedBuffer text = GuardedBuffer::text(bytes);
        text.make_read_only();
        const auto length = static_cast<std::int32_t>(bytes.size());
        ASSERT_EQ(p0989916(text.data()),
                  static_cast<std::int32_t>(model_count(bytes, bytes.size())))
            << hex(bytes);
        for (std::int32_t position = -1; position <= length + 3; ++position)
            ASSERT_EQ(q0434631(text.data(), position), model_character_position(bytes, position))
                << hex(bytes) << " byte position " << position;
        for (std::int32_t position = -1; position <= length + 9; ++position)
            ASSERT_EQ(z0107202(text.data(), position), model_byte_position(bytes, position))
                << hex(bytes) << " character position " << position;
    }
}

// Into a zero-filled buffer and into one whose old string fills it up to
// its last byte, the terminator: both are exactly n + 1 bytes long and end
// at a guard page, so the clearing scan must stop at the old terminator.
TEST_F(RandomBytes, SubstringMatchesTheModel) {
    for (int round = 0; round < kRounds; ++round) {
        const std::string bytes = random_bytes(random);
        GuardedBuffer text = GuardedBuffer::text(bytes);
        text.make_read_only();
        GuardedBuffer out(bytes.size() + 1);
        const auto n = static_cast<std::int32_t>(model_count(bytes, bytes.size()));
        for (const char old_byte : {'\0', 'O'}) {
            for (std::int32_t start = -1; start <= n + 2; ++start) {
                for (std::int32_t count = -1; count <= n + 2; ++count) {
                    std::string before(bytes.size(), old_byte);
                    before.push_back('\0');
                    std::memcpy(out.data(), before.data(), before.size());
                    ASSERT_EQ(z0447504(text.data(), start, count, out.data()), 0);
                    std::string expected = before;
                    std::string copied;
                    if (model_substring(bytes, start, count, copied)) {
                        expected.assign(before.size(), '\0');
                        expected.replace(0, copied.size(), copied);
                    }
                    ASSERT_EQ(out.str(), expected)
                        << hex(bytes) << " start " << start << " count " << count << " old "
                        << static_cast<int>(old_byte);
                }
            }
        }
    }
}

}  // namespace
