// A scratch directory per test for the file helper tests, and small
// independent ways to put bytes into files and get them out again (the C
// runtime, not the helpers under test).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#if defined(_WIN32)
#include <process.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace velnotra_test {

#if defined(_WIN32)
inline constexpr char kPathSeparator = '\\';
#else
inline constexpr char kPathSeparator = '/';
#endif

// A fresh, empty directory in the system's temporary directory, removed
// with everything in it when the test ends.  Its path is plain ASCII.
class ScratchDir {
  public:
    ScratchDir() {
#if defined(_WIN32)
        const long process = static_cast<long>(_getpid());
#else
        const long process = static_cast<long>(getpid());
#endif
        const std::filesystem::path base = std::filesystem::temp_directory_path();
        for (int attempt = 0;; ++attempt) {
            std::filesystem::path candidate = base / ("velnotra-files-" + std::to_string(process) +
                                                      "-" + std::to_string(attempt));
            if (std::filesystem::create_directory(candidate)) {
                dir_ = candidate;
                break;
            }
        }
    }
    ~ScratchDir() {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    // The directory itself, without a trailing separator.
    std::string dir() const {
        return dir_.string();
    }
    // A path inside the directory; name may hold further separators.
    std::string path(const std::string& name) const {
        return dir() + kPathSeparator + name;
    }

  private:
    std::filesystem::path dir_;
};

inline void put_file(const std::string& path, const std::string& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr) << path;
    EXPECT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
    EXPECT_EQ(std::fclose(file), 0);
}

// The file's bytes; "<missing>" when it cannot be opened.
inline std::string file_contents(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return "<missing>";
    std::string bytes;
    char chunk[4096];
    for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, file)) > 0;)
        bytes.append(chunk, got);
    std::fclose(file);
    return bytes;
}

inline bool path_exists(const std::string& path) {
    std::error_code ignored;
    return std::filesystem::exists(std::filesystem::path(path), ignored);
}

}  // namespace velnotra_test
