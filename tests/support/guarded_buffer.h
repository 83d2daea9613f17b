// Buffers that end exactly at an inaccessible page, so that any read or
// write past their last byte faults at once instead of going unnoticed.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

namespace velnotra_test {

class GuardedBuffer {
  public:
    // A writable buffer of size bytes (size may be 0) whose end touches a
    // no-access page.  With guard_front it starts right after a no-access
    // page instead (and its end touches the back guard only for whole pages).
    explicit GuardedBuffer(std::size_t size, bool guard_front = false);
    // A buffer holding exactly the given bytes.
    static GuardedBuffer with_bytes(const void* data, std::size_t size, bool guard_front = false);
    static GuardedBuffer with_bytes(const std::string& bytes, bool guard_front = false) {
        return with_bytes(bytes.data(), bytes.size(), guard_front);
    }
    // A NUL-terminated text whose terminator is the buffer's last byte.
    static GuardedBuffer text(const std::string& bytes, bool guard_front = false);

    GuardedBuffer(GuardedBuffer&& other) noexcept;
    GuardedBuffer& operator=(GuardedBuffer&&) = delete;
    GuardedBuffer(const GuardedBuffer&) = delete;
    GuardedBuffer& operator=(const GuardedBuffer&) = delete;
    ~GuardedBuffer();

    char* data() noexcept { return data_; }
    const char* data() const noexcept { return data_; }
    unsigned char* bytes() noexcept { return reinterpret_cast<unsigned char*>(data_); }
    std::size_t size() const noexcept { return size_; }
    std::string str() const { return std::string(data_, size_); }
    void fill(unsigned char value) noexcept { std::memset(data_, value, size_); }

    // Makes the whole mapping read-only (for inputs that must not be written).
    void make_read_only();

  private:
    GuardedBuffer() = default;
    char* base_ = nullptr;
    std::size_t mapped_ = 0;
    std::size_t front_ = 0;
    char* data_ = nullptr;
    std::size_t size_ = 0;
};

}  // namespace velnotra_test
