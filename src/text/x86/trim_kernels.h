// The vector form of trim_blanks (text/trim.h): the entry point of
// trim_sse2.cpp.  Declarations only, like walk_blocks.h, so that nothing
// compiled for SSE2 is shared by the linker with code for every processor.
#pragma once

namespace velnotra {
namespace detail {

// trim_blanks of text/trim.h, with its results and its bounds.
bool trim_blanks_sse2(const unsigned char* text, unsigned char* out) noexcept;

}  // namespace detail
}  // namespace velnotra
