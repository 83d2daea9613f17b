// The length header pair.  b0388011 writes exactly four bytes, all in
// 0x80..0xBF, whose key follows from one draw of the calling thread's
// generator, and f0252503 reads the low 18 bits of the count back;
// f0252503 reads any four bytes as the plain formula below says.
//
// Input: four header bytes for the reader, then the count (int32) and the
// generator seed (uint32) for the writer, least significant byte first.
#include <cstdint>

#include "fuzz_support.h"
#include "state/module_state.h"
#include "velnotra.h"

namespace {

using velnotra_fuzz::ExactBuffer;

std::uint32_t mask_of(std::uint32_t key) {
    return ((key >> 1) | ((key & 1u) << 5)) & 0x3Fu;
}

// The count a header carries: each term is the whole 8-bit XOR.
std::int32_t reference_read(const unsigned char* header) {
    const std::uint32_t mask = mask_of(header[3] & 0x7Fu) | 0x80u;
    const std::uint32_t value =
        ((header[2] ^ mask) << 12) | ((header[1] ^ mask) << 6) | (header[0] ^ mask);
    return static_cast<std::int32_t>(value);
}

void check_writer(std::int32_t count, std::uint32_t seed) {
    // The key of the next header: one step of the generator from the seed.
    velnotra::seed_thread_random(seed);
    const std::uint32_t state = seed * 214013u + 2531011u;
    const std::uint32_t key = 3 + ((state >> 16) & 0x7FFFu) % 61;
    const std::uint32_t mask = mask_of(key);

    ExactBuffer out(4);
    const std::int32_t fourth = b0388011(count, out.chars());
    FUZZ_CHECK(fourth == static_cast<std::int32_t>(0x80u | key));
    const auto bits = static_cast<std::uint32_t>(count);
    for (int i = 0; i < 3; ++i) {
        const std::uint32_t expected = (((bits >> (6 * i)) ^ mask) & 0x3Fu) | 0x80u;
        FUZZ_CHECK(out.bytes()[i] == expected);
    }
    FUZZ_CHECK(out.bytes()[3] == fourth);
    FUZZ_CHECK(f0252503(out.chars()) == static_cast<std::int32_t>(bits & 0x3FFFFu));
}

void check_reader(const unsigned char* bytes) {
    ExactBuffer header = ExactBuffer::copy(bytes, 4);
    const std::int32_t count = f0252503(header.chars());
    FUZZ_CHECK(count == reference_read(bytes));
    FUZZ_CHECK(count >= 0 && count <= 0xFFFFF);
    bool well_formed = true;
    for (int i = 0; i < 3; ++i) well_formed = well_formed && (bytes[i] & 0xC0u) == 0x80u;
    if (well_formed) FUZZ_CHECK(count <= 0x3FFFF);
    FUZZ_CHECK(header.str() == std::string(reinterpret_cast<const char*>(bytes), 4));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    velnotra_fuzz::InputReader input(data, size);
    unsigned char header[4];
    for (unsigned char& byte : header) byte = input.byte();
    check_reader(header);
    const std::int32_t count = input.i32();
    const std::uint32_t seed = input.u32();
    check_writer(count, seed);
    return 0;
}
