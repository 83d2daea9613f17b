// Every kernel of the chained seven-bit transform against the sequential
// rule, written out here once more: into separate buffers and in place, all
// lengths to 300 and some long ones, at every alignment, between no-access
// pages.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "base/cpu_features.h"
#include "check/chain_kernels.h"
#include "check/chain_transform.h"
#include "guarded_buffer.h"

namespace velnotra {
// Kernel names in test messages.
void PrintTo(ChainKernel kernel, std::ostream* out) {
    *out << chain_kernel_name(kernel);
}
}  // namespace velnotra

namespace {

using velnotra::ChainKernel;
using velnotra_test::GuardedBuffer;

using Bytes = std::vector<unsigned char>;

unsigned char mix(unsigned previous, unsigned current) {
    return static_cast<unsigned char>(((previous >> 1) ^ (current << 1)) & 0x7Fu);
}

// The sequential rule: p is the previous input byte with separate buffers
// and the previous output byte in place.
Bytes expected(const Bytes& text, bool in_place) {
    Bytes out(text.size());
    unsigned previous = velnotra::ChainInitialByte;
    for (std::size_t i = 0; i < text.size(); ++i) {
        out[i] = mix(previous, text[i]);
        previous = in_place ? out[i] : text[i];
    }
    return out;
}

Bytes random_bytes(std::size_t size, std::uint32_t seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> byte(0, 255);
    Bytes bytes(size);
    for (unsigned char& b : bytes) b = static_cast<unsigned char>(byte(random));
    return bytes;
}

Bytes slice(const Bytes& bytes, std::size_t offset, std::size_t size) {
    return Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(offset),
                 bytes.begin() + static_cast<std::ptrdiff_t>(offset + size));
}

class ChainKernelTest : public testing::TestWithParam<ChainKernel> {
  protected:
    void SetUp() override {
        if (!velnotra::chain_kernel_available(GetParam()))
            GTEST_SKIP() << velnotra::chain_kernel_name(GetParam()) << " is not available here";
    }
    void TearDown() override { velnotra::reset_chain_kernel(); }

    void run(const unsigned char* text, unsigned char* out, std::size_t size) {
        velnotra::chain_seven_bit_using(GetParam(), text, out, size);
    }
};

// Separate buffers at independent alignments; the bytes around the output
// keep their values.
TEST_P(ChainKernelTest, SeparateBuffersEveryLengthAndAlignment) {
    const Bytes source = random_bytes(300 + 16, 21);
    std::vector<unsigned char> out(300 + 64);
    for (std::size_t text_offset = 0; text_offset < 16; ++text_offset) {
        for (std::size_t out_offset : {0u, 1u, 7u, 16u, 31u}) {
            for (std::size_t size = 0; size <= 300; ++size) {
                const Bytes text = slice(source, text_offset, size);
                std::fill(out.begin(), out.end(), 0xEE);
                run(source.data() + text_offset, out.data() + out_offset, size);
                const Bytes want = expected(text, false);
                ASSERT_EQ(slice(out, out_offset, size), want)
                    << size << " bytes, text at " << text_offset << ", out at " << out_offset;
                for (std::size_t i = 0; i < out.size(); ++i) {
                    if (i < out_offset || i >= out_offset + size) {
                        ASSERT_EQ(out[i], 0xEE) << "byte " << i << " written for size " << size;
                    }
                }
            }
        }
    }
}

TEST_P(ChainKernelTest, InPlaceEveryLengthAndAlignment) {
    const Bytes source = random_bytes(300 + 16, 22);
    std::vector<unsigned char> work(300 + 32);
    for (std::size_t offset = 0; offset < 16; ++offset) {
        for (std::size_t size = 0; size <= 300; ++size) {
            const Bytes text = slice(source, offset, size);
            std::fill(work.begin(), work.end(), 0xEE);
            std::copy(text.begin(), text.end(), work.begin() + static_cast<std::ptrdiff_t>(offset));
            unsigned char* at = work.data() + offset;
            run(at, at, size);
            ASSERT_EQ(slice(work, offset, size), expected(text, true))
                << size << " bytes at offset " << offset;
            for (std::size_t i = 0; i < work.size(); ++i) {
                if (i < offset || i >= offset + size) {
                    ASSERT_EQ(work[i], 0xEE) << "byte " << i << " written for size " << size;
                }
            }
        }
    }
}

// No read or write before the first byte or after the last one.
TEST_P(ChainKernelTest, TouchesNothingOutsideTheBuffers) {
    const Bytes source = random_bytes(300, 23);
    for (std::size_t size = 0; size <= 300; ++size) {
        const Bytes text = slice(source, 0, size);
        for (bool guard_front : {false, true}) {
            SCOPED_TRACE(std::to_string(size) + (guard_front ? " bytes after" : " bytes before") +
                         " a guard page");
            GuardedBuffer input = GuardedBuffer::with_bytes(text.data(), size, guard_front);
            input.make_read_only();
            GuardedBuffer out(size, guard_front);
            run(input.bytes(), out.bytes(), size);
            ASSERT_EQ(Bytes(out.bytes(), out.bytes() + size), expected(text, false));

            GuardedBuffer in_place = GuardedBuffer::with_bytes(text.data(), size, guard_front);
            run(in_place.bytes(), in_place.bytes(), size);
            ASSERT_EQ(Bytes(in_place.bytes(), in_place.bytes() + size), expected(text, true));
        }
    }
}

TEST_P(ChainKernelTest, LongTexts) {
    for (std::size_t size : {1000u, 4096u + 5u, 65536u + 31u, 300000u}) {
        const Bytes text = random_bytes(size, static_cast<std::uint32_t>(size));
        GuardedBuffer input = GuardedBuffer::with_bytes(text.data(), size);
        input.make_read_only();
        GuardedBuffer out(size);
        run(input.bytes(), out.bytes(), size);
        ASSERT_EQ(Bytes(out.bytes(), out.bytes() + size), expected(text, false)) << size;

        GuardedBuffer in_place = GuardedBuffer::with_bytes(text.data(), size);
        run(in_place.bytes(), in_place.bytes(), size);
        ASSERT_EQ(Bytes(in_place.bytes(), in_place.bytes() + size), expected(text, true)) << size;
    }
}

// In place, a block's first outputs hang on the last outputs of the block
// before; bytes with all bits set make every one of those terms count.
TEST_P(ChainKernelTest, InPlaceCarriesAcrossBlocks) {
    for (unsigned char value : {0xFF, 0x7F, 0x3F, 0x01}) {
        for (std::size_t size : {15u, 16u, 17u, 31u, 32u, 33u, 47u, 63u, 64u, 65u, 100u}) {
            const Bytes text(size, value);
            Bytes work = text;
            run(work.data(), work.data(), size);
            ASSERT_EQ(work, expected(text, true)) << size << " bytes " << int{value};
        }
    }
}

// The switch makes the library's own entry point use the kernel; it
// measures the text up to its terminator.
TEST_P(ChainKernelTest, ForcedKernelServesTheLibraryCall) {
    ASSERT_TRUE(velnotra::force_chain_kernel(GetParam()));
    EXPECT_EQ(velnotra::chain_kernel_in_use(), GetParam());
    std::mt19937 random(24);
    std::uniform_int_distribution<int> byte(1, 255);
    for (std::size_t size : {0u, 1u, 2u, 16u, 17u, 33u, 100u, 1000u}) {
        Bytes text(size);
        for (unsigned char& b : text) b = static_cast<unsigned char>(byte(random));
        std::string with_terminator(text.begin(), text.end());
        GuardedBuffer input = GuardedBuffer::text(with_terminator);
        input.make_read_only();
        GuardedBuffer out(size);
        EXPECT_EQ(velnotra::chain_seven_bit(input.bytes(), out.bytes()),
                  static_cast<std::int32_t>(size));
        EXPECT_EQ(Bytes(out.bytes(), out.bytes() + size), expected(text, false)) << size;

        GuardedBuffer in_place = GuardedBuffer::text(with_terminator);
        EXPECT_EQ(velnotra::chain_seven_bit(in_place.bytes(), in_place.bytes()),
                  static_cast<std::int32_t>(size));
        EXPECT_EQ(Bytes(in_place.bytes(), in_place.bytes() + size), expected(text, true)) << size;
        EXPECT_EQ(in_place.bytes()[size], 0) << "the terminator stays";
    }
}

INSTANTIATE_TEST_SUITE_P(AllKernels, ChainKernelTest, testing::ValuesIn(velnotra::kAllChainKernels),
                         [](const testing::TestParamInfo<ChainKernel>& kernel) {
                             return std::string(velnotra::chain_kernel_name(kernel.param));
                         });

TEST(ChainKernelChoice, TheReferenceIsAlwaysThereAndTheBestIsChosen) {
    EXPECT_TRUE(velnotra::chain_kernel_available(ChainKernel::reference));
    const ChainKernel best = velnotra::choose_chain_kernel(velnotra::cpu_features());
    EXPECT_TRUE(velnotra::chain_kernel_available(best));
    velnotra::reset_chain_kernel();
    EXPECT_EQ(velnotra::chain_kernel_in_use(), best);
    for (ChainKernel kernel : velnotra::kAllChainKernels)
        if (velnotra::chain_kernel_available(kernel)) {
            EXPECT_GE(static_cast<int>(best), static_cast<int>(kernel))
                << velnotra::chain_kernel_name(kernel);
        }
}

}  // namespace
