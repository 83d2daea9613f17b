/*
 * velnotra.h - the public C interface of the velnotra library.
 *
 * velnotra scrambles and unscrambles UTF-8 text in five keyed codec profiles,
 * offers UTF-8 text utilities, checksums, integer transforms and whole-file
 * helpers.  It ships as velnotra.dll (32-bit Windows, cdecl, undecorated
 * names) and as libvelnotra.so on Linux.
 *
 * Conventions shared by every function below:
 *
 *  - A "text" is a pointer to a NUL-terminated byte string, expected to hold
 *    UTF-8.  Its length n is the number of bytes before the terminator.
 *  - An output buffer is owned by the caller and is never sized by an
 *    argument: each function says how many bytes it writes, and the caller
 *    provides at least that many.  No function writes a terminating zero
 *    byte unless its comment says so.  Wherever a comment below names a
 *    number of bytes, the library neither reads nor writes beyond it.
 *  - Texts are measured the way C libraries' strlen measures them: the
 *    search for a terminator may load the rest of the terminator's aligned
 *    16-byte block, which never lies on another page, so it cannot fault
 *    and its bytes never decide a result.  "Reads nothing past the
 *    terminator" below means exactly that.
 *  - No pointer is ever tested: passing NULL is undefined behaviour.
 *  - -1 is the failure result of every function that can fail; nothing else
 *    is reported, stored or thrown.  For the 32-bit CRC (i0424204) and the
 *    integer transforms, -1 is an ordinary value.
 *  - Functions may run on any number of threads at once, provided no other
 *    thread writes a call's strings or buffers while it runs.
 *  - The library reads no configuration: no settings, files or environment
 *    variables.  (Only a build configured for testing with
 *    VELNOTRA_CPU_FEATURE_OVERRIDE reads VELNOTRA_DISABLE_CPU_FEATURES, to
 *    run on the kernels of older processors; see the README.)
 *
 * Scrambling is obfuscation, not encryption: it hides text from a casual
 * look, but anyone holding the library can undo it.
 */
#ifndef VELNOTRA_H
#define VELNOTRA_H

/* The version of the library this header describes (no export reports it). */
#define VELNOTRA_VERSION_MAJOR 0
#define VELNOTRA_VERSION_MINOR 1
#define VELNOTRA_VERSION_PATCH 0
#define VELNOTRA_VERSION_STRING "0.1.0"

#include <stdint.h>

#if defined(_WIN32) || defined(__CYGWIN__)
#define VELNOTRA_CALL __cdecl
#if defined(VELNOTRA_BUILDING)
#define VELNOTRA_API __declspec(dllexport)
#elif defined(VELNOTRA_STATIC)
#define VELNOTRA_API
#else
#define VELNOTRA_API __declspec(dllimport)
#endif
#else
#define VELNOTRA_CALL
#if defined(VELNOTRA_BUILDING)
#define VELNOTRA_API __attribute__((visibility("default")))
#else
#define VELNOTRA_API
#endif
#endif

/* The functions never throw; C++ callers see that in their types. */
#ifdef __cplusplus
#define VELNOTRA_NOEXCEPT noexcept
#else
#define VELNOTRA_NOEXCEPT
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ======================================================================
 * Text scrambling codecs
 * ====================================================================== */

/*
 * Scrambled texts.  Every plain byte becomes exactly one scrambled byte, and a
 * header in front of the payload tells the unscrambler how many payload bytes
 * to take:
 *
 *  - count-header profiles 1, 2 and 3: one header byte, 0x80 | (n % 128),
 *    then the n payload bytes from byte 1;
 *  - length-header profiles 4 and 0: the four-byte length header of
 *    b0388011 carrying n % 0x40000, then the payload from byte 4.
 *
 * Scrambling keeps the UTF-8 structure: a lead byte keeps its sequence
 * length, so the unscrambler walks the payload by whole sequences.  A lead
 * byte announces a sequence of 2 (0xC0..0xDF), 3 (0xE0..0xEF), 4
 * (0xF0..0xF7), 5 (0xF8..0xFB) or 6 bytes (0xFC..0xFF) and takes the bytes
 * after it as its continuation bytes, whatever they are.  Nothing in a
 * scrambled text names its profile, and no unscrambler checks that a text
 * is genuine: foreign input gives other bytes and the result 0.
 *
 * A scrambled text of valid UTF-8 holds no zero byte, so it can be passed on
 * as a NUL-terminated string when the scrambler is given a zero-filled
 * buffer one byte longer than its output.  Only a plain text that is not
 * valid UTF-8 (a byte 0xC0..0xFF where a lead byte expects a continuation
 * byte) can scramble to a zero byte, and every unscrambler takes a zero byte
 * for the end of its input.  The same holds the other way: an unscrambler
 * yields a zero byte only from a byte 0xC0..0xFF where a lead byte expects
 * a continuation byte, which no scrambler writes for valid UTF-8.
 *
 * Bounds shared by the unscramblers: they read the scrambled text up to its
 * terminator at the most, never past it.  They take whole sequences until
 * at least the header's count of payload bytes is consumed, so a sequence
 * the count ends inside is still taken whole (at most 5 bytes more), and
 * they stop at the terminator, also inside a sequence.  One byte is written
 * per payload byte consumed, so an unscrambler writes at most count + 5
 * bytes and never more than the payload bytes before the terminator.  For a
 * text scrambled from valid UTF-8 of n bytes (n < 128 for the count-header
 * profiles, n <= 0x3FFFF for the others) it writes exactly n bytes.
 */

/*
 * v0943163 - scramble with profile 3.
 *
 * Reads text up to its terminator (n bytes before it) and writes n + 1
 * bytes: the count header 0x80 | (n % 128) in out[0] and the payload in
 * out[1..n], no terminator.  A lead byte whose sequence the terminator cuts
 * keeps the continuation bytes that are there.  Returns 0, or -1 for an
 * empty text (nothing written).
 */
VELNOTRA_API int32_t VELNOTRA_CALL v0943163(const char* text, char* out) VELNOTRA_NOEXCEPT;

/*
 * n0347722 - unscramble profile 3.
 *
 * The count is the low seven bits of scrambled[0] (bit 7 is ignored).  For a
 * count of 0 (an empty text among others) returns -1, reads only
 * scrambled[0] and writes nothing.  Otherwise unscrambles the payload from
 * scrambled[1] into out[0..] by the shared bounds above, no terminator: at
 * most count + 5 bytes (132 at the most) and at most the scrambled text's
 * length - 1.  Returns 0.
 */
VELNOTRA_API int32_t VELNOTRA_CALL n0347722(const char* scrambled, char* out) VELNOTRA_NOEXCEPT;

/*
 * l0516232 - scramble with profile 1.
 *
 * As v0943163 with the keys of profile 1: n + 1 bytes (count header, then the
 * payload), no terminator.  Returns 0, or -1 for an empty text (nothing
 * written).
 */
VELNOTRA_API int32_t VELNOTRA_CALL l0516232(const char* text, char* out) VELNOTRA_NOEXCEPT;

/*
 * k0250851 - unscramble profile 1.
 *
 * As n0347722 with the keys of profile 1: -1 for a count of 0 (nothing
 * written), otherwise 0 with at most count + 5 bytes written (132 at the
 * most) and at most the scrambled text's length - 1, no terminator.
 */
VELNOTRA_API int32_t VELNOTRA_CALL k0250851(const char* scrambled, char* out) VELNOTRA_NOEXCEPT;

/*
 * z0242268 - unscramble profile 2.
 *
 * As n0347722 with the keys of profile 2: -1 for a count of 0 (nothing
 * written), otherwise 0 with at most count + 5 bytes written (132 at the
 * most) and at most the scrambled text's length - 1, no terminator.  The
 * library has no exported scrambler for profile 2.
 */
VELNOTRA_API int32_t VELNOTRA_CALL z0242268(const char* scrambled, char* out) VELNOTRA_NOEXCEPT;

/*
 * b0388011 - write a length header.
 *
 * Writes the four-byte length header for count into out[0..3] and nothing
 * else: the low 18 bits of count (0 to 0x3FFFF travel exactly) hidden under
 * a six-bit key, every byte in 0x80..0xBF.  The key comes from one draw of
 * the calling thread's random generator, so two headers for one count
 * usually differ.  Returns the fourth byte, 0x83 to 0xBF.  Never fails.
 */
VELNOTRA_API int32_t VELNOTRA_CALL b0388011(int32_t count, char* out) VELNOTRA_NOEXCEPT;

/*
 * f0252503 - read a length header.
 *
 * Reads the four bytes at header and returns the count they carry: 0 to
 * 0x3FFFF for a header b0388011 wrote.  Nothing is rejected; a header with
 * bytes outside 0x80..0xBF reads as some value up to 0xFFFFF.  Writes
 * nothing and never fails.
 */
VELNOTRA_API int32_t VELNOTRA_CALL f0252503(const char* header) VELNOTRA_NOEXCEPT;

/*
 * x0798707 - scramble with profile 4.
 *
 * Reads text up to its terminator (n bytes before it) and writes n + 4
 * bytes: the payload in out[4..n+3], then the length header for n in
 * out[0..3], its key from one draw of the calling thread's random generator.
 * No terminator.  The header carries n % 0x40000, so only texts of up to
 * 0x3FFFF bytes come back whole.  A lead byte whose sequence the terminator
 * cuts keeps the continuation bytes that are there.  Returns 0, or -1 for an
 * empty text (nothing written, nothing drawn).
 */
VELNOTRA_API int32_t VELNOTRA_CALL x0798707(const char* text, char* out) VELNOTRA_NOEXCEPT;

/*
 * v0850872 - unscramble profile 4.
 *
 * The count is what bytes 0 to 3 carry as a length header, read as f0252503
 * does and with no upper limit: an ill-formed header may announce up to
 * 0xFFFFF bytes.  Returns -1 and writes nothing when the count is 0 or when
 * the text ends inside its header (a zero byte among bytes 0 to 3; nothing
 * past that byte is read).  Otherwise unscrambles the payload from byte 4
 * into out[0..] by the shared bounds above, no terminator: at most
 * count + 5 bytes and at most the scrambled text's length - 4.  Returns 0.
 */
VELNOTRA_API int32_t VELNOTRA_CALL v0850872(const char* scrambled, char* out) VELNOTRA_NOEXCEPT;

/*
 * w0819378 - unscramble profile 0 in place under a passphrase.
 *
 * passphrase is a text (the empty one is allowed); its keys come from the
 * low byte of its CRC-16/CCITT-FALSE, so a wrong passphrase is not detected
 * and gives other bytes.  text is a writable profile-0 scrambled text: a
 * length header carrying n in bytes 0 to 3, the payload from byte 4.
 *
 * Returns -1 and leaves text untouched when the text ends inside its header,
 * when n is 0 or above 0x3FFFF, when the text holds fewer than n + 4 bytes
 * before its terminator, or when scratch memory cannot be had.  Otherwise
 * writes bytes 0 to n of text, the n plain bytes and a terminating zero
 * byte, and returns 0; bytes from n + 1 on keep the scrambled bytes.  A
 * sequence the count ends inside is read whole (at most 5 bytes past byte
 * n + 3, never past the terminator), but only the first n plain bytes
 * reach the text.  Reads the passphrase up to its terminator.  Uses n + 5
 * bytes of scratch memory, wiped before it returns: on its own stack for n
 * up to 1024, from the heap above that (the only case where memory can be
 * lacking).
 */
VELNOTRA_API int32_t VELNOTRA_CALL w0819378(const char* passphrase, char* text) VELNOTRA_NOEXCEPT;

/* ======================================================================
 * UTF-8 text utilities
 * ====================================================================== */

/*
 * Characters and positions.  A character is a lead byte together with the
 * bytes its lead announces: 1 for 0x00..0xBF, 0xFE and 0xFF (so a stray
 * continuation byte is a character of its own), 2 for 0xC0..0xDF, 3 for
 * 0xE0..0xEF, 4 for 0xF0..0xF7, 5 for 0xF8..0xFB and 6 for 0xFC..0xFD.  The
 * announced bytes are not inspected: E4 61 62 is one character.  A lead byte
 * near the end may announce bytes beyond the terminator; such a character
 * counts once and no byte past the terminator is ever read.  Positions are
 * 1-based; out-of-range positions and counts are clamped, never reported.
 */

/*
 * p0989916 - count characters.
 *
 * Returns the number of characters whose lead byte lies before the
 * terminator of text: 0 for an empty text.  Reads the text up to and
 * including its terminator, writes nothing, never fails.  A count above
 * INT32_MAX (a text beyond 2 GiB) is returned as INT32_MAX.
 */
VELNOTRA_API int32_t VELNOTRA_CALL p0989916(const char* text) VELNOTRA_NOEXCEPT;

/*
 * q0434631 - byte position to character position.
 *
 * Returns the 1-based position of the character that holds the byte at the
 * 1-based byte position: back over continuation bytes (0x80..0xBF) to their
 * lead, then one more than the number of characters before that lead.
 * Positions of 1 or less give 1 without reading text; a position at or
 * beyond the terminator gives the character count + 1.  A continuation byte
 * belongs to the character before it here (61 80 62: position 2 gives 1)
 * even though counting takes it as a character of its own.
 *
 * Reads text only up to the byte at the position (or its terminator, if
 * that comes first).  The text is never written, so it may lie in read-only
 * memory and other threads may read it meanwhile.  Never fails.
 */
VELNOTRA_API int32_t VELNOTRA_CALL q0434631(const char* text, int32_t position) VELNOTRA_NOEXCEPT;

/*
 * z0107202 - character position to byte position.
 *
 * Returns the 1-based byte position at which the character at the 1-based
 * character position begins: position - 1 steps from the first byte, each
 * over one character.  Positions of 1 or less give 1; the character count
 * + 1 gives the terminator's position, n + 1.  A step that starts at or
 * beyond the terminator advances one byte, as if the text were followed by
 * zero bytes (61 C3 A9 62: position 5 gives 6; FC 61 62: position 2 gives 7,
 * position 3 gives 8), but reads nothing there.  A result above INT32_MAX is
 * returned as INT32_MAX.
 *
 * Reads text up to its terminator but never more than 6 x (position - 1)
 * bytes, text[0] to text[6 x (position - 1) - 1]: each step spans at most
 * 6 bytes, so the terminator is looked for only that far.  A text without a
 * terminator in that reach is read to the end of the reach: an unterminated
 * buffer of 6 bytes is enough for position 2, too short for position 3.
 * Writes nothing, never fails.
 */
VELNOTRA_API int32_t VELNOTRA_CALL z0107202(const char* text, int32_t position) VELNOTRA_NOEXCEPT;

/*
 * z0447504 - copy a run of characters.
 *
 * Copies count characters of text, from the character at the 1-based
 * position start, to the start of out.  A start of 1 or less starts at the
 * first character; a count of 0 or less copies one character; a count that
 * reaches past the last character (up to INT32_MAX) copies up to the end of
 * the text, and a last character that announces bytes past the terminator
 * is copied up to the terminator.  At most n bytes are copied.
 *
 * out must hold a NUL-terminated string (its old content, possibly empty).
 * When anything is copied, z0447504 reads out up to that old string's
 * terminator and writes zero bytes over the old string (not over its
 * terminator), then writes the copied bytes from out[0].  No terminator is
 * written: the copy ends at the zero byte already following it, so out
 * needs room for the copy + 1 bytes (n + 1 always suffice) and must be zero
 * from the old string's terminator to at least the end of the copy (a
 * zero-filled buffer does).  When start lies past the last character (always
 * for an empty text) out is neither read nor written.  out must not overlap
 * text.  Returns 0, always.
 */
VELNOTRA_API int32_t VELNOTRA_CALL z0447504(const char* text, int32_t start, int32_t count,
                                            char* out) VELNOTRA_NOEXCEPT;

/*
 * s0532462 - trim blanks.
 *
 * Copies text without its leading and trailing blanks to out and writes a
 * terminator after it: trimmed length + 1 bytes, at most n + 1.  Blanks are
 * space 0x20 and tab 0x09 only; line breaks, vertical tab, form feed and
 * the no-break space C2 A0 are kept.  out may be text itself, which is then
 * trimmed in place (the bytes after the new terminator keep their old
 * values); otherwise it must not overlap text.  Reads text up to its
 * terminator.  Returns 0, or -1 when text is empty or holds only blanks, and
 * then out is not written.
 */
VELNOTRA_API int32_t VELNOTRA_CALL s0532462(const char* text, char* out) VELNOTRA_NOEXCEPT;

/*
 * v1270983 - count occurrences.
 *
 * Returns the number of non-overlapping occurrences of pattern in text,
 * taken from the left: after a match the search goes on just past it, so
 * "aa" occurs twice in "aaaaa".  Bytes are compared as they stand, so a
 * pattern also matches inside multi-byte characters.  An empty pattern gives
 * 0, as do an empty text and a pattern longer than the text.  Reads both
 * strings up to their terminators, writes nothing, never fails.
 */
VELNOTRA_API int32_t VELNOTRA_CALL v1270983(const char* pattern,
                                            const char* text) VELNOTRA_NOEXCEPT;

/*
 * h0141294 - set bit 7.
 *
 * Returns c OR 0x80.  Only the low 8 bits of c are used, and only the low 8
 * bits of the result are defined.  Never fails.
 */
VELNOTRA_API uint8_t VELNOTRA_CALL h0141294(int32_t c) VELNOTRA_NOEXCEPT;

/*
 * p0994230 - clear bit 7.
 *
 * Returns c AND 0x7F.  Only the low 8 bits of c are used, and only the low 8
 * bits of the result are defined.  Never fails.
 */
VELNOTRA_API uint8_t VELNOTRA_CALL p0994230(int32_t c) VELNOTRA_NOEXCEPT;

/* ======================================================================
 * Checksums, the start call and number transforms
 * ====================================================================== */

/*
 * s0996369 - CRC-16/CCITT-FALSE of a text.
 *
 * Reads the n + 1 bytes of text (up to and including its terminator) and
 * returns the CRC-16/CCITT-FALSE of its n bytes: polynomial 0x1021, initial
 * value 0xFFFF, no reflection, no final XOR; 0x29B1 for "123456789" and
 * 0xFFFF for the empty text.  Only the low 16 bits of the result are
 * defined.  Writes nothing and never fails.
 */
VELNOTRA_API uint16_t VELNOTRA_CALL s0996369(const char* text) VELNOTRA_NOEXCEPT;

/*
 * i0424204 - the library's 32-bit CRC of a text.
 *
 * Reads the n + 1 bytes of text and returns the 32-bit CRC of its n bytes,
 * computed like s0996369 on a 32-bit register: polynomial 0x1EDC6F41 (the
 * CRC-32C polynomial, most significant bit first), initial value 0xFFFFFFFF,
 * no reflection, no final XOR.  These conventions are not those of the usual
 * CRC-32C check, so the values are the library's own.  The 32 bits are
 * returned as a signed integer: every value, -1 included (the result for the
 * empty text), is an ordinary check value.  Writes nothing and never fails.
 */
VELNOTRA_API int32_t VELNOTRA_CALL i0424204(const char* text) VELNOTRA_NOEXCEPT;

/*
 * x0279087 - check nibble of a text, kept for the start call.
 *
 * Reads the n + 1 bytes of text and returns 15 minus the low four bits of
 * the sum of its n bytes, 0 to 15 (15 for the empty text).  The result also
 * replaces the stored check value that o0505139 multiplies by, for all
 * threads (it is 15 from load until the first call).  Never fails.
 */
VELNOTRA_API int32_t VELNOTRA_CALL x0279087(const char* text) VELNOTRA_NOEXCEPT;

/*
 * o0505139 - the start call.
 *
 * Returns (the low 8 bits of value) times the stored check value (see
 * x0279087), modulo 256: 0 to 255; the other bits of value are ignored.
 * Then seeds the calling thread's random generator with the low 32 bits of
 * the current time in seconds since 1970-01-01 00:00 UTC (0xFFFFFFFF if the
 * clock cannot be read) and discards one draw, so the next b0388011 on this
 * thread takes its key from the second value of that sequence.  Other
 * threads' generators are untouched.  Reads and writes no memory of the
 * caller and never fails.
 */
VELNOTRA_API int32_t VELNOTRA_CALL o0505139(int32_t value) VELNOTRA_NOEXCEPT;

/*
 * r0355695, m0985186, n0481908 - integer transforms.
 *
 * Each maps value to another 32-bit integer by fixed arithmetic with
 * constants of its own: it splits value into q = value / K and
 * r = value % K (division truncating toward zero, the remainder taking the
 * sign of value), derives two small numbers from q and r, and returns a
 * product of q and r, each lessened by a term of those small numbers, plus a
 * weighted term, all modulo 2^32.  Every argument, -2^31 and 2^31 - 1
 * included, is valid; 0 maps to 0; -1 is an ordinary result.  Read and write
 * no memory of the caller and never fail.
 */
VELNOTRA_API int32_t VELNOTRA_CALL r0355695(int32_t value) VELNOTRA_NOEXCEPT;
VELNOTRA_API int32_t VELNOTRA_CALL m0985186(int32_t value) VELNOTRA_NOEXCEPT;
VELNOTRA_API int32_t VELNOTRA_CALL n0481908(int32_t value) VELNOTRA_NOEXCEPT;

/*
 * x0995497 - chained seven-bit transform.
 *
 * Reads the n + 1 bytes of text and writes exactly n bytes to out[0..n-1],
 * each below 0x80 and possibly 0, and no terminator:
 * out[i] = ((p >> 1) ^ (text[i] << 1)) & 0x7F, where p is text[i - 1] as it
 * reads at that step, or the fixed byte 0x5A for i = 0.  With separate
 * buffers, out[i] for i >= 1 depends on the text alone.  out may be text
 * itself; then p is the previous output byte from the second byte on.
 * Returns n, the number of bytes written (0 for the empty text, which
 * writes nothing).  Never fails.
 */
VELNOTRA_API int32_t VELNOTRA_CALL x0995497(const char* text, char* out) VELNOTRA_NOEXCEPT;

/* ======================================================================
 * File helpers
 * ====================================================================== */

/*
 * The file helpers move whole files between disk and memory as raw bytes:
 * binary streams, no line-end conversion, 0x1A and zero bytes are ordinary
 * bytes.  Each call opens the file, does its work and closes it again before
 * returning; nothing stays open between calls.
 *
 * A path is a narrow string passed to the platform untouched: on Windows it
 * is read in the ANSI code page (the code page of the narrow file functions),
 * never as UTF-8; on Linux its bytes go to the kernel as they stand.  It may
 * be absolute or relative to the current directory.
 *
 * Sharing on Windows: while a reading helper (u0181676, n0675811) holds a
 * file, others may open it for reading but not for writing; while q0197935
 * holds a file, nobody else may open it.  The other way round, a reading
 * helper fails while anyone else holds the file open for writing or without
 * read sharing, and q0197935 fails while anyone else holds the file open at
 * all.  Such a conflict gives -1 at once: no wait, no retry.
 *
 * Linux has no sharing modes; the helpers keep the same rules there with
 * advisory locks (flock) on regular files: a reading helper takes a shared
 * lock, q0197935 an exclusive one before it truncates the file, and a lock
 * that someone else holds gives -1 at once.  These locks bind only the
 * callers of this library, in any process, and other programs that take
 * flock locks: a program that opens the file without one is not stopped,
 * and does not stop a call.  Devices and FIFOs are not locked.  No open
 * waits there either: a FIFO gives -1 to the reading helpers, and to
 * q0197935 when no reader holds it open, instead of blocking.
 *
 * The reading helpers accept regular files only; a directory, a device, a
 * FIFO or a socket gives -1 (none has a length that describes its contents).
 * q0197935 writes to whatever the path names except a directory, devices
 * included.
 */

/*
 * u0181676 - measure a file.
 *
 * Returns the length in bytes of the file at path, 0 to 2147483647
 * (2^31 - 1).  Returns -1 when the file cannot be opened for reading
 * (missing, a directory, an empty path, a path through a missing directory,
 * no permission, a conflicting holder) or is 2^31 bytes or
 * longer.  Reads path up to its terminator; writes nothing.
 */
VELNOTRA_API int32_t VELNOTRA_CALL u0181676(const char* path) VELNOTRA_NOEXCEPT;

/*
 * n0675811 - read a whole file and terminate it.
 *
 * Hazard: out has no size argument, and this call measures the file again
 * and reads all of it.  A file that grew after u0181676 measured it overruns
 * out by the growth.  Hold the file against writers across both calls and
 * check the result (the pattern below).
 *
 * Measures the file at path again (size), reads it with one read request
 * into out[0..size-1], stores a zero byte after the bytes that arrived and
 * returns their count + 1: size + 1 for a file that did not change since
 * u0181676 measured it.  out must hold at least size + 1 bytes; nothing at or
 * beyond out[size + 1] is touched.  Zero bytes inside the file are copied
 * like any other, so the result, not the first zero byte, tells the length.
 *
 * A file that shrank while it was read gives fewer bytes, terminated after
 * the last that arrived, and a correspondingly smaller result; bytes of out
 * beyond the terminator keep what they held.  The file must not grow
 * between the measuring call and this one: only size bytes are read.
 *
 * Returns -1 when the file cannot be opened for reading (as for u0181676)
 * or is 2147483647 (2^31 - 1) bytes or longer, so that size + 1 would not
 * fit the result; out is then not touched.  Returns -1 as well when the read
 * itself fails; out[0..size-1] may then hold part of the file and no
 * terminator is written.
 *
 * The safe pattern for a C host (examples/demo_host.c follows it): open a
 * hold on the file that keeps writers out, measure, read, release, and
 * accept only size + 1.
 *
 *     // Windows: a handle that shares reading only; it cannot be opened
 *     // while anyone holds the file for writing, and keeps writers out.
 *     HANDLE hold = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, NULL,
 *                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
 *     // Linux: a shared flock, which keeps q0197935 and flock users out.
 *     int hold = open(path, O_RDONLY | O_CLOEXEC);
 *     ... give up if hold failed, or flock(hold, LOCK_SH | LOCK_NB) != 0 ...
 *     int32_t size = u0181676(path);
 *     char *out = size >= 0 ? malloc((size_t)size + 1) : NULL;
 *     int32_t got = out != NULL ? n0675811(path, out) : -1;
 *     ... CloseHandle(hold) or close(hold) ...
 *     if (got != size + 1) ... failed: free(out) ...
 *
 * On Linux the hold keeps out only writers that lock.  Do not read a file
 * that other programs may append to without a lock with n0675811; read it
 * with bounded reads of your own.
 */
VELNOTRA_API int32_t VELNOTRA_CALL n0675811(const char* path, char* out) VELNOTRA_NOEXCEPT;

/*
 * q0197935 - write a text to a file, replacing its contents.
 *
 * Creates the file at path or truncates it to length 0, writes the n bytes
 * of text before its terminator with one write request (the terminator is
 * not written), flushes and closes the file, and returns n + 1.  An empty
 * text leaves an existing, empty file and returns 1.  No directory is ever
 * created.  Reads text and path up to their terminators; writes no memory.
 *
 * Returns -1 when the file cannot be opened for writing (a missing
 * directory on the path, a directory, an empty path, a read-only file for
 * an unprivileged caller, a conflicting holder); the file is then not
 * changed.  Root on Linux, and a program under wine run as root, write
 * through a read-only mode or attribute.  Returns
 * -1 as well when the write, the flush or the close fails (a full disk or
 * device); the file has been truncated by then and may hold nothing or only
 * part of the text.  A text of 2147483647 (2^31 - 1) bytes or more gives -1
 * without opening the file, as n + 1 would not fit the result.
 *
 * A pipe or FIFO whose reader has gone gives -1 and never SIGPIPE on Linux,
 * whatever the host does with that signal: the call blocks it for the
 * calling thread while it writes, takes the one its write raised and
 * restores the thread's mask.  A SIGPIPE that the host had pending stays.
 */
VELNOTRA_API int32_t VELNOTRA_CALL q0197935(const char* text, const char* path) VELNOTRA_NOEXCEPT;

#ifdef __cplusplus
}
#endif

#endif /* VELNOTRA_H */
