// Calls a cdecl function from a stack that is not 16-byte aligned, as hosts
// of the 32-bit DLL may: code from other compilers keeps the stack 4-byte
// aligned only, while the library's vector code keeps 16-byte values on it.
// Only for 32-bit x86, where nothing else guarantees the alignment.
#pragma once

#if defined(__i386__)

#include <cstddef>
#include <cstdint>

namespace velnotra_test {

using Function = void (*)();

template <typename F>
Function erase(F* function) {
    return reinterpret_cast<Function>(function);
}

template <typename T>
std::uint32_t word(T* pointer) {
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(pointer));
}

inline std::uint32_t word(std::int32_t value) {
    return static_cast<std::uint32_t>(value);
}

// The stack pointers at the call the tests use: aligned, then 4, 8 and 12
// bytes above a multiple of 16.
inline constexpr std::uint32_t kMisalignments[] = {0, 4, 8, 12};

// Calls function with count 32-bit arguments and returns its 32-bit result,
// the stack pointer at the call misalignment bytes above a multiple of 16.
std::uint32_t call_misaligned(Function function, const std::uint32_t* arguments, std::size_t count,
                              std::uint32_t misalignment);

template <std::size_t N>
std::uint32_t call_misaligned(Function function, const std::uint32_t (&arguments)[N],
                              std::uint32_t misalignment) {
    return call_misaligned(function, arguments, N, misalignment);
}

// The stack pointer at the call, modulo 16, of a function called through
// call_misaligned: what the tests check the helper with.
std::uint32_t misalignment_seen(std::uint32_t misalignment);

}  // namespace velnotra_test

#endif
