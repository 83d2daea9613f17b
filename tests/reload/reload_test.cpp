// Loads and unloads the library thousands of times in one process, drawing
// from the per-thread generator on the loading thread and on a fresh thread
// in every cycle: per-thread state must neither leak nor survive a reload,
// and the library must really unload.
#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace {

using HeaderWriter = std::int32_t (*)(std::int32_t, char*);

// The first draw of a generator in its initial state is 41; the header key
// is 3 + draw % 61, so a fresh generator gives the fourth byte 0x80 | 44.
constexpr std::int32_t kFirstFourthByte = 0x80 | (3 + 41 % 61);
// The second draw of the same sequence is 18467.
constexpr std::int32_t kSecondFourthByte = 0x80 | (3 + 18467 % 61);

class Library {
  public:
    Library() {
#if defined(_WIN32)
        handle_ = LoadLibraryA(VELNOTRA_LIBRARY_PATH);
#else
        handle_ = dlopen(VELNOTRA_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
#endif
    }
    ~Library() {
        if (handle_ == nullptr) return;
#if defined(_WIN32)
        FreeLibrary(handle_);
#else
        dlclose(handle_);
#endif
    }
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

    bool loaded() const {
        return handle_ != nullptr;
    }

    HeaderWriter header_writer() const {
#if defined(_WIN32)
        return reinterpret_cast<HeaderWriter>(
            reinterpret_cast<void*>(GetProcAddress(handle_, "b0388011")));
#else
        return reinterpret_cast<HeaderWriter>(dlsym(handle_, "b0388011"));
#endif
    }

  private:
#if defined(_WIN32)
    HMODULE handle_;
#else
    void* handle_;
#endif
};

bool library_is_resident() {
#if defined(_WIN32)
    return GetModuleHandleA(VELNOTRA_LIBRARY_PATH) != nullptr;
#else
    void* handle = dlopen(VELNOTRA_LIBRARY_PATH, RTLD_NOW | RTLD_NOLOAD);
    if (handle != nullptr) dlclose(handle);
    return handle != nullptr;
#endif
}

// Two draws on the calling thread and two on a fresh one: both give the
// first two draws of the initial state.
::testing::AssertionResult both_threads_start_fresh(HeaderWriter write_header) {
    std::int32_t draws[4] = {0, 0, 0, 0};
    char header[4];
    draws[0] = write_header(5, header);
    draws[1] = write_header(5, header);
    std::thread worker([&] {
        char bytes[4];
        draws[2] = write_header(7, bytes);
        draws[3] = write_header(7, bytes);
    });
    worker.join();
    for (int at = 0; at < 4; ++at) {
        const std::int32_t expected = at % 2 == 0 ? kFirstFourthByte : kSecondFourthByte;
        if (draws[at] != expected)
            return ::testing::AssertionFailure()
                   << "draw " << at % 2 << " on the " << (at < 2 ? "loading" : "fresh")
                   << " thread gave " << draws[at] << ", not " << expected;
    }
    return ::testing::AssertionSuccess();
}

TEST(Reload, LoadAndUnloadWithoutCallsLeavesNothingBehind) {
    for (int cycle = 0; cycle < 100; ++cycle) {
        Library library;
        ASSERT_TRUE(library.loaded());
    }
    EXPECT_FALSE(library_is_resident());
}

TEST(Reload, EveryLoadStartsEveryThreadFromTheInitialState) {
    constexpr int kCycles = 3000;
    for (int cycle = 0; cycle < kCycles; ++cycle) {
        Library library;
        ASSERT_TRUE(library.loaded()) << "cycle " << cycle;
        const HeaderWriter write_header = library.header_writer();
        ASSERT_NE(write_header, nullptr);

        ASSERT_TRUE(both_threads_start_fresh(write_header)) << "cycle " << cycle;
    }
    EXPECT_FALSE(library_is_resident());
}

#if defined(_WIN32)
// The per-thread state lives in a TLS slot that the library takes when it
// loads: the lowest free one, which the host decides.  With the host holding
// every slot below a growing mark, the library's slot goes from the thread
// block's own slots on into the expansion slots; either way every thread
// draws its own sequence and no slot of the host changes.
TEST(Reload, AnyTlsSlotKeepsThePerThreadSequence) {
    std::vector<DWORD> host_slots;
    const auto marker = [](DWORD index) {
        return reinterpret_cast<void*>(static_cast<std::uintptr_t>(0x5A000000u + index));
    };
    const auto markers_kept = [&] {
        for (const DWORD index : host_slots)
            if (TlsGetValue(index) != marker(index)) return false;
        return true;
    };
    for (DWORD lowest_free = 56; lowest_free <= 72; ++lowest_free) {
        while (host_slots.empty() || host_slots.back() + 1 < lowest_free) {
            const DWORD index = TlsAlloc();
            ASSERT_NE(index, TLS_OUT_OF_INDEXES);
            host_slots.push_back(index);
        }
        for (const DWORD index : host_slots) TlsSetValue(index, marker(index));
        Library library;
        ASSERT_TRUE(library.loaded()) << "host slots up to " << host_slots.back();
        const HeaderWriter write_header = library.header_writer();
        ASSERT_NE(write_header, nullptr);
        // A slot of the host's taken after the library's: the one right
        // above it, unless the library's runtime took that one too.
        const DWORD above = TlsAlloc();
        ASSERT_NE(above, TLS_OUT_OF_INDEXES);
        TlsSetValue(above, marker(above));
        EXPECT_TRUE(both_threads_start_fresh(write_header))
            << "host slots up to " << host_slots.back();
        EXPECT_TRUE(markers_kept()) << "host slots up to " << host_slots.back();
        EXPECT_EQ(TlsGetValue(above), marker(above)) << "host slot " << above;
        TlsFree(above);
    }
    for (const DWORD index : host_slots) TlsFree(index);
}
#endif

}  // namespace
