#include "codec/passphrase_codec.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "base/measure.h"
#include "base/platform.h"
#include "base/wipe.h"
#include "check/crc.h"
#include "codec/codec.h"
#include "codec/codec_kernels.h"
#include "codec/kernel_short.h"
#include "codec/length_header.h"
#include "codec/profiles.h"

#if VELNOTRA_X86
#include <emmintrin.h>
#endif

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

// --- the short path's passes over its few bytes
//
// They cover at most unscrambled_size_limit(kShortText) bytes, where calling
// the C library (measuring, memcpy, memset) costs more than the work itself,
// most of all in the DLL.  So the x86 builds go 16 bytes at a time, and
// measure the payload and look for lead bytes in one pass.

#if VELNOTRA_X86
inline constexpr std::size_t kVector = 16;

VELNOTRA_TARGET_SSE2 inline __m128i load_vector(const unsigned char* at) noexcept {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}

VELNOTRA_TARGET_SSE2 inline void store_vector(unsigned char* at, __m128i bytes) noexcept {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(at), bytes);
}

// Whether the bytes of the aligned 16-byte block that holds the first of the
// bytes hold a lead byte (bit 7 of b & (b + b) set) before a zero byte and
// before the n-th byte.  One aligned block never reaches into another page.
VELNOTRA_TARGET_SSE2 VELNOTRA_READS_AROUND_TEXT bool first_block_holds_lead(
    const unsigned char* bytes, std::size_t n) noexcept {
    const auto skip = static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(bytes) & 15u);
    const __m128i block = _mm_load_si128(reinterpret_cast<const __m128i*>(bytes - skip));
    const auto zeros =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, _mm_setzero_si128()))) >>
        skip;
    const auto leads = static_cast<unsigned>(
                           _mm_movemask_epi8(_mm_and_si128(block, _mm_add_epi8(block, block)))) >>
                       skip;
    // The first end, if any, else bit 16.  Its position comes from a count
    // of trailing zeros and not from bit arithmetic on the whole mask: the
    // bits above the first end stem from bytes past the text, unset memory as
    // far as a memory checker knows, and so the result must not depend on
    // them even in how it is computed.
    const unsigned ends = zeros | (n < kVector ? 1u << n : 0u) | (1u << kVector);
    const unsigned counted = (1u << __builtin_ctz(ends)) - 1u;
    return (leads & counted) != 0;
}

// Bit 7 of b & (b + b) in every byte b, as lead_marks below.
VELNOTRA_TARGET_SSE2 inline __m128i lead_marks_of_vector(const unsigned char* at) noexcept {
    const __m128i bytes = load_vector(at);
    return _mm_and_si128(bytes, _mm_add_epi8(bytes, bytes));
}

// n >= 16.
VELNOTRA_TARGET_SSE2 bool holds_lead_byte_by_vectors(const unsigned char* bytes,
                                                     std::size_t n) noexcept {
    const std::size_t last = n - kVector;
    __m128i marks = lead_marks_of_vector(bytes + last);
    for (std::size_t i = 0; i < last; i += kVector)
        marks = _mm_or_si128(marks, lead_marks_of_vector(bytes + i));
    return _mm_movemask_epi8(marks) != 0;
}

// n >= 16, the areas apart.
VELNOTRA_TARGET_SSE2 void copy_by_vectors(unsigned char* to, const unsigned char* from,
                                          std::size_t n) noexcept {
    const std::size_t last = n - kVector;
    for (std::size_t i = 0; i < last; i += kVector) store_vector(to + i, load_vector(from + i));
    store_vector(to + last, load_vector(from + last));
}

// size >= 16; stores the wipe cannot lose, as wipe_memory's.
VELNOTRA_TARGET_SSE2 void wipe_by_vectors(unsigned char* area, std::size_t size) noexcept {
    // Hidden from the compiler, the zeros keep it from turning the loop
    // into a string instruction, whose start-up costs more than the stores.
    __m128i zero = _mm_setzero_si128();
    __asm__("" : "+x"(zero));
    const std::size_t last = size - kVector;
    for (std::size_t i = 0; i < last; i += kVector) store_vector(area + i, zero);
    store_vector(area + last, zero);
    __asm__ __volatile__("" : : "r"(area) : "memory");
}
#endif

// Whether the passes below go by SSE2: with the kernels that need it, every
// vector kernel, so that the word forms run with the scalar and reference
// kernels, in tests too.
bool moves_by_vectors() noexcept {
#if VELNOTRA_X86
    return codec_kernel_in_use_has_vectors();
#else
    return false;
#endif
}

// Words of the machine's width, so that the 32-bit build keeps them in one
// register each.
using Word = std::uintptr_t;
inline constexpr Word kTopBits = ~Word{0} / 0xFFu * 0x80u;

// Bit 7 of b & (b << 1) in every byte b of a word, set for the bytes 0xC0
// and above; the bit shifted out of one byte lands in bit 0 of the next.
Word lead_marks(const unsigned char* at) noexcept {
    Word word;
    std::memcpy(&word, at, sizeof word);
    return word & (word << 1) & kTopBits;
}

// Whether any of the n bytes is a lead byte: a word at a time, the last
// word overlapping the one before it.
bool holds_lead_byte(const unsigned char* bytes, std::size_t n, bool vectors) noexcept {
#if VELNOTRA_X86
    if (n >= kVector && vectors) return holds_lead_byte_by_vectors(bytes, n);
#else
    (void)vectors;
#endif
    if (n < sizeof(Word)) {
        unsigned marks = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const unsigned byte = bytes[i];
            marks |= byte & (byte << 1);
        }
        return (marks & 0x80u) != 0;
    }
    Word marks = lead_marks(bytes + n - sizeof(Word));
    for (std::size_t i = 0; i + sizeof(Word) < n; i += sizeof(Word)) marks |= lead_marks(bytes + i);
    return marks != 0;
}

// Two moves of size bytes each, the second ending at n: n is from size to
// 2 * size.
template <std::size_t size>
void copy_both_ends(unsigned char* to, const unsigned char* from, std::size_t n) noexcept {
    unsigned char first[size];
    unsigned char second[size];
    std::memcpy(first, from, size);
    std::memcpy(second, from + n - size, size);
    std::memcpy(to, first, size);
    std::memcpy(to + n - size, second, size);
}

// n bytes of the scratch area to the text.
void copy_few(unsigned char* to, const unsigned char* from, std::size_t n, bool vectors) noexcept {
#if VELNOTRA_X86
    if (n >= kVector && vectors) return copy_by_vectors(to, from, n);
#else
    (void)vectors;
#endif
    if (n >= 16) return static_cast<void>(std::memcpy(to, from, n));
    if (n >= 8) return copy_both_ends<8>(to, from, n);
    if (n >= 4) return copy_both_ends<4>(to, from, n);
    for (std::size_t i = 0; i < n; ++i) to[i] = from[i];
}

// size >= 16.
void wipe_few(void* area, std::size_t size, bool vectors) noexcept {
#if VELNOTRA_X86
    if (vectors) return wipe_by_vectors(static_cast<unsigned char*>(area), size);
#else
    (void)vectors;
#endif
    wipe_memory(area, size);
}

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
    // With single_byte_tables the profile's tables are the template, for a
    // payload without lead bytes (set_passphrase_profile); with vectors the
    // wipe goes by wipe_few.
    StackScratch(std::uint16_t passphrase_crc, std::size_t n, bool single_byte_tables,
                 bool vectors) noexcept
        : n_(n), vectors_(vectors) {
        set_passphrase_profile(area_.profile, passphrase_crc, single_byte_tables);
    }
    ~StackScratch() {
        // The profile, then six scratch bytes or more.
        wipe_few(&area_, offsetof(Area, bytes) + unscrambled_size_limit(n_), vectors_);
    }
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
    bool vectors_;
};

// Unscrambles the n payload bytes, all present, into the scratch area of
// unscrambled_size_limit(n) bytes.  The whole payload is unscrambled before
// the text is overwritten; all n payload bytes are present, so at least n
// plain bytes come out.
void unscramble_into(const CodecProfile& profile, const unsigned char* text, std::size_t n,
                     unsigned char* scratch) noexcept {
    unscramble_present_payload(profile, text + kLengthHeaderSize, n, n, scratch);
}

// Whether the payload surely holds a lead byte, from its first bytes, before
// anything else reads it.
bool leads_up_front(const unsigned char* payload, std::size_t n, bool vectors) noexcept {
#if VELNOTRA_X86
    return vectors && first_block_holds_lead(payload, n);
#else
    (void)payload;
    (void)n;
    (void)vectors;
    return false;
#endif
}

// A count of kShortText bytes at most, through the scratch area: the kernel
// measures the payload as it unscrambles it, under the template tables
// unless a lead byte has been seen, and a payload whose lead bytes come later
// is unscrambled again under tables built for the KeySet.  Out of line, so
// that the payloads without lead bytes set up no frame for the scratch area.
__attribute__((noinline)) std::int32_t unscramble_short_through_scratch(
    std::uint16_t passphrase_crc, bool refused, unsigned char* text, std::size_t n) noexcept {
    const unsigned char* payload = text + kLengthHeaderSize;
    const bool vectors = moves_by_vectors();
    const bool leads_seen = refused || leads_up_front(payload, n, vectors);
    StackScratch scratch(passphrase_crc, n, !leads_seen, vectors);
    // Fewer than n bytes consumed: the text ends inside its payload.
    if (unscramble_payload_fast(scratch.profile(), payload, n, scratch.bytes()) < n)
        return kCodecFailure;
    if (!leads_seen && holds_lead_byte(payload, n, vectors)) {
        scratch.use_key_set_tables();
        unscramble_into(scratch.profile(), text, n, scratch.bytes());
    }
    copy_few(text, scratch.bytes(), n, vectors);
    text[n] = 0;
    return 0;
}

// A count of kShortText bytes at most.  A payload without lead bytes (what
// hosts mostly pass) needs of the KeySet only the low three bits of K[3],
// which pick the template tables; a kernel that loads every byte of it
// before it stores any unscrambles it straight over the text, with no
// scratch area, no tables built and no key material in memory.  Any other
// payload goes through the scratch area.  The passphrase's CRC comes before
// the first look at the payload, because a payload the host has just written
// makes the first wide loads of it wait for the host's narrower stores: work
// that does not read it fills that wait.
std::int32_t unscramble_short(const unsigned char* passphrase, unsigned char* text,
                              std::size_t n) noexcept {
    const std::uint16_t passphrase_crc = crc16_ccitt_false_text(passphrase);
    const SinglesResult singles = unscramble_singles_fast(
        passphrase_single_byte_tables(passphrase_crc), text + kLengthHeaderSize, n, text);
    if (singles != SinglesResult::done)
        return unscramble_short_through_scratch(passphrase_crc, singles == SinglesResult::refused,
                                                text, n);
    text[n] = 0;
    return 0;
}

// A count above kShortText, on the stack up to kLargestStackScratchCount.
__attribute__((noinline)) std::int32_t unscramble_long(const unsigned char* passphrase,
                                                       unsigned char* text, std::size_t n) noexcept;

// The n plain bytes from the scratch area over the text, then the terminator.
void copy_out(const unsigned char* scratch, unsigned char* text, std::size_t n) noexcept {
    std::memcpy(text, scratch, n);
    text[n] = 0;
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
    return unscramble_long(passphrase, text, n);
}

namespace {

std::int32_t unscramble_long(const unsigned char* passphrase, unsigned char* text,
                             std::size_t n) noexcept {
    // Unscrambling a shorter text in place would clear bytes past its end.
    if (!holds_bytes(text + kLengthHeaderSize, n)) return kCodecFailure;
    if (n <= kLargestStackScratchCount) {
        StackScratch scratch(crc16_ccitt_false_text(passphrase), n, false, false);
        unscramble_into(scratch.profile(), text, n, scratch.bytes());
        copy_out(scratch.bytes(), text, n);
        return 0;
    }
    const SourceScratch scratch(unscrambled_size_limit(n));
    if (!scratch.available()) return kCodecFailure;
    const PassphraseProfile profile(passphrase);
    unscramble_into(profile.get(), text, n, scratch.bytes());
    copy_out(scratch.bytes(), text, n);
    return 0;
}

}  // namespace

ScratchMemory replace_scratch_memory(ScratchMemory memory) noexcept {
    const ScratchMemory previous = scratch_memory;
    scratch_memory = memory;
    return previous;
}

}  // namespace velnotra
