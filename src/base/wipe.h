// Clearing memory that held plain text or keys, in a way the compiler
// cannot drop as a dead store before the memory is released.
#pragma once

#include <cstddef>

namespace velnotra {

void wipe_memory(void* memory, std::size_t size) noexcept;

}  // namespace velnotra
