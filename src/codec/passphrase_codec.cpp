#include "codec/passphrase_codec.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "base/measure.h"
#include "base/wipe.h"
#include "check/crc.h"
#include "codec/codec.h"
#include "codec/codec_kernels.h"
#include "codec/kernel_short.h"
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

// Zero-filled scratch memory from the scratch source, for counts above
// kLargestStackScratchCount: wiped and released on every way out.
class SourceScratch {
  public:
    // bytes() is null when no memory can be had.
    explicit SourceScratch(std::size_t size) noexcept
        : memory_(static_cast<unsigned char*>(scratch_memory.allocate(size))),
          size_(size),
          release_(scratch_memory.release) {}
    ~SourceScratch() {
        if (memory_ == nullptr) return;
        wipe_memory(memory_, size_);
        release_(memory_);
    }
    SourceScratch(const SourceScratch&) = delete;
    SourceScratch& operator=(const SourceScratch&) = delete;

    bool available() const noexcept { return memory_ != nullptr; }
    unsigned char* bytes() const noexcept { return memory_; }

  private:
    unsigned char* memory_;
    std::size_t size_;
    void (*release_)(void*) noexcept;
};

// The call's own stack for counts up to kLargestStackScratchCount: the
// scratch bytes for a count n, and in front of them the profile with the
// passphrase's keys, both wiped on the way out.
//
// The scratch bytes are not zero-filled first, unlike the scratch source's:
// no byte of them is ever read before it is written.  The unscrambler writes
// one byte for every payload byte it consumes, and with all n payload bytes
// present it consumes at least n, so bytes 0 to n - 1, the only ones copied
// out, all hold what it wrote; the bytes after them are only ever written,
// by the unscrambler or by the wipe.
class StackScratch {
  public:
    // The profile of a short count (kShortText bytes at most) starts with
    // the template tables for texts without lead bytes.
    StackScratch(const unsigned char* passphrase, std::size_t n) noexcept : n_(n) {
        // Field by field: a whole profile built aside and copied in comes
        // out as narrow stores read back by wide loads, which stall.
        CodecProfile& profile = area_.profile;
        profile.substitution = &kSubstitutionTable0;
        profile.keys = key_set_for_passphrase(passphrase);
        profile.rotate_left = kRotateLeftBy2;
        profile.header = HeaderKind::kLength;
        profile.tables = n <= kShortText ? passphrase_single_byte_tables(profile.keys) : nullptr;
    }
    ~StackScratch() { wipe_memory(&area_, offsetof(Area, bytes) + unscrambled_size_limit(n_)); }
    StackScratch(const StackScratch&) = delete;
    StackScratch& operator=(const StackScratch&) = delete;

    const CodecProfile& profile() const noexcept { return area_.profile; }
    unsigned char* bytes() noexcept { return area_.bytes; }
    // From here on the kernels build the KeySet's own tables.
    void use_key_set_tables() noexcept { area_.profile.tables = nullptr; }

  private:
    struct Area {
        CodecProfile profile;
        unsigned char bytes[unscrambled_size_limit(kLargestStackScratchCount)];
    };
    Area area_;
    std::size_t n_;
};

// Whether the four header bytes are there: a byte is read only after the
// bytes before it were found not to end the text.
bool holds_header(const unsigned char* text) noexcept {
    return text[0] != 0 && text[1] != 0 && text[2] != 0 && text[3] != 0;
}

// The count a profile-0 header announces, or 0 when the text ends inside its
// header or the count is out of range.
std::size_t announced_count(const unsigned char* text) noexcept {
    if (!holds_header(text)) return 0;
    const std::int32_t count = read_length_header(text);
    if (count <= 0 || count > kLengthHeaderMaxCount) return 0;
    return static_cast<std::size_t>(count);
}

// Bit 7 of b & (b << 1) in every byte b of eight, set for the bytes 0xC0 and
// above; the bit shifted out of one byte lands in bit 0 of the next.
std::uint64_t lead_marks(const unsigned char* at) noexcept {
    std::uint64_t word;
    std::memcpy(&word, at, sizeof word);
    return word & (word << 1) & 0x8080808080808080u;
}

// Whether any of the n bytes is a lead byte: eight bytes a word, the last
// word overlapping the one before it.
bool holds_lead_byte(const unsigned char* bytes, std::size_t n) noexcept {
    if (n < sizeof(std::uint64_t)) {
        unsigned marks = 0;
        for (std::size_t i = 0; i < n; ++i) marks |= bytes[i] & (bytes[i] << 1);
        return (marks & 0x80u) != 0;
    }
    std::uint64_t marks = lead_marks(bytes + n - sizeof(std::uint64_t));
    for (std::size_t i = 0; i + sizeof(std::uint64_t) < n; i += sizeof(std::uint64_t))
        marks |= lead_marks(bytes + i);
    return marks != 0;
}

// The n plain bytes from the scratch area over the text, then the terminator.
void copy_out(const unsigned char* scratch, unsigned char* text, std::size_t n) noexcept {
    std::memcpy(text, scratch, n);
    text[n] = 0;
}

// Unscrambles the n payload bytes, all present, into the scratch area of
// unscrambled_size_limit(n) bytes, then overwrites the text with them.
void unscramble_through(const CodecProfile& profile, unsigned char* text, std::size_t n,
                        unsigned char* scratch) noexcept {
    // The whole payload is unscrambled before the text is overwritten.  All n
    // payload bytes are present, so at least n plain bytes come out.
    unscramble_present_payload(profile, text + kLengthHeaderSize, n, n, scratch);
    copy_out(scratch, text, n);
}

// A count of kShortText bytes at most: the kernel measures the payload as it
// unscrambles it under the template tables, with no tables built, and a
// payload that holds all n bytes and no lead byte (what hosts mostly pass)
// is done.  One with a lead byte, whose sequences the templates do not know,
// is unscrambled again under the KeySet's own tables.
std::int32_t unscramble_short(const unsigned char* passphrase, unsigned char* text,
                              std::size_t n) noexcept {
    StackScratch scratch(passphrase, n);
    const unsigned char* payload = text + kLengthHeaderSize;
    // Fewer than n bytes consumed: the text ends inside its payload.
    if (unscramble_payload_fast(scratch.profile(), payload, n, scratch.bytes()) < n)
        return kCodecFailure;
    if (holds_lead_byte(payload, n)) {
        scratch.use_key_set_tables();
        unscramble_through(scratch.profile(), text, n, scratch.bytes());
        return 0;
    }
    copy_out(scratch.bytes(), text, n);
    return 0;
}

}  // namespace

KeySet key_set_for_passphrase(const unsigned char* passphrase) noexcept {
    return compiled_passphrase_key_set(crc16_ccitt_false_text(passphrase));
}

std::int32_t scramble_with_passphrase(const unsigned char* passphrase, const unsigned char* text,
                                      unsigned char* out) noexcept {
    const PassphraseProfile profile(passphrase);
    return scramble_text(profile.get(), text, out);
}

std::int32_t unscramble_in_place_with_passphrase(const unsigned char* passphrase,
                                                 unsigned char* text) noexcept {
    const std::size_t n = announced_count(text);
    if (n == 0) return kCodecFailure;
    if (n <= kShortText) return unscramble_short(passphrase, text, n);
    // Unscrambling a shorter text in place would clear bytes past its end.
    if (!holds_bytes(text + kLengthHeaderSize, n)) return kCodecFailure;
    if (n <= kLargestStackScratchCount) {
        StackScratch scratch(passphrase, n);
        unscramble_through(scratch.profile(), text, n, scratch.bytes());
        return 0;
    }
    const SourceScratch scratch(unscrambled_size_limit(n));
    if (!scratch.available()) return kCodecFailure;
    const PassphraseProfile profile(passphrase);
    unscramble_through(profile.get(), text, n, scratch.bytes());
    return 0;
}

ScratchMemory replace_scratch_memory(ScratchMemory memory) noexcept {
    const ScratchMemory previous = scratch_memory;
    scratch_memory = memory;
    return previous;
}

}  // namespace velnotra
