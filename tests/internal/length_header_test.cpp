// The four-byte self-keyed length header.
#include <gtest/gtest.h>

#include <cstdint>
#include <thread>

#include "codec/length_header.h"
#include "guarded_buffer.h"
#include "velnotra.h"

namespace {

using velnotra_test::GuardedBuffer;

TEST(LengthHeader, EveryCountUnderEveryKeyReadsBack) {
    unsigned char header[4];
    for (std::uint8_t key = 3; key <= 63; ++key) {
        for (std::int32_t count = 0; count <= velnotra::kLengthHeaderMaxCount; ++count) {
            ASSERT_EQ(velnotra::write_length_header(count, key, header), 0x80 | key);
            for (unsigned char byte : header) ASSERT_EQ(byte & 0xC0, 0x80) << count << " " << +key;
            ASSERT_EQ(velnotra::read_length_header(header), count) << "key " << +key;
        }
    }
}

TEST(LengthHeader, OnlyTheLow18BitsTravel) {
    struct Case {
        std::int32_t count;
        std::int32_t read_back;
    };
    const Case cases[] = {{0x40000, 0},   {-1, 0x3FFFF},        {0x40001, 1},
                          {INT32_MIN, 0}, {INT32_MAX, 0x3FFFF}, {0x12345678, 0x5678}};
    unsigned char header[4];
    for (const Case& c : cases) {
        velnotra::write_length_header(c.count, 17, header);
        EXPECT_EQ(velnotra::read_length_header(header), c.read_back) << c.count;
    }
}

TEST(LengthHeader, ReaderAcceptsIllFormedHeaders) {
    struct Case {
        unsigned char bytes[4];
        std::int32_t count;
    };
    const Case cases[] = {
        // Key 0: mask 0, the count's bits stand plainly with bit 7 set.
        {{0x85, 0x80, 0x80, 0x80}, 5},
        {{0xBF, 0xBF, 0xBF, 0x80}, 0x3FFFF},
        // Bit 7 of the fourth byte is ignored.
        {{0x85, 0x80, 0x80, 0x00}, 5},
        // 0xFF under key 3 (mask 0x21 | 0x80): each term keeps bit 6.
        {{0xFF, 0xFF, 0xFF, 0x83}, (0x5E << 12) | (0x5E << 6) | 0x5E},
        // Bytes below 0x80 leave bit 7 set in every term.
        {{0x00, 0x00, 0x00, 0x80}, (0x80 << 12) | (0x80 << 6) | 0x80},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(velnotra::read_length_header(c.bytes), c.count);
        EXPECT_EQ(f0252503(reinterpret_cast<const char*>(c.bytes)), c.count);
    }
    EXPECT_GT(velnotra::read_length_header(cases[3].bytes), velnotra::kLengthHeaderMaxCount);
}

TEST(LengthHeaderExport, WritesExactlyFourBytesWithADrawnKey) {
    std::thread([] {
        GuardedBuffer out(4);
        // A fresh thread draws 41 first: key 3 + 41 % 61 = 44.
        EXPECT_EQ(b0388011(300, out.data()), 0x80 | 44);
        EXPECT_EQ(f0252503(out.data()), 300);
        // The next draw, 18467, gives key 3 + 18467 % 61 = 48: a new header.
        const std::string first = out.str();
        EXPECT_EQ(b0388011(300, out.data()), 0x80 | 48);
        EXPECT_NE(out.str(), first);
        EXPECT_EQ(f0252503(out.data()), 300);
    }).join();
}

TEST(LengthHeaderExport, ReadsFourBytesAndNoMore) {
    unsigned char bytes[4];
    velnotra::write_length_header(0x3FFFF, 63, bytes);
    GuardedBuffer header = GuardedBuffer::with_bytes(bytes, 4);
    header.make_read_only();
    EXPECT_EQ(f0252503(header.data()), 0x3FFFF);
}

}  // namespace
