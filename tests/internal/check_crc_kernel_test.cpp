// Every CRC kernel against the bitwise reference: all lengths up to and past
// the thresholds of the vector paths, every start alignment, buffers that
// end at or start after a no-access page, and long inputs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "base/cpu_features.h"
#include "check/crc.h"
#include "check/crc_kernels.h"
#include "guarded_buffer.h"

namespace velnotra {
// Kernel names in test messages.
void PrintTo(CrcKernel kernel, std::ostream* out) {
    *out << crc_kernel_name(kernel);
}
}  // namespace velnotra

namespace {

using velnotra::CrcKernel;
using velnotra_test::GuardedBuffer;

std::vector<unsigned char> random_bytes(std::size_t size, std::uint32_t seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> byte(0, 255);
    std::vector<unsigned char> bytes(size);
    for (unsigned char& b : bytes) b = static_cast<unsigned char>(byte(random));
    return bytes;
}

class CrcKernelTest : public testing::TestWithParam<CrcKernel> {
  protected:
    void SetUp() override {
        if (!velnotra::crc_kernel_available(GetParam()))
            GTEST_SKIP() << velnotra::crc_kernel_name(GetParam()) << " is not available here";
    }
    void TearDown() override { velnotra::reset_crc_kernel(); }

    // Both CRCs of the bytes by the kernel under test, from the usual
    // initial registers, against the reference.
    void expect_reference(const unsigned char* data, std::size_t size, const std::string& where) {
        ASSERT_EQ(velnotra::crc16_ccitt_false_update(GetParam(), velnotra::kCrc16CcittInitial, data,
                                                     size),
                  velnotra::crc16_ccitt_false_bitwise(data, size))
            << where;
        ASSERT_EQ(velnotra::crc32_update(GetParam(), velnotra::kCrc32Initial, data, size),
                  velnotra::crc32_bitwise(data, size))
            << where;
    }
};

// Lengths 0 to 300 from sixteen start alignments; the end alignment varies
// with them.
TEST_P(CrcKernelTest, EveryShortLengthAtEveryAlignment) {
    const std::vector<unsigned char> bytes = random_bytes(300 + 16, 11);
    for (std::size_t offset = 0; offset < 16; ++offset) {
        for (std::size_t size = 0; size <= 300; ++size) {
            expect_reference(bytes.data() + offset, size,
                             std::to_string(size) + " bytes at offset " + std::to_string(offset));
        }
    }
}

// Past the group sizes of the wider kernels (128, 256 and 512 bytes, with
// their tails of whole blocks and single bytes).
TEST_P(CrcKernelTest, EveryLengthUpToFourteenHundred) {
    const std::vector<unsigned char> bytes = random_bytes(1400 + 3, 12);
    for (std::size_t offset : {0u, 3u}) {
        for (std::size_t size = 301; size <= 1400; ++size) {
            expect_reference(bytes.data() + offset, size,
                             std::to_string(size) + " bytes at offset " + std::to_string(offset));
        }
    }
}

// A read before the first byte or after the last one faults.
TEST_P(CrcKernelTest, ReadsNothingOutsideTheBytes) {
    const std::vector<unsigned char> bytes = random_bytes(300, 13);
    for (std::size_t size = 0; size <= 300; ++size) {
        for (bool guard_front : {false, true}) {
            GuardedBuffer buffer = GuardedBuffer::with_bytes(bytes.data(), size, guard_front);
            buffer.make_read_only();
            expect_reference(buffer.bytes(), size,
                             std::to_string(size) +
                                 (guard_front ? " bytes after" : " bytes before") +
                                 " a guard page");
        }
    }
}

TEST_P(CrcKernelTest, LongInputs) {
    const std::vector<unsigned char> bytes = random_bytes((1u << 20) + 64, 14);
    for (std::size_t size : {2047u, 4096u, 4103u, 65536u, 65537u + 15u, (1u << 20) + 13u}) {
        GuardedBuffer buffer = GuardedBuffer::with_bytes(bytes.data(), size);
        buffer.make_read_only();
        expect_reference(buffer.bytes(), size, std::to_string(size) + " bytes");
    }
    // Uniform bytes, where a wrong fold constant cannot hide behind noise.
    for (unsigned char value : {0x00, 0xFF}) {
        const std::vector<unsigned char> same(70000, value);
        expect_reference(same.data(), same.size(), "70000 bytes " + std::to_string(value));
    }
}

// From any register, not only the initial one: a message split anywhere
// gives the register of the whole.
TEST_P(CrcKernelTest, ContinuesFromAnyRegister) {
    const std::vector<unsigned char> bytes = random_bytes(3000, 15);
    std::mt19937 random(16);
    for (int round = 0; round < 200; ++round) {
        const std::size_t size = random() % bytes.size();
        const std::size_t split = random() % (size + 1);
        const unsigned char* data = bytes.data() + (bytes.size() - size);
        const std::uint16_t head16 = velnotra::crc16_ccitt_false_update(
            GetParam(), velnotra::kCrc16CcittInitial, data, split);
        const std::uint32_t head32 =
            velnotra::crc32_update(GetParam(), velnotra::kCrc32Initial, data, split);
        ASSERT_EQ(
            velnotra::crc16_ccitt_false_update(GetParam(), head16, data + split, size - split),
            velnotra::crc16_ccitt_false_bitwise(data, size))
            << size << " split at " << split;
        ASSERT_EQ(velnotra::crc32_update(GetParam(), head32, data + split, size - split),
                  velnotra::crc32_bitwise(data, size))
            << size << " split at " << split;
    }
}

// The switch makes the library's own entry points use the kernel.
// The text forms from any register: texts of every length up to 300 and a
// few long ones, at every start offset from 0 to 63 after a no-access page,
// with zero bytes before the text and other bytes after its terminator, and
// texts whose terminator is the last byte before a no-access page.
TEST_P(CrcKernelTest, TextFormsFromAnyRegister) {
    std::mt19937 random(20240602);
    std::vector<std::size_t> sizes;
    for (std::size_t n = 0; n <= 300; ++n) sizes.push_back(n);
    // Past the length up to which texts are measured first, the terminator
    // at every offset of a group.
    for (std::size_t n = 3000; n < 3064; ++n) sizes.push_back(n);
    for (const std::size_t n : {777u, 2047u, 2048u, 2049u, 4096u + 1u, 20000u}) sizes.push_back(n);
    for (const std::size_t size : sizes) {
        std::vector<unsigned char> bytes = random_bytes(size, static_cast<std::uint32_t>(size));
        for (unsigned char& b : bytes)
            if (b == 0) b = 0x5A;
        const auto reg16 = static_cast<std::uint16_t>(random());
        const auto reg32 = static_cast<std::uint32_t>(random());
        const std::uint16_t crc16 =
            velnotra::crc16_ccitt_false_update(CrcKernel::bitwise, reg16, bytes.data(), size);
        const std::uint32_t crc32 =
            velnotra::crc32_update(CrcKernel::bitwise, reg32, bytes.data(), size);
        const auto expect = [&](const unsigned char* text, const std::string& where) {
            ASSERT_EQ(velnotra::crc16_ccitt_false_text_update(GetParam(), reg16, text), crc16)
                << where;
            ASSERT_EQ(velnotra::crc32_text_update(GetParam(), reg32, text), crc32) << where;
        };
        GuardedBuffer back = GuardedBuffer::text(std::string(bytes.begin(), bytes.end()));
        expect(back.bytes(), std::to_string(size) + " bytes before the back guard");
        GuardedBuffer front(64 + size + 1 + 64, true);
        for (std::size_t offset = 0; offset < 64; ++offset) {
            front.fill(0xC3);
            std::fill(front.bytes(), front.bytes() + offset, 0);
            std::copy(bytes.begin(), bytes.end(), front.bytes() + offset);
            front.bytes()[offset + size] = 0;
            expect(front.bytes() + offset,
                   std::to_string(size) + " bytes at " + std::to_string(offset));
        }
    }
}

TEST_P(CrcKernelTest, ForcedKernelServesTheLibraryCalls) {
    ASSERT_TRUE(velnotra::force_crc_kernel(GetParam()));
    EXPECT_EQ(velnotra::crc_kernel_in_use(), GetParam());
    const std::vector<unsigned char> bytes = random_bytes(5000, 17);
    for (std::size_t size : {0u, 1u, 9u, 16u, 100u, 255u, 256u, 777u, 1024u, 5000u}) {
        EXPECT_EQ(velnotra::crc16_ccitt_false(bytes.data(), size),
                  velnotra::crc16_ccitt_false_bitwise(bytes.data(), size))
            << size;
        EXPECT_EQ(velnotra::crc32(bytes.data(), size), velnotra::crc32_bitwise(bytes.data(), size))
            << size;
    }
    const unsigned char check[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    EXPECT_EQ(velnotra::crc16_ccitt_false(check, sizeof check), 0x29B1);
    EXPECT_EQ(velnotra::crc32(check, sizeof check), 0xFABBF0EAu);
}

INSTANTIATE_TEST_SUITE_P(AllKernels, CrcKernelTest, testing::ValuesIn(velnotra::kAllCrcKernels),
                         [](const testing::TestParamInfo<CrcKernel>& kernel) {
                             std::string name = velnotra::crc_kernel_name(kernel.param);
                             for (char& c : name)
                                 if (c == '-') c = '_';
                             return name;
                         });

TEST(CrcKernelChoice, PortableKernelsAreAlwaysThereAndTheBestIsChosen) {
    EXPECT_TRUE(velnotra::crc_kernel_available(CrcKernel::bitwise));
    EXPECT_TRUE(velnotra::crc_kernel_available(CrcKernel::slicing_by_16));
    const CrcKernel best = velnotra::choose_crc_kernel(velnotra::cpu_features());
    EXPECT_TRUE(velnotra::crc_kernel_available(best));
    velnotra::reset_crc_kernel();
    EXPECT_EQ(velnotra::crc_kernel_in_use(), best);
    // A wider kernel is never passed over for a narrower one.
    for (CrcKernel kernel : velnotra::kAllCrcKernels)
        if (velnotra::crc_kernel_available(kernel)) {
            EXPECT_GE(static_cast<int>(best), static_cast<int>(kernel))
                << velnotra::crc_kernel_name(kernel);
        }
}

TEST(CrcKernelChoice, AnUnavailableKernelIsNeverForced) {
    velnotra::reset_crc_kernel();
    const CrcKernel before = velnotra::crc_kernel_in_use();
    for (CrcKernel kernel : velnotra::kAllCrcKernels) {
        if (velnotra::crc_kernel_available(kernel)) continue;
        EXPECT_FALSE(velnotra::force_crc_kernel(kernel)) << velnotra::crc_kernel_name(kernel);
        EXPECT_EQ(velnotra::crc_kernel_in_use(), before);
    }
}

// Random bytes of many lengths, zero bytes included, from every alignment:
// the shipped forms must agree with the bitwise definitions whatever they do
// to go faster.
TEST(Checksums, ShippedFormsAgreeWithTheBitwiseReference) {
    std::mt19937 random(20240601);
    std::uniform_int_distribution<int> byte(0, 255);
    std::vector<unsigned char> storage(1100);
    for (std::size_t size = 0; size <= 1030; size += size < 80 ? 1 : 37) {
        for (std::size_t offset = 0; offset < 8; ++offset) {
            for (std::size_t i = 0; i < size; ++i)
                storage[offset + i] = static_cast<unsigned char>(byte(random));
            const unsigned char* data = storage.data() + offset;
            ASSERT_EQ(velnotra::crc16_ccitt_false(data, size),
                      velnotra::crc16_ccitt_false_bitwise(data, size))
                << size << " at " << offset;
            ASSERT_EQ(velnotra::crc32(data, size), velnotra::crc32_bitwise(data, size))
                << size << " at " << offset;
        }
    }
}

}  // namespace
