// Byte strings written as lists of byte values, for the text utility tests:
// hex escapes in string literals swallow the letters that follow them.
#pragma once

#include <initializer_list>
#include <string>

namespace velnotra_test {

inline std::string byte_string(std::initializer_list<unsigned> values) {
    std::string bytes;
    for (unsigned value : values) bytes.push_back(static_cast<char>(value));
    return bytes;
}

// Shows a byte string in hex for failure messages.
inline std::string hex(const std::string& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char byte : bytes) {
        if (!out.empty()) out.push_back(' ');
        out.push_back(digits[byte >> 4]);
        out.push_back(digits[byte & 0xF]);
    }
    return out.empty() ? "(empty)" : out;
}

}  // namespace velnotra_test
