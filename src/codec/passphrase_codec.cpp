#include "codec/passphrase_codec.h"

#include <cstdlib>
#include <cstring>

#include "base/measure.h"
#include "base/wipe.h"
#include "check/crc.h"
#include "codec/codec.h"
#include "codec/codec_kernels.h"
#include "codec/length_header.h"
#include "codec/profiles.h"

namespace velnotra {

namespace {

void* heap_allocate(std::size_t size) noexcept {
    return std::calloc(size, 1);
}
void heap_release(void* memory) noexcept {
    std::free(memory);
}

// Constant-initialised: no code runs at load time for it.
ScratchMemory scratch_memory = {heap_allocate, heap_release};

// The profile-0 parameters with a passphrase's keys, wiped when done.
class PassphraseProfile {
  public:
    explicit PassphraseProfile(const unsigned char* passphrase) noexcept
        : profile_(passphrase_profile(key_set_for_passphrase(passphrase))) {}
    ~PassphraseProfile() { wipe_memory(profile_.keys.data(), profile_.keys.size()); }
    PassphraseProfile(const PassphraseProfile&) = delete;
    PassphraseProfile& operator=(const PassphraseProfile&) = delete;

    const CodecProfile& get() const noexcept { return profile_; }

  private:
    CodecProfile profile_;
};

// Zero-filled scratch memory, wiped on every way out: memory of the call's
// own stack for counts up to kLargestStackScratchCount, beyond them memory
// from the scratch source, released after the wipe.
class ScratchArea {
  public:
    // From the scratch source; bytes() is null when none can be had.
    explicit ScratchArea(std::size_t size) noexcept
        : memory_(static_cast<unsigned char*>(scratch_memory.allocate(size))),
          size_(size),
          release_(scratch_memory.release) {}
    // Over the first size bytes of the caller's stack memory.
    ScratchArea(unsigned char* stack, std::size_t size) noexcept
        : memory_(stack), size_(size), release_(nullptr) {
        std::memset(memory_, 0, size_);
    }
    ~ScratchArea() {
        if (memory_ == nullptr) return;
        wipe_memory(memory_, size_);
        if (release_ != nullptr) release_(memory_);
    }
    ScratchArea(const ScratchArea&) = delete;
    ScratchArea& operator=(const ScratchArea&) = delete;

    bool available() const noexcept { return memory_ != nullptr; }
    unsigned char* bytes() const noexcept { return memory_; }

  private:
    unsigned char* memory_;
    std::size_t size_;
    void (*release_)(void*) noexcept;
};

// Whether the four header bytes are there: a byte is read only after the
// bytes before it were found not to end the text.
bool holds_header(const unsigned char* text) noexcept {
    return text[0] != 0 && text[1] != 0 && text[2] != 0 && text[3] != 0;
}

// The count of a profile-0 text that holds all it announces, or 0.
std::size_t checked_count(const unsigned char* text) noexcept {
    if (!holds_header(text)) return 0;
    const std::int32_t count = read_length_header(text);
    if (count <= 0 || count > kLengthHeaderMaxCount) return 0;
    const auto n = static_cast<std::size_t>(count);
    // Unscrambling a shorter text in place would clear bytes past its end.
    if (!holds_bytes(text + kLengthHeaderSize, n)) return 0;
    return n;
}

// Unscrambles the n payload bytes into the zero-filled scratch area of
// unscrambled_size_limit(n) bytes, then overwrites the text with them.
std::int32_t unscramble_through(const unsigned char* passphrase, unsigned char* text, std::size_t n,
                                unsigned char* scratch) noexcept {
    const PassphraseProfile profile(passphrase);
    // The whole payload is unscrambled before the text is overwritten.  All n
    // payload bytes are present, so at least n plain bytes come out.
    unscramble_present_payload(profile.get(), text + kLengthHeaderSize, n, n, scratch);
    // Bytes 0 to n: the plain bytes, then the terminator.
    std::memcpy(text, scratch, n);
    text[n] = 0;
    return 0;
}

}  // namespace

KeySet key_set_for_passphrase(const unsigned char* passphrase) noexcept {
    return passphrase_key_set(crc16_ccitt_false(passphrase, measure_text(passphrase)));
}

std::int32_t scramble_with_passphrase(const unsigned char* passphrase, const unsigned char* text,
                                      unsigned char* out) noexcept {
    const PassphraseProfile profile(passphrase);
    return scramble_text(profile.get(), text, out);
}

std::int32_t unscramble_in_place_with_passphrase(const unsigned char* passphrase,
                                                 unsigned char* text) noexcept {
    const std::size_t n = checked_count(text);
    if (n == 0) return kCodecFailure;
    if (n <= kLargestStackScratchCount) {
        unsigned char stack[unscrambled_size_limit(kLargestStackScratchCount)];
        const ScratchArea scratch(stack, unscrambled_size_limit(n));
        return unscramble_through(passphrase, text, n, scratch.bytes());
    }
    const ScratchArea scratch(unscrambled_size_limit(n));
    if (!scratch.available()) return kCodecFailure;
    return unscramble_through(passphrase, text, n, scratch.bytes());
}

ScratchMemory replace_scratch_memory(ScratchMemory memory) noexcept {
    const ScratchMemory previous = scratch_memory;
    scratch_memory = memory;
    return previous;
}

}  // namespace velnotra
