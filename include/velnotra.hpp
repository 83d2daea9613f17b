// velnotra.hpp - a C++17 interface over the C functions of velnotra.h.
//
// Header-only: it calls nothing but the 29 exported functions, so it works
// against velnotra.dll and libvelnotra.so alike.  Texts go in as
// std::string_view and come out as std::string; scrambled and other binary
// results come out as std::vector<std::byte>.  Every buffer is sized by the
// rules in velnotra.h, so a host never sizes one itself.
//
// Failures are exceptions:
//  - std::invalid_argument for input the library would take but not do what
//    the caller means with: a zero byte inside a text (the library's texts
//    end at their first), an empty text to scramble, a text longer than its
//    profile's header carries, a text that would not come back from
//    unscrambling, a scrambled text shorter than its header announces, ...
//    The guards that refuse data the caller may still want (truncation,
//    lossy scrambling, an empty passphrase) each have an opt-in: the flags
//    of velnotra::allow.
//  - std::system_error for the file helpers.  The library reports only -1
//    and sets no errno, so after a failure the wrapper looks at the path
//    itself (stat, and an open that neither creates nor truncates) and
//    reports what it finds in std::generic_category():
//    no_such_file_or_directory, is_a_directory, not_a_directory,
//    permission_denied, file_too_large (beyond what the library measures
//    or reads), invalid_argument (not a regular file), or io_error when the
//    path looks fine now (a failed read or write, a full disk, a holder that
//    let go since).
//  - std::bad_alloc when memory runs out, in the wrapper or in the library.
// An ordinary "nothing there" is a std::optional (trim).
//
// Scrambling is obfuscation, not encryption.
#ifndef VELNOTRA_HPP
#define VELNOTRA_HPP

#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "velnotra.h"

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>
#include <sys/types.h>
#else
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace velnotra {

// "MAJOR.MINOR.PATCH" of the header (VELNOTRA_VERSION_STRING).
inline constexpr std::string_view version = VELNOTRA_VERSION_STRING;

using bytes = std::vector<std::byte>;

// Opt-ins past the guards; combine with |.
enum class allow : unsigned {
    nothing = 0,
    truncation = 1,        // keep what fits and drop the rest instead of refusing
    lossy = 2,             // scramble text that would not come back exactly
    empty_passphrase = 4,  // unscramble profile 0 under the empty passphrase
};

constexpr allow operator|(allow a, allow b) noexcept {
    return static_cast<allow>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}

constexpr bool allows(allow given, allow flag) noexcept {
    return (static_cast<unsigned>(given) & static_cast<unsigned>(flag)) != 0;
}

namespace detail {

[[noreturn]] inline void refuse(const std::string& why) {
    throw std::invalid_argument("velnotra: " + why);
}

inline std::string hex_byte(unsigned char byte) {
    static const char digits[] = "0123456789abcdef";
    return std::string("0x") + digits[byte >> 4] + digits[byte & 0x0F];
}

// A NUL-terminated copy of a text; a zero byte inside it would end the text
// early for the library, so it is refused.
inline std::string terminated(std::string_view text, const char* what) {
    const std::size_t zero = text.find('\0');
    if (zero != std::string_view::npos) {
        refuse(std::string(what) + " holds a zero byte at offset " + std::to_string(zero) +
               "; the library's texts end at their first zero byte");
    }
    return std::string(text);
}

inline std::string_view as_chars(const bytes& data) noexcept {
    return {reinterpret_cast<const char*>(data.data()), data.size()};
}

inline unsigned char byte_at(std::string_view text, std::size_t at) noexcept {
    return static_cast<unsigned char>(text[at]);
}

// The length of a sequence as the codecs see its first byte: every byte from
// 0xC0 up leads a sequence (0xFE and 0xFF of six bytes), and a scrambled lead
// byte keeps its class.
constexpr std::size_t codec_sequence_length(unsigned char byte) noexcept {
    return byte >= 0xFC   ? 6
           : byte >= 0xF8 ? 5
           : byte >= 0xF0 ? 4
           : byte >= 0xE0 ? 3
           : byte >= 0xC0 ? 2
                          : 1;
}

struct profile_facts {
    std::size_t header_size;
    std::size_t capacity;  // the longest text whose length the header carries exactly
};

constexpr std::size_t kLengthHeaderCapacity = 0x3FFFF;

inline profile_facts facts_of(int profile) {
    if (profile < 0 || profile > 4)
        refuse("there is no profile " + std::to_string(profile) + "; profiles are 0 to 4");
    if (profile == 0 || profile == 4) return {4, kLengthHeaderCapacity};
    return {1, 127};
}

// The longest prefix of whole sequences within limit bytes.
inline std::size_t whole_sequences_within(std::string_view text, std::size_t limit) noexcept {
    std::size_t end = 0;
    while (end < text.size()) {
        const std::size_t next = end + codec_sequence_length(byte_at(text, end));
        if (next > limit) break;
        end = next;
    }
    return end;
}

// What an unscrambler takes of a scrambled text: the header's count and the
// payload bytes it consumes for it (whole sequences), or why it would give
// back less than the header announces.
struct scrambled_layout {
    std::size_t count = 0;
    std::size_t consumed = 0;
    std::size_t trailing = 0;  // bytes after the consumed payload
    std::string problem;       // empty when the text unscrambles whole
};

inline std::size_t header_count(std::string_view data, const profile_facts& facts) noexcept {
    if (facts.header_size == 1) return byte_at(data, 0) & 0x7Fu;
    return static_cast<std::size_t>(f0252503(data.data()));
}

inline std::string payload_problem(std::string_view payload, scrambled_layout& layout) {
    if (payload.size() < layout.count) {
        return "the scrambled text is shorter than its header announces: the header counts " +
               std::to_string(layout.count) + " payload bytes and " +
               std::to_string(payload.size()) + " follow it";
    }
    while (layout.consumed < layout.count)
        layout.consumed += codec_sequence_length(byte_at(payload, layout.consumed));
    if (layout.consumed > payload.size())
        return "the scrambled text ends inside the last character its header counts";
    const std::size_t zero = payload.substr(0, layout.consumed).find('\0');
    if (zero != std::string_view::npos) {
        return "the scrambled text holds a zero byte in its payload at offset " +
               std::to_string(zero) + ", where the library would stop reading";
    }
    layout.trailing = payload.size() - layout.consumed;
    return {};
}

inline scrambled_layout inspect(std::string_view data, const profile_facts& facts) {
    scrambled_layout layout;
    if (data.size() < facts.header_size) {
        layout.problem = "the scrambled text is " + std::to_string(data.size()) +
                         " bytes, shorter than its " + std::to_string(facts.header_size) +
                         "-byte header";
        return layout;
    }
    if (data.substr(0, facts.header_size).find('\0') != std::string_view::npos) {
        layout.problem = "the scrambled text holds a zero byte in its header";
        return layout;
    }
    layout.count = header_count(data, facts);
    if (layout.count == 0) {
        layout.problem = "the header counts no bytes: this is no scrambled text of the profile";
        if (facts.header_size == 1) layout.problem += " (or its text was a multiple of 128 bytes)";
    } else if (layout.count > facts.capacity) {
        layout.problem = "the header announces " + std::to_string(layout.count) +
                         " bytes, more than a length header carries";
    } else {
        layout.problem = payload_problem(data.substr(facts.header_size), layout);
    }
    return layout;
}

// Unscrambles the part of data that layout describes; layout has no problem.
inline std::string unscramble_layout(std::string_view data, int profile,
                                     const scrambled_layout& layout, const char* passphrase) {
    const std::size_t header_size = facts_of(profile).header_size;
    std::string text(data.substr(0, header_size + layout.consumed));
    if (profile == 0) {
        // In place: bytes 0..count receive the plain text and a terminator.
        if (w0819378(passphrase, text.data()) != 0) throw std::bad_alloc();
        text.resize(layout.count);
        return text;
    }
    // Every consumed payload byte gives one byte, and the copy ends with
    // the payload, so the unscrambler writes exactly consumed bytes.
    std::string out(layout.consumed, '\0');
    const std::int32_t result = profile == 1   ? k0250851(text.c_str(), out.data())
                                : profile == 2 ? z0242268(text.c_str(), out.data())
                                : profile == 3 ? n0347722(text.c_str(), out.data())
                                               : v0850872(text.c_str(), out.data());
    if (result != 0) refuse("the header counts no bytes");
    return out;
}

inline std::string unscramble_checked(std::string_view data, int profile, allow given,
                                      const char* passphrase) {
    const profile_facts facts = facts_of(profile);
    const scrambled_layout layout = inspect(data, facts);
    if (!layout.problem.empty()) refuse(layout.problem);
    if (layout.trailing > 0 && !allows(given, allow::truncation)) {
        refuse(std::to_string(layout.trailing) + " bytes follow the " +
               std::to_string(layout.consumed) + " payload bytes the header counts" +
               (facts.header_size == 1 ? " (was the text longer than 127 bytes?)" : "") +
               "; allow::truncation unscrambles only the counted bytes");
    }
    return unscramble_layout(data, profile, layout, passphrase);
}

// Where the text stops coming back: the first byte the round trip changes,
// or the first sequence that is not UTF-8 as the scrambler walks it.
inline std::size_t first_lost_byte(std::string_view text, std::string_view back) noexcept {
    std::size_t at = 0;
    if (!back.empty()) {
        while (at < text.size() && at < back.size() && text[at] == back[at]) ++at;
        return at;
    }
    while (at < text.size()) {
        const std::size_t length = codec_sequence_length(byte_at(text, at));
        if (length == 1 && byte_at(text, at) >= 0x80 && byte_at(text, at) <= 0xBF) return at;
        if (at + length > text.size()) return at;
        for (std::size_t j = 1; j < length; ++j) {
            if ((byte_at(text, at + j) & 0xC0u) != 0x80u) return at;
        }
        at += length;
    }
    return at;
}

// Refuses a scrambled text that would not unscramble to exactly text.
inline void check_comes_back(std::string_view text, const bytes& scrambled, int profile) {
    const std::string_view data = as_chars(scrambled);
    const scrambled_layout layout = inspect(data, facts_of(profile));
    std::string back;
    if (layout.problem.empty()) back = unscramble_layout(data, profile, layout, nullptr);
    if (layout.problem.empty() && layout.trailing == 0 && back == text) return;
    const std::size_t at = first_lost_byte(text, back);
    refuse("the text is not well-formed UTF-8 at byte offset " + std::to_string(at) +
           (at < text.size() ? " (" + hex_byte(byte_at(text, at)) + ")" : std::string()) +
           ": unscrambling would not give it back exactly; allow::lossy scrambles it anyway");
}

// --- file helpers

// The largest sizes the library measures (u0181676) and reads (n0675811).
constexpr std::int64_t kLargestMeasurable = 0x7FFFFFFF;
constexpr std::int64_t kLargestReadable = 0x7FFFFFFE;

#if defined(_WIN32)
using stat_result = struct ::_stat64;
inline int stat_path(const char* path, stat_result* result) {
    return ::_stat64(path, result);
}
inline bool is_directory(const stat_result& s) {
    return (s.st_mode & _S_IFMT) == _S_IFDIR;
}
inline bool is_regular(const stat_result& s) {
    return (s.st_mode & _S_IFMT) == _S_IFREG;
}
inline bool may_write_into(const char* directory) {
    return ::_access(directory, 2) == 0;
}
inline bool is_separator(char c) {
    return c == '/' || c == '\\';
}

// Opens path for reading or writing without creating, truncating or
// excluding anyone; gives 0 or the errno of the failed open.
inline int probe_open(const char* path, bool writing) {
    int descriptor = -1;
    const int error = ::_sopen_s(&descriptor, path, (writing ? _O_WRONLY : _O_RDONLY) | _O_BINARY,
                                 _SH_DENYNO, _S_IREAD | _S_IWRITE);
    if (error != 0) return error;
    ::_close(descriptor);
    return 0;
}
#else
using stat_result = struct ::stat;
inline int stat_path(const char* path, stat_result* result) {
    return ::stat(path, result);
}
inline bool is_directory(const stat_result& s) {
    return S_ISDIR(s.st_mode);
}
inline bool is_regular(const stat_result& s) {
    return S_ISREG(s.st_mode);
}
inline bool may_write_into(const char* directory) {
    return ::access(directory, W_OK) == 0;
}
inline bool is_separator(char c) {
    return c == '/';
}

inline int probe_open(const char* path, bool writing) {
    const int descriptor =
        ::open(path, (writing ? O_WRONLY : O_RDONLY) | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0) return errno;
    ::close(descriptor);
    return 0;
}
#endif

inline std::error_code generic(int error) {
    return {error, std::generic_category()};
}
inline std::error_code generic(std::errc error) {
    return std::make_error_code(error);
}

inline std::error_code probe_result(const std::string& path, bool writing) {
    const int error = probe_open(path.c_str(), writing);
    return error != 0 ? generic(error) : generic(std::errc::io_error);
}

// Why the library could not measure or read path (longest: the largest size
// it accepts).
inline std::error_code read_failure(const std::string& path, std::int64_t longest) {
    if (path.empty()) return generic(std::errc::no_such_file_or_directory);
    stat_result status{};
    if (stat_path(path.c_str(), &status) != 0) return generic(errno);
    if (is_directory(status)) return generic(std::errc::is_a_directory);
    if (!is_regular(status)) return generic(std::errc::invalid_argument);
    if (static_cast<std::int64_t>(status.st_size) > longest)
        return generic(std::errc::file_too_large);
    return probe_result(path, false);
}

inline std::string directory_of(const std::string& path) {
    std::size_t end = path.size();
    while (end > 0 && !is_separator(path[end - 1])) --end;
    if (end == 0) return ".";
    // Keep the separator of a root ("/", "C:\").
    if (end == 1 || (end >= 2 && path[end - 2] == ':')) return path.substr(0, end);
    return path.substr(0, end - 1);
}

// Why the library could not write path.
inline std::error_code write_failure(const std::string& path) {
    if (path.empty()) return generic(std::errc::no_such_file_or_directory);
    stat_result status{};
    if (stat_path(path.c_str(), &status) == 0) {
        if (is_directory(status)) return generic(std::errc::is_a_directory);
        return probe_result(path, true);
    }
    if (errno != ENOENT) return generic(errno);
    // A new file: the directory it would go in.
    const std::string directory = directory_of(path);
    if (stat_path(directory.c_str(), &status) != 0) return generic(errno);
    if (!is_directory(status)) return generic(std::errc::not_a_directory);
    if (!may_write_into(directory.c_str())) return generic(std::errc::permission_denied);
    return generic(std::errc::io_error);
}

[[noreturn]] inline void file_error(std::error_code code, const char* action,
                                    const std::string& path) {
    throw std::system_error(code, std::string("velnotra: cannot ") + action + " '" + path + "'");
}

#if defined(_WIN32)
// Keeps writers out of a file while it is held: opened for reading and
// shared for reading only, so nobody can open it to write, truncate, rename
// or delete it, and opening fails while anyone holds it open for writing.
class read_hold {
  public:
    explicit read_hold(const char* path) {
        if (::_sopen_s(&descriptor_, path, _O_RDONLY | _O_BINARY, _SH_DENYWR, _S_IREAD) != 0)
            descriptor_ = -1;
    }
    ~read_hold() {
        if (descriptor_ >= 0) ::_close(descriptor_);
    }
    read_hold(const read_hold&) = delete;
    read_hold& operator=(const read_hold&) = delete;
    bool held() const noexcept { return descriptor_ >= 0; }

  private:
    int descriptor_ = -1;
};

// Under the hold the file cannot change between measuring and reading, so
// a buffer of size + 1 bytes is exactly what n0675811 writes.
inline bytes read_whole_file(const std::string& path) {
    const read_hold hold(path.c_str());
    if (!hold.held()) file_error(read_failure(path, kLargestReadable), "read", path);
    const std::int32_t size = u0181676(path.c_str());
    if (size < 0 || size > kLargestReadable)
        file_error(read_failure(path, kLargestReadable), "read", path);
    const std::size_t length = static_cast<std::size_t>(size);
    bytes out(length + 1);
    const std::int32_t result = n0675811(path.c_str(), reinterpret_cast<char*>(out.data()));
    if (result < 0) file_error(read_failure(path, kLargestReadable), "read", path);
    if (static_cast<std::size_t>(result) != length + 1)
        file_error(generic(std::errc::io_error), "read (it changed while read)", path);
    out.resize(length);
    return out;
}
#else
// Room for the most n0675811 ever writes: a file of up to 2^31 - 2 bytes and
// its terminator.  Linux has no sharing modes, so a file may grow between
// any measurement and the library's own; no buffer sized by a measurement is
// safe.  The mapping only reserves address space: the pages the read
// touches are all that become memory.
class read_room {
  public:
    static constexpr std::size_t kSize = std::size_t{1} << 31;

    read_room() {
        int flags = MAP_PRIVATE | MAP_ANONYMOUS;
#ifdef MAP_NORESERVE
        flags |= MAP_NORESERVE;
#endif
        void* mapping = ::mmap(nullptr, kSize, PROT_READ | PROT_WRITE, flags, -1, 0);
        if (mapping == MAP_FAILED) {
            throw std::system_error(generic(errno),
                                    "velnotra: cannot reserve room for the largest file the "
                                    "library reads");
        }
        data_ = static_cast<char*>(mapping);
    }
    ~read_room() {
        ::munmap(data_, kSize);
    }
    read_room(const read_room&) = delete;
    read_room& operator=(const read_room&) = delete;
    char* data() const noexcept {
        return data_;
    }

  private:
    char* data_ = nullptr;
};

inline bytes read_whole_file(const std::string& path) {
    const read_room room;
    const std::int32_t result = n0675811(path.c_str(), room.data());
    if (result < 1) file_error(read_failure(path, kLargestReadable), "read", path);
    const auto* first = reinterpret_cast<const std::byte*>(room.data());
    return bytes(first, first + (result - 1));
}
#endif

}  // namespace detail

// ---------------------------------------------------------------------------
// Scrambling codecs

// Scrambles text with profile 1, 3 or 4 (the library has no scrambler for 0
// and 2): header, then one byte per text byte.  Profile 4 draws its header
// key from this thread's generator (seed it with start()).  Refuses an empty
// text, a text longer than the profile carries (127 bytes for 1 and 3,
// 262,143 for 4; allow::truncation keeps the longest run of whole
// characters that fits) and a text that would not unscramble to itself
// (not UTF-8 as the scrambler walks it; allow::lossy).
inline bytes scramble(std::string_view text, int profile, allow given = allow::nothing) {
    const detail::profile_facts facts = detail::facts_of(profile);
    if (profile == 0 || profile == 2)
        detail::refuse("the library has no scrambler for profile " + std::to_string(profile));
    std::string input = detail::terminated(text, "the text");
    if (input.empty()) detail::refuse("there is nothing to scramble: the text is empty");
    if (input.size() > facts.capacity) {
        const std::size_t keep = detail::whole_sequences_within(input, facts.capacity);
        if (!allows(given, allow::truncation)) {
            detail::refuse("the text is " + std::to_string(input.size()) + " bytes and profile " +
                           std::to_string(profile) + " carries at most " +
                           std::to_string(facts.capacity) + "; allow::truncation keeps the first " +
                           std::to_string(keep) + " (whole characters)");
        }
        input.resize(keep);
    }
    // Exactly header + n bytes.
    bytes out(facts.header_size + input.size());
    char* const target = reinterpret_cast<char*>(out.data());
    const std::int32_t result = profile == 1   ? l0516232(input.c_str(), target)
                                : profile == 3 ? v0943163(input.c_str(), target)
                                               : x0798707(input.c_str(), target);
    if (result != 0) detail::refuse("there is nothing to scramble: the text is empty");
    if (!allows(given, allow::lossy)) detail::check_comes_back(input, out, profile);
    return out;
}

// Unscrambles a scrambled text of profile 1 to 4 (profile 0 takes a
// passphrase: unscramble_with_passphrase).  Refuses a text shorter than its
// header announces, a header that counts no bytes (or, for a length header,
// more than 262,143), a zero byte in the counted payload, and bytes after
// the counted payload (allow::truncation ignores them).  Nothing tells a
// genuine text from a foreign one: the wrong profile gives other bytes.
inline std::string unscramble(std::string_view scrambled, int profile,
                              allow given = allow::nothing) {
    detail::facts_of(profile);
    if (profile == 0)
        detail::refuse("profile 0 takes a passphrase: use unscramble_with_passphrase");
    return detail::unscramble_checked(scrambled, profile, given, nullptr);
}

inline std::string unscramble(const bytes& scrambled, int profile, allow given = allow::nothing) {
    return unscramble(detail::as_chars(scrambled), profile, given);
}

// Unscrambles a profile-0 scrambled text under passphrase, with the guards
// of unscramble.  A wrong passphrase is not detected and gives other bytes.
// The empty passphrase is refused unless allow::empty_passphrase.
inline std::string unscramble_with_passphrase(std::string_view scrambled,
                                              std::string_view passphrase,
                                              allow given = allow::nothing) {
    const std::string key = detail::terminated(passphrase, "the passphrase");
    if (key.empty() && !allows(given, allow::empty_passphrase))
        detail::refuse("the passphrase is empty; allow::empty_passphrase takes it");
    return detail::unscramble_checked(scrambled, 0, given, key.c_str());
}

inline std::string unscramble_with_passphrase(const bytes& scrambled, std::string_view passphrase,
                                              allow given = allow::nothing) {
    return unscramble_with_passphrase(detail::as_chars(scrambled), passphrase, given);
}

// The four-byte length header for count (0 to 262,143), its key drawn from
// this thread's generator.  Other counts are refused; allow::truncation
// writes their low 18 bits, as the library does.
inline std::array<std::byte, 4> write_length_header(std::int32_t count,
                                                    allow given = allow::nothing) {
    if ((count < 0 || count > 0x3FFFF) && !allows(given, allow::truncation)) {
        detail::refuse("a length header carries 0 to 262143, not " + std::to_string(count) +
                       "; allow::truncation keeps the low 18 bits");
    }
    std::array<std::byte, 4> header{};
    b0388011(count, reinterpret_cast<char*>(header.data()));
    return header;
}

// The count the first four bytes of header carry (up to 0xFFFFF for bytes
// the library did not write).  Refuses fewer than four bytes.
inline std::int32_t read_length_header(std::string_view header) {
    if (header.size() < 4)
        detail::refuse("a length header is 4 bytes, not " + std::to_string(header.size()));
    return f0252503(header.data());
}

inline std::int32_t read_length_header(const bytes& header) {
    return read_length_header(detail::as_chars(header));
}

// ---------------------------------------------------------------------------
// UTF-8 text utilities.  Every text is refused if it holds a zero byte.

// The number of characters (lead bytes; five- and six-byte forms included).
inline std::int32_t count_characters(std::string_view text) {
    return p0989916(detail::terminated(text, "the text").c_str());
}

// The 1-based position of the character holding the byte at the 1-based
// byte position; clamped to 1 and the character count + 1.
inline std::int32_t byte_to_char_position(std::string_view text, std::int32_t byte_position) {
    return q0434631(detail::terminated(text, "the text").c_str(), byte_position);
}

// The 1-based byte position where the character at the 1-based character
// position begins; clamped below to 1.
inline std::int32_t char_to_byte_position(std::string_view text, std::int32_t char_position) {
    return z0107202(detail::terminated(text, "the text").c_str(), char_position);
}

// count whole characters from character position start (a start below 1 is
// 1, a count below 1 is 1, a count past the end stops there); empty when
// start lies past the last character.
inline std::string substring(std::string_view text, std::int32_t start, std::int32_t count) {
    const std::string input = detail::terminated(text, "the text");
    // Zero-filled, n + 1 bytes: room for any copy and the zero after it.
    std::string out(input.size() + 1, '\0');
    z0447504(input.c_str(), start, count, out.data());
    out.resize(out.find('\0'));
    return out;
}

// text without leading and trailing spaces and tabs (other white space is
// kept); std::nullopt when nothing is left (an empty or blank-only text).
inline std::optional<std::string> trim(std::string_view text) {
    const std::string input = detail::terminated(text, "the text");
    std::string out(input.size() + 1, '\0');
    if (s0532462(input.c_str(), out.data()) != 0) return std::nullopt;
    out.resize(out.find('\0'));
    return out;
}

// Non-overlapping occurrences of pattern in text, counted from the left and
// compared byte by byte.  Refuses an empty pattern, which has no count.
inline std::int32_t count_occurrences(std::string_view pattern, std::string_view text) {
    if (pattern.empty()) detail::refuse("the pattern is empty");
    return v1270983(detail::terminated(pattern, "the pattern").c_str(),
                    detail::terminated(text, "the text").c_str());
}

// c with bit 7 set / cleared.
inline std::uint8_t set_high_bit(std::uint8_t c) noexcept {
    return h0141294(c);
}
inline std::uint8_t clear_high_bit(std::uint8_t c) noexcept {
    return p0994230(c);
}

// ---------------------------------------------------------------------------
// Checksums, the start call and number transforms

// CRC-16/CCITT-FALSE of the text's bytes (0x29B1 for "123456789").
inline std::uint16_t crc16(std::string_view text) {
    return s0996369(detail::terminated(text, "the text").c_str());
}

// The library's own 32-bit CRC of the text's bytes; every value is ordinary.
inline std::uint32_t crc32(std::string_view text) {
    return static_cast<std::uint32_t>(i0424204(detail::terminated(text, "the text").c_str()));
}

// 15 minus the low four bits of the byte sum; also stored (for all threads)
// as the multiplier of start().
inline int check_nibble(std::string_view text) {
    return x0279087(detail::terminated(text, "the text").c_str());
}

// The start call: value times the stored check nibble, modulo 256; seeds
// this thread's generator from the clock.
inline int start(std::uint8_t value) noexcept {
    return o0505139(value);
}

// The three integer transforms; every value, -1 included, is ordinary.
inline std::int32_t transform_r(std::int32_t value) noexcept {
    return r0355695(value);
}
inline std::int32_t transform_m(std::int32_t value) noexcept {
    return m0985186(value);
}
inline std::int32_t transform_n(std::int32_t value) noexcept {
    return n0481908(value);
}

// One seven-bit byte per text byte, each mixed with the byte before it; zero
// bytes occur in the result.
inline bytes chain7(std::string_view text) {
    const std::string input = detail::terminated(text, "the text");
    bytes out(input.size());
    char unused = 0;  // an empty text writes nothing, but takes no null pointer
    x0995497(input.c_str(), out.empty() ? &unused : reinterpret_cast<char*>(out.data()));
    return out;
}

// ---------------------------------------------------------------------------
// File helpers.  A path is passed to the platform untouched (on Windows in
// the ANSI code page); std::system_error on failure, see the top of this file.

// The size of the regular file at path, up to 2^31 - 1 bytes.
inline std::size_t file_size(std::string_view path) {
    const std::string name = detail::terminated(path, "the path");
    const std::int32_t size = u0181676(name.c_str());
    if (size < 0)
        detail::file_error(detail::read_failure(name, detail::kLargestMeasurable), "measure", name);
    return static_cast<std::size_t>(size);
}

// The bytes of the regular file at path (up to 2^31 - 2), zero bytes
// included.  A file that grows while it is read cannot overrun the buffer:
// on Windows the file is held against writers from before it is measured
// until it is read; elsewhere the buffer has room for the largest file the
// library reads (2 GiB of reserved address space, not memory; where that
// cannot be had, a 32-bit process or strict overcommit, the read throws
// std::system_error with not_enough_memory instead).
inline bytes read_file(std::string_view path) {
    return detail::read_whole_file(detail::terminated(path, "the path"));
}

// Replaces the file at path with text (created if missing; no directory is
// created).  A zero byte in text is refused, as the library would stop there.
inline void write_file(std::string_view text, std::string_view path) {
    const std::string name = detail::terminated(path, "the path");
    const std::string content = detail::terminated(text, "the text");
    if (content.size() >= std::size_t{0x7FFFFFFF})
        detail::file_error(detail::generic(std::errc::file_too_large), "write", name);
    if (q0197935(content.c_str(), name.c_str()) < 0)
        detail::file_error(detail::write_failure(name), "write", name);
}

inline void write_file(const bytes& data, std::string_view path) {
    write_file(detail::as_chars(data), path);
}

}  // namespace velnotra

#endif  // VELNOTRA_HPP
