/* A host linked by lld-link, MSVC's linker in its LLVM form, against the
 * zip's velnotra.lib alone: no C runtime, no other library, so every symbol
 * it resolves comes from the MSVC import library.  Its entry returns the
 * process's exit code: 0 when the library answers as velnotra.h says, else
 * the number of the step that failed. */
#include "velnotra.h"

int host_main(void) {
    static const char text[] =
        "Gr\xc3\xbc\xc3\x9f"
        "e";
    char scrambled[16] = {0};
    char restored[16] = {0};
    int i;

    if (s0996369("123456789") != 0x29B1) return 1;
    if (i0424204("") != -1) return 2;
    if (p0989916(text) != 5) return 3;
    if (h0141294(0x141) != 0xC1) return 4;
    if (x0798707(text, scrambled) != 0) return 5;
    if (f0252503(scrambled) != 7) return 6;
    if (v0850872(scrambled, restored) != 0) return 7;
    for (i = 0; i < 8; ++i) {
        if (restored[i] != text[i]) return 8;
    }
    return 0;
}
