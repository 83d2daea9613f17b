#include "base/wipe.h"

#include <cstring>

namespace velnotra {

void wipe_memory(void* memory, std::size_t size) noexcept {
    std::memset(memory, 0, size);
    // The compiler must assume that the assembly reads the memory, so the
    // stores above stay even when the memory is freed right afterwards.
    __asm__ __volatile__("" : : "r"(memory) : "memory");
}

}  // namespace velnotra
