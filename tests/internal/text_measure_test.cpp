// Measuring texts: the fast measure against the byte-at-a-time reference,
// at every length and alignment, with the terminator as the last byte before
// a no-access page and with the text right after one.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "base/measure.h"
#include "guarded_buffer.h"

namespace {

using velnotra_test::GuardedBuffer;

TEST(MeasureText, AgreesWithTheReferenceAtEveryLengthAndAlignment) {
    for (std::size_t length = 0; length <= 300; ++length) {
        const std::string text(length, 'x');
        // The terminator is the buffer's last byte; the start walks through
        // every alignment as the length grows.
        GuardedBuffer buffer = GuardedBuffer::text(text);
        buffer.make_read_only();
        const auto* bytes = buffer.bytes();
        ASSERT_EQ(velnotra::measure_text(bytes), length);
        ASSERT_EQ(velnotra::measure_text_reference(bytes), length);
        for (std::size_t limit : {std::size_t{0}, std::size_t{1}, length / 2, length, length + 1,
                                  length + 17, SIZE_MAX}) {
            ASSERT_EQ(velnotra::measure_text_up_to(bytes, limit),
                      velnotra::measure_text_up_to_reference(bytes, limit))
                << "length " << length << " limit " << limit;
        }
    }
}

TEST(MeasureText, ReadsNothingBeforeAPageItStartsOn) {
    for (std::size_t length : {0u, 1u, 15u, 16u, 17u, 100u}) {
        GuardedBuffer buffer(4096, /*guard_front=*/true);
        buffer.fill('y');
        buffer.data()[length] = '\0';
        EXPECT_EQ(velnotra::measure_text(buffer.bytes()), length);
        EXPECT_EQ(velnotra::measure_text_up_to(buffer.bytes(), length + 1), length);
    }
}

TEST(MeasureText, StopsAtTheFirstZeroByte) {
    const unsigned char bytes[] = {'a', 'b', 0, 'c', 0};
    for (std::size_t start = 0; start < 3; ++start) {
        EXPECT_EQ(velnotra::measure_text(bytes + start), 2 - start);
        EXPECT_EQ(velnotra::measure_text_up_to(bytes + start, 10), 2 - start);
    }
    EXPECT_EQ(velnotra::measure_text(bytes + 3), 1u);
}

}  // namespace
