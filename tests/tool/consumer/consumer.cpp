// A C++ host built against an installed velnotra: it includes only the
// installed velnotra.hpp and links the installed library, through the CMake
// package or through pkg-config.  It walks a text down the typical road
// (start call, profile-4 scramble, file, unscramble), checks that a guard
// and a file error arrive as exceptions, and exits 0 when every step
// answers as the wrapper says.
#include <cstdio>
#include <stdexcept>
#include <string>
#include <system_error>

#include "velnotra.hpp"

namespace {

int fail(const char* step) {
    std::fprintf(stderr, "consumer (C++): %s failed\n", step);
    return 1;
}

}  // namespace

int main() {
    const std::string text =
        "Gr\xc3\xbc\xc3\x9f"
        "e, C++ consumer";
    const std::string path = "consumer-road-cpp.vn";
    try {
        velnotra::start(1);
        const velnotra::bytes scrambled = velnotra::scramble(text, 4);
        if (velnotra::read_length_header(scrambled) != static_cast<int>(text.size()))
            return fail("read_length_header");
        velnotra::write_file(scrambled, path);
        if (velnotra::file_size(path) != scrambled.size()) return fail("file_size");
        const velnotra::bytes read = velnotra::read_file(path);
        std::remove(path.c_str());
        if (velnotra::unscramble(read, 4) != text) return fail("the round trip");
        if (velnotra::crc16("123456789") != 0x29B1) return fail("crc16");
    } catch (const std::exception& error) {
        std::fprintf(stderr, "consumer (C++): %s\n", error.what());
        return 1;
    }
    try {
        velnotra::scramble(std::string(128, 'a'), 3);
        return fail("the length guard");
    } catch (const std::invalid_argument&) {
    }
    try {
        velnotra::read_file("consumer-no-such-file");
        return fail("the missing file");
    } catch (const std::system_error& error) {
        if (error.code() != std::errc::no_such_file_or_directory) return fail("the file error");
    }
    std::printf("consumer (C++): velnotra %s answered\n", velnotra::version.data());
    return 0;
}
