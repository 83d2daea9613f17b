// Setting and clearing bit 7.
#include <gtest/gtest.h>

#include <cstdint>

#include "velnotra.h"

namespace {

TEST(HighBit, SetAndClear) {
    struct Case {
        std::int32_t c;
        unsigned set, cleared;
    };
    const Case cases[] = {
        {0x41, 0xC1, 0x41},
        {0xC1, 0xC1, 0x41},
        {0x00, 0x80, 0x00},
        {0x80, 0x80, 0x00},
        {0xFF, 0xFF, 0x7F},
        {0x7F, 0xFF, 0x7F},
        // Only the low 8 bits of the argument count.
        {0x141, 0xC1, 0x41},
        {0x1FF, 0xFF, 0x7F},
        {-1, 0xFF, 0x7F},
        {-128, 0x80, 0x00},
        {INT32_MIN, 0x80, 0x00},
        {INT32_MAX, 0xFF, 0x7F},
        {0x12345600, 0x80, 0x00},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(h0141294(c.c), c.set) << c.c;
        EXPECT_EQ(p0994230(c.c), c.cleared) << c.c;
    }
}

}  // namespace
