// Every internal header of the library in one translation unit.  All
// subsystems share the namespace velnotra, so two functions of the same name
// and parameters in different subsystems would be one function defined
// twice: an undiagnosed fault where one definition is inline (the linker
// keeps the other for every caller).  Here such a pair fails to compile.
// The build lists the headers (tests/CMakeLists.txt): every header under
// src/ but the export layer's and those that only a vector kernel includes,
// each compiled for its instruction set.
#include <gtest/gtest.h>

#include "internal_headers.h"

namespace {

TEST(InternalHeaders, MeasuringAndTheWalkAgree) {
    const unsigned char text[] = "caf\xC3\xA9";
    EXPECT_EQ(velnotra::measure_text(text), 5u);
    EXPECT_EQ(velnotra::text_length(text), 5u);
}

}  // namespace
