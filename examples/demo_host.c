/* A host that loads velnotra at run time (dlopen or LoadLibrary), looks its
 * functions up by name and walks a text through the library the way a
 * host stores and loads text: a start call, a profile-4 scramble written to
 * a file, the file measured and read back (held against writers, so that it
 * cannot grow between the two calls), and the text unscrambled.  A
 * profile-3 round trip with its one-byte count header comes first. */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Any function pointer; converted to the real type after the lookup. */
typedef void (*any_fn)(void);

#if defined(_WIN32)
#include <windows.h>
typedef HMODULE library_t;
#define CALL __cdecl
static library_t open_library(const char* path) {
    return LoadLibraryA(path);
}
static any_fn find_symbol(library_t lib, const char* name) {
    return (any_fn)GetProcAddress(lib, name);
}
static void close_library(library_t lib) {
    FreeLibrary(lib);
}

/* A handle that shares reading only: it cannot be opened while anyone holds
 * the file for writing, and no writer can open the file while it is held. */
typedef HANDLE hold_t;
static int hold_file(const char* file, hold_t* hold) {
    *hold = CreateFileA(file, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING,
                        FILE_ATTRIBUTE_NORMAL, NULL);
    return *hold != INVALID_HANDLE_VALUE;
}
static void release_file(hold_t hold) {
    CloseHandle(hold);
}
#else
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
typedef void* library_t;
#define CALL
static library_t open_library(const char* path) {
    return dlopen(path, RTLD_NOW);
}
static any_fn find_symbol(library_t lib, const char* name) {
    /* dlsym returns an object pointer; copy its bits, as POSIX allows. */
    void* symbol = dlsym(lib, name);
    any_fn fn;
    memcpy(&fn, &symbol, sizeof fn);
    return fn;
}
static void close_library(library_t lib) {
    dlclose(lib);
}

/* A shared flock: it keeps out the library's own writers (q0197935 takes an
 * exclusive one) and other programs that lock, not those that do not. */
typedef int hold_t;
static int hold_file(const char* file, hold_t* hold) {
    *hold = open(file, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (*hold < 0) return 0;
    if (flock(*hold, LOCK_SH | LOCK_NB) == 0) return 1;
    close(*hold);
    return 0;
}
static void release_file(hold_t hold) {
    close(hold);
}
#endif

typedef int32_t(CALL* text_out_fn)(const char* text, char* out);
typedef int32_t(CALL* text_fn)(const char* text);
typedef int32_t(CALL* int_fn)(int32_t value);
typedef int32_t(CALL* write_file_fn)(const char* text, const char* path);

static void print_hex(const char* label, const char* bytes, size_t size) {
    size_t i;
    printf("  %-20s", label);
    for (i = 0; i < size && i < 24; ++i) printf(" %02X", (unsigned)(unsigned char)bytes[i]);
    printf("%s\n", size > 24 ? " ..." : "");
}

static any_fn need(library_t lib, const char* name) {
    any_fn fn = find_symbol(lib, name);
    if (!fn) {
        fprintf(stderr, "the library lacks %s\n", name);
        exit(1);
    }
    return fn;
}

/* Reads a whole file into a buffer of its own (free it), or gives NULL.
 * n0675811 is told no buffer size and measures the file again, so the file
 * is held against writers from before u0181676 until n0675811 returns, and
 * only the result size + 1 is accepted. */
static char* load_file(library_t lib, const char* file) {
    hold_t hold;
    int32_t size, got = -1;
    char* out = NULL;
    if (!hold_file(file, &hold)) {
        fprintf(stderr, "cannot hold %s against writers\n", file);
        return NULL;
    }
    size = ((text_fn)need(lib, "u0181676"))(file);
    printf("  u0181676 -> %d bytes\n", (int)size);
    if (size >= 0) out = calloc((size_t)size + 1, 1);
    if (out) got = ((text_out_fn)need(lib, "n0675811"))(file, out);
    release_file(hold);
    printf("  n0675811 -> %d\n", (int)got);
    if (size < 0 || got != size + 1) {
        free(out);
        return NULL;
    }
    return out;
}

int main(int argc, char** argv) {
    const char* path = argc > 1 ? argv[1] : VELNOTRA_LIBRARY_PATH;
    const char* text = "Grüße, 世界! velnotra";
    const char* file = "velnotra-demo.bin";
    size_t n = strlen(text);
    char *scrambled = calloc(n + 5, 1), *plain = calloc(n + 6, 1), *loaded;
    library_t lib = open_library(path);
    int32_t result;
    int same;

    if (!lib || !scrambled || !plain) {
        fprintf(stderr, "cannot load %s\n", path);
        return 1;
    }
    printf("loaded %s\n", path);
    printf("text (%u bytes, %d characters): %s\n", (unsigned)n,
           (int)((text_fn)need(lib, "p0989916"))(text), text);
    print_hex("bytes:", text, n);

    printf("profile 3, one-byte count header:\n");
    result = ((text_out_fn)need(lib, "v0943163"))(text, scrambled);
    printf("  v0943163 -> %d\n", (int)result);
    print_hex("scrambled:", scrambled, n + 1);
    result = ((text_out_fn)need(lib, "n0347722"))(scrambled, plain);
    printf("  n0347722 -> %d: %s\n", (int)result, plain);

    printf("profile 4, the typical road through a file:\n");
    printf("  start call o0505139(1) -> %d\n", (int)((int_fn)need(lib, "o0505139"))(1));
    memset(scrambled, 0, n + 5);
    memset(plain, 0, n + 6);
    result = ((text_out_fn)need(lib, "x0798707"))(text, scrambled);
    printf("  x0798707 -> %d, header says %d bytes\n", (int)result,
           (int)((text_fn)need(lib, "f0252503"))(scrambled));
    print_hex("scrambled:", scrambled, n + 4);
    printf("  q0197935 wrote %s -> %d\n", file,
           (int)((write_file_fn)need(lib, "q0197935"))(scrambled, file));
    loaded = load_file(lib, file);
    if (!loaded) return 1;
    result = ((text_out_fn)need(lib, "v0850872"))(loaded, plain);
    printf("  v0850872 -> %d: %s\n", (int)result, plain);
    same = strcmp(plain, text) == 0;
    printf("%s\n", same ? "the text came back unchanged" : "MISMATCH");
    remove(file);

    free(loaded);
    free(plain);
    free(scrambled);
    close_library(lib);
    return same ? 0 : 1;
}
