// What vector code needs from the compiler and the platform: the x86 test,
// the target attributes of every kernel and the stack realignment.
//
// No global -m flag is set anywhere: the DLL must run on a plain i686, so
// every vector kernel carries its instruction set in a target attribute and
// runs only after cpu_features() (base/cpu_features.h) has reported that set.
#pragma once

#if defined(__x86_64__) || defined(__i386__)
#define VELNOTRA_X86 1
#else
#define VELNOTRA_X86 0
#endif

// Instruction sets of the kernels, as target attributes.
#define VELNOTRA_TARGET_SSE2 __attribute__((target("sse2")))
#define VELNOTRA_TARGET_SSSE3 __attribute__((target("ssse3")))
#define VELNOTRA_TARGET_AVX2 __attribute__((target("avx2")))
#define VELNOTRA_TARGET_AVX2_POPCNT __attribute__((target("avx2,popcnt")))
#define VELNOTRA_TARGET_AVX512_POPCNT \
    __attribute__((target("avx2,popcnt,avx512f,avx512bw,avx512vl")))
#define VELNOTRA_TARGET_AVX512_VBMI __attribute__((target("avx512f,avx512bw,avx512vbmi")))
#define VELNOTRA_TARGET_PCLMUL __attribute__((target("pclmul,sse4.1")))
#define VELNOTRA_TARGET_VPCLMUL_AVX2 __attribute__((target("pclmul,sse4.1,avx2,vpclmulqdq")))
#define VELNOTRA_TARGET_VPCLMUL_AVX512 \
    __attribute__((target("pclmul,sse4.1,avx2,avx512f,avx512bw,avx512vl,vpclmulqdq")))

// Hosts of the 32-bit DLL guarantee a 4-byte aligned stack only, while the
// compiler assumes 16 bytes for its vector spills: every export, and every
// kernel entry that a test may call directly, realigns the stack on entry.
// The short CRC text entries are the exception: they spill no vector, are
// reached only from library code on the exports' realigned stack, and their
// out-of-line parts realign for themselves.
// On x86-64 the ABI already aligns it, and the macro is empty.
#if defined(__i386__) && defined(__GNUC__)
#define VELNOTRA_REALIGN_STACK __attribute__((force_align_arg_pointer))
#else
#define VELNOTRA_REALIGN_STACK
#endif

// The vector kernels' block loops run many rounds per call, and their speed
// depends on where the loops fall against 64-byte lines: in the 32-bit DLL
// it moved by up to a third when unrelated code before them grew or shrank.
// Their functions start on a 64-byte line, so that the loops keep the
// placement they were measured with.
#define VELNOTRA_BLOCK_LOOP_ALIGNED __attribute__((aligned(64)))

// Kernels that find a terminator read whole aligned blocks around it: inside
// its page, so nothing can fault, but past the end of the text's own object,
// which AddressSanitizer would report as an overflow and ThreadSanitizer as a
// use of whatever freed object shares those bytes.  The functions that do are
// instrumented by neither.
#define VELNOTRA_READS_AROUND_TEXT __attribute__((no_sanitize_address, no_sanitize_thread))
