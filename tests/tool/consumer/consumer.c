/* A host built against an installed velnotra: it includes velnotra.h from the
 * installed tree and links the installed library, here through the CMake
 * package or through pkg-config.  It walks a text down the typical road
 * (start call, profile-4 scramble, file, unscramble) and exits 0 when every
 * step answers as the header says. */
#include <stdio.h>
#include <string.h>

#include "velnotra.h"

static int fail(const char* step) {
    fprintf(stderr, "consumer: %s failed\n", step);
    return 1;
}

int main(void) {
    static const char text[] =
        "Gr\xc3\xbc\xc3\x9f"
        "e, consumer";
    const char* path = "consumer-road.vn";
    char scrambled[sizeof text + 4] = {0};
    char read_back[sizeof text + 4] = {0};
    char restored[sizeof text] = {0};
    const int32_t n = (int32_t)strlen(text);

    o0505139(1);
    if (x0798707(text, scrambled) != 0) return fail("x0798707");
    if (f0252503(scrambled) != n) return fail("f0252503");
    if (q0197935(scrambled, path) != n + 5) return fail("q0197935");
    if (u0181676(path) != n + 4) return fail("u0181676");
    if (n0675811(path, read_back) != n + 5) return fail("n0675811");
    if (v0850872(read_back, restored) != 0) return fail("v0850872");
    remove(path);
    if (memcmp(restored, text, sizeof text) != 0) return fail("the round trip");
    if (s0996369("123456789") != 0x29B1) return fail("s0996369");
    printf("consumer: velnotra answered\n");
    return 0;
}
