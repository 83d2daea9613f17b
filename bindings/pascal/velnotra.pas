// velnotra.pas - import unit of the velnotra library for Free Pascal and
// Delphi: the 29 functions of velnotra.h, cdecl, by their undecorated names.
//
//   uses velnotra;
//   crc := s0996369('123456789');      // $29B1
//
// On Windows the unit binds velnotra.dll: the 32-bit DLL for a 32-bit
// program, the 64-bit one for a 64-bit program (both ship with the same
// exports).  Elsewhere it binds libvelnotra.so.0, the library's SONAME, so
// a program needs only the runtime package at run time.
//
// The types follow the C header exactly: every int32_t is Int32 (not
// LongInt or Integer, whose width varies between compilers and platforms),
// the 8-bit results are Byte and the 16-bit one Word.  A text is a PAnsiChar
// to a NUL-terminated byte string, expected to hold UTF-8: pass a literal,
// PAnsiChar(S) of a UTF8String or AnsiString, or the address of a buffer.
// Output buffers belong to the caller and are never sized by an argument;
// each function's comment says how many bytes it writes.
//
// The comments below are those of velnotra.h.  The header's parameter out is
// called outbuf here, as out is a reserved word in Pascal.
unit velnotra;

{$IFDEF FPC}
{$MODE DELPHI}
{$ENDIF}

interface

const
  // Free Pascal and Delphi both define MSWINDOWS for 32- and 64-bit Windows.
{$IFDEF MSWINDOWS}
  VelnotraLibrary = 'velnotra.dll';
{$ELSE}
  VelnotraLibrary = 'libvelnotra.so.0';
{$ENDIF}

// ======================================================================
// Text scrambling codecs
// ======================================================================

// Scrambled texts.  Every plain byte becomes exactly one scrambled byte, and a
// header in front of the payload tells the unscrambler how many payload bytes
// to take:
//
//  - count-header profiles 1, 2 and 3: one header byte, 0x80 | (n % 128),
//    then the n payload bytes from byte 1;
//  - length-header profiles 4 and 0: the four-byte length header of
//    b0388011 carrying n % 0x40000, then the payload from byte 4.
//
// Scrambling keeps the UTF-8 structure: a lead byte keeps its sequence
// length, so the unscrambler walks the payload by whole sequences.  A lead
// byte announces a sequence of 2 (0xC0..0xDF), 3 (0xE0..0xEF), 4
// (0xF0..0xF7), 5 (0xF8..0xFB) or 6 bytes (0xFC..0xFF) and takes the bytes
// after it as its continuation bytes, whatever they are.  Nothing in a
// scrambled text names its profile, and no unscrambler checks that a text
// is genuine: foreign input gives other bytes and the result 0.
//
// A scrambled text of valid UTF-8 holds no zero byte, so it can be passed on
// as a NUL-terminated string when the scrambler is given a zero-filled
// buffer one byte longer than its output.  Only a plain text that is not
// valid UTF-8 (a byte 0xC0..0xFF where a lead byte expects a continuation
// byte) can scramble to a zero byte, and every unscrambler takes a zero byte
// for the end of its input.  The same holds the other way: an unscrambler
// yields a zero byte only from a byte 0xC0..0xFF where a lead byte expects
// a continuation byte, which no scrambler writes for valid UTF-8.
//
// Bounds shared by the unscramblers: they read the scrambled text up to its
// terminator at the most, never past it.  They take whole sequences until
// at least the header's count of payload bytes is consumed, so a sequence
// the count ends inside is still taken whole (at most 5 bytes more), and
// they stop at the terminator, also inside a sequence.  One byte is written
// per payload byte consumed, so an unscrambler writes at most count + 5
// bytes and never more than the payload bytes before the terminator.  For a
// text scrambled from valid UTF-8 of n bytes (n < 128 for the count-header
// profiles, n <= 0x3FFFF for the others) it writes exactly n bytes.

// v0943163 - scramble with profile 3.
//
// Reads text up to its terminator (n bytes before it) and writes n + 1
// bytes: the count header 0x80 | (n % 128) in outbuf[0] and the payload in
// outbuf[1..n], no terminator.  A lead byte whose sequence the terminator cuts
// keeps the continuation bytes that are there.  Returns 0, or -1 for an
// empty text (nothing written).
function v0943163(text: PAnsiChar; outbuf: PAnsiChar): Int32; cdecl; external VelnotraLibrary;

// n0347722 - unscramble profile 3.
//
// The count is the low seven bits of scrambled[0] (bit 7 is ignored).  For a
// count of 0 (an empty text among others) returns -1, reads only
// scrambled[0] and writes nothing.  Otherwise unscrambles the payload from
// scrambled[1] into outbuf[0..] by the shared bounds above, no terminator: at
// most count + 5 bytes (132 at the most) and at most the scrambled text's
// length - 1.  Returns 0.
function n0347722(scrambled: PAnsiChar; outbuf: PAnsiChar): Int32; cdecl; external VelnotraLibrary;

// l0516232 - scramble with profile 1.
//
// As v0943163 with the keys of profile 1: n + 1 bytes (count header, then the
// payload), no terminator.  Returns 0, or -1 for an empty text (nothing
// written).
function l0516232(text: PAnsiChar; outbuf: PAnsiChar): Int32; cdecl; external VelnotraLibrary;

// k0250851 - unscramble profile 1.
//
// As n0347722 with the keys of profile 1: -1 for a count of 0 (nothing
// written), otherwise 0 with at most count + 5 bytes written (132 at the
// most) and at most the scrambled text's length - 1, no terminator.
function k0250851(scrambled: PAnsiChar; outbuf: PAnsiChar): Int32; cdecl; external VelnotraLibrary;

// z0242268 - unscramble profile 2.
//
// As n0347722 with the keys of profile 2: -1 for a count of 0 (nothing
// written), otherwise 0 with at most count + 5 bytes written (132 at the
// most) and at most the scrambled text's length - 1, no terminator.  The
// library has no exported scrambler for profile 2.
function z0242268(scrambled: PAnsiChar; outbuf: PAnsiChar): Int32; cdecl; external VelnotraLibrary;

// b0388011 - write a length header.
//
// Writes the four-byte length header for count into outbuf[0..3] and nothing
// else: the low 18 bits of count (0 to 0x3FFFF travel exactly) hidden under
// a six-bit key, every byte in 0x80..0xBF.  The key comes from one draw of
// the calling thread's random generator, so two headers for one count
// usually differ.  Returns the fourth byte, 0x83 to 0xBF.  Never fails.
function b0388011(count: Int32; outbuf: PAnsiChar): Int32; cdecl; external VelnotraLibrary;

// f0252503 - read a length header.
//
// Reads the four bytes at header and returns the count they carry: 0 to
// 0x3FFFF for a header b0388011 wrote.  Nothing is rejected; a header with
// bytes outside 0x80..0xBF reads as some value up to 0xFFFFF.  Writes
// nothing and never fails.
function f0252503(header: PAnsiChar): Int32; cdecl; external VelnotraLibrary;

// x0798707 - scramble with profile 4.
//
// Reads text up to its terminator (n bytes before it) and writes n + 4
// bytes: the payload in outbuf[4..n+3], then the length header for n in
// outbuf[0..3], its key from one draw of the calling thread's random generator.
// No terminator.  The header carries n % 0x40000, so only texts of up to
// 0x3FFFF bytes come back whole.  A lead byte whose sequence the terminator
// cuts keeps the continuation bytes that are there.  Returns 0, or -1 for an
// empty text (nothing written, nothing drawn).
function x0798707(text: PAnsiChar; outbuf: PAnsiChar): Int32; cdecl; external VelnotraLibrary;

// v0850872 - unscramble profile 4.
//
// The count is what bytes 0 to 3 carry as a length header, read as f0252503
// does and with no upper limit: an ill-formed header may announce up to
// 0xFFFFF bytes.  Returns -1 and writes nothing when the count is 0 or when
// the text ends inside its header (a zero byte among bytes 0 to 3; nothing
// past that byte is read).  Otherwise unscrambles the payload from byte 4
// into outbuf[0..] by the shared bounds above, no terminator: at most
// count + 5 bytes and at most the scrambled text's length - 4.  Returns 0.
function v0850872(scrambled: PAnsiChar; outbuf: PAnsiChar): Int32; cdecl; external VelnotraLibrary;

// w0819378 - unscramble profile 0 in place under a passphrase.
//
// passphrase is a text (the empty one is allowed); its keys come from the
// low byte of its CRC-16/CCITT-FALSE, so a wrong passphrase is not detected
// and gives other bytes.  text is a writable profile-0 scrambled text: a
// length header carrying n in bytes 0 to 3, the payload from byte 4.
//
// Returns -1 and leaves text untouched when the text ends inside its header,
// when n is 0 or above 0x3FFFF, when the text holds fewer than n + 4 bytes
// before its terminator, or when scratch memory cannot be had.  Otherwise
// writes bytes 0 to n of text, the n plain bytes and a terminating zero
// byte, and returns 0; bytes from n + 1 on keep the scrambled bytes.  A
// sequence the count ends inside is read whole (at most 5 bytes past byte
// n + 3, never past the terminator), but only the first n plain bytes
// reach the text.  Reads the passphrase up to its terminator.  Uses n + 5
// bytes of scratch memory, wiped before it returns: on its own stack for n
// up to 1024, from the heap above that (the only case where memory can be
// lacking).
function w0819378(passphrase: PAnsiChar; text: PAnsiChar): Int32; cdecl; external VelnotraLibrary;

// ======================================================================
// UTF-8 text utilities
// ======================================================================

// Characters and positions.  A character is a lead byte together with the
// bytes its lead announces: 1 for 0x00..0xBF, 0xFE and 0xFF (so a stray
// continuation byte is a character of its own), 2 for 0xC0..0xDF, 3 for
// 0xE0..0xEF, 4 for 0xF0..0xF7, 5 for 0xF8..0xFB and 6 for 0xFC..0xFD.  The
// announced bytes are not inspected: E4 61 62 is one character.  A lead byte
// near the end may announce bytes beyond the terminator; such a character
// counts once and no byte past the terminator is ever read.  Positions are
// 1-based; out-of-range positions and counts are clamped, never reported.

// p0989916 - count characters.
//
// Returns the number of characters whose lead byte lies before the
// terminator of text: 0 for an empty text.  Reads the text up to and
// including its terminator, writes nothing, never fails.  A count above
// INT32_MAX (a text beyond 2 GiB) is returned as INT32_MAX.
function p0989916(text: PAnsiChar): Int32; cdecl; external VelnotraLibrary;

// q0434631 - byte position to character position.
//
// Returns the 1-based position of the character that holds the byte at the
// 1-based byte position: back over continuation bytes (0x80..0xBF) to their
// lead, then one more than the number of characters before that lead.
// Positions of 1 or less give 1 without reading text; a position at or
// beyond the terminator gives the character count + 1.  A continuation byte
// belongs to the character before it here (61 80 62: position 2 gives 1)
// even though counting takes it as a character of its own.
//
// Reads text only up to the byte at the position (or its terminator, if
// that comes first).  The text is never written, so it may lie in read-only
// memory and other threads may read it meanwhile.  Never fails.
function q0434631(text: PAnsiChar; position: Int32): Int32; cdecl; external VelnotraLibrary;

// z0107202 - character position to byte position.
//
// Returns the 1-based byte position at which the character at the 1-based
// character position begins: position - 1 steps from the first byte, each
// over one character.  Positions of 1 or less give 1; the character count
// + 1 gives the terminator's position, n + 1.  A step that starts at or
// beyond the terminator advances one byte, as if the text were followed by
// zero bytes (61 C3 A9 62: position 5 gives 6; FC 61 62: position 2 gives 7,
// position 3 gives 8), but reads nothing there.  A result above INT32_MAX is
// returned as INT32_MAX.
//
// Reads text at most up to its terminator, and no further than the steps
// can reach; writes nothing, never fails.
function z0107202(text: PAnsiChar; position: Int32): Int32; cdecl; external VelnotraLibrary;

// z0447504 - copy a run of characters.
//
// Copies count characters of text, from the character at the 1-based
// position start, to the start of outbuf.  A start of 1 or less starts at the
// first character; a count of 0 or less copies one character; a count that
// reaches past the last character (up to INT32_MAX) copies up to the end of
// the text, and a last character that announces bytes past the terminator
// is copied up to the terminator.  At most n bytes are copied.
//
// outbuf must hold a NUL-terminated string (its old content, possibly empty).
// When anything is copied, z0447504 reads outbuf up to that old string's
// terminator and writes zero bytes over the old string (not over its
// terminator), then writes the copied bytes from outbuf[0].  No terminator is
// written: the copy ends at the zero byte already following it, so outbuf
// needs room for the copy + 1 bytes (n + 1 always suffice) and must be zero
// from the old string's terminator to at least the end of the copy (a
// zero-filled buffer does).  When start lies past the last character (always
// for an empty text) outbuf is neither read nor written.  outbuf must not overlap
// text.  Returns 0, always.
function z0447504(text: PAnsiChar; start: Int32; count: Int32; outbuf: PAnsiChar): Int32;
  cdecl; external VelnotraLibrary;

// s0532462 - trim blanks.
//
// Copies text without its leading and trailing blanks to outbuf and writes a
// terminator after it: trimmed length + 1 bytes, at most n + 1.  Blanks are
// space 0x20 and tab 0x09 only; line breaks, vertical tab, form feed and
// the no-break space C2 A0 are kept.  outbuf may be text itself, which is then
// trimmed in place (the bytes after the new terminator keep their old
// values); otherwise it must not overlap text.  Reads text up to its
// terminator.  Returns 0, or -1 when text is empty or holds only blanks, and
// then outbuf is not written.
function s0532462(text: PAnsiChar; outbuf: PAnsiChar): Int32; cdecl; external VelnotraLibrary;

// v1270983 - count occurrences.
//
// Returns the number of non-overlapping occurrences of pattern in text,
// taken from the left: after a match the search goes on just past it, so
// "aa" occurs twice in "aaaaa".  Bytes are compared as they stand, so a
// pattern also matches inside multi-byte characters.  An empty pattern gives
// 0, as do an empty text and a pattern longer than the text.  Reads both
// strings up to their terminators, writes nothing, never fails.
function v1270983(pattern: PAnsiChar; text: PAnsiChar): Int32; cdecl; external VelnotraLibrary;

// h0141294 - set bit 7.
//
// Returns c OR 0x80.  Only the low 8 bits of c are used, and only the low 8
// bits of the result are defined.  Never fails.
function h0141294(c: Int32): Byte; cdecl; external VelnotraLibrary;

// p0994230 - clear bit 7.
//
// Returns c AND 0x7F.  Only the low 8 bits of c are used, and only the low 8
// bits of the result are defined.  Never fails.
function p0994230(c: Int32): Byte; cdecl; external VelnotraLibrary;

// ======================================================================
// Checksums, the start call and number transforms
// ======================================================================

// s0996369 - CRC-16/CCITT-FALSE of a text.
//
// Reads the n + 1 bytes of text (up to and including its terminator) and
// returns the CRC-16/CCITT-FALSE of its n bytes: polynomial 0x1021, initial
// value 0xFFFF, no reflection, no final XOR; 0x29B1 for "123456789" and
// 0xFFFF for the empty text.  Only the low 16 bits of the result are
// defined.  Writes nothing and never fails.
function s0996369(text: PAnsiChar): Word; cdecl; external VelnotraLibrary;

// i0424204 - the library's 32-bit CRC of a text.
//
// Reads the n + 1 bytes of text and returns the 32-bit CRC of its n bytes,
// computed like s0996369 on a 32-bit register: polynomial 0x1EDC6F41 (the
// CRC-32C polynomial, most significant bit first), initial value 0xFFFFFFFF,
// no reflection, no final XOR.  These conventions are not those of the usual
// CRC-32C check, so the values are the library's own.  The 32 bits are
// returned as a signed integer: every value, -1 included (the result for the
// empty text), is an ordinary check value.  Writes nothing and never fails.
function i0424204(text: PAnsiChar): Int32; cdecl; external VelnotraLibrary;

// x0279087 - check nibble of a text, kept for the start call.
//
// Reads the n + 1 bytes of text and returns 15 minus the low four bits of
// the sum of its n bytes, 0 to 15 (15 for the empty text).  The result also
// replaces the stored check value that o0505139 multiplies by, for all
// threads (it is 15 from load until the first call).  Never fails.
function x0279087(text: PAnsiChar): Int32; cdecl; external VelnotraLibrary;

// o0505139 - the start call.
//
// Returns (the low 8 bits of value) times the stored check value (see
// x0279087), modulo 256: 0 to 255; the other bits of value are ignored.
// Then seeds the calling thread's random generator with the low 32 bits of
// the current time in seconds since 1970-01-01 00:00 UTC (0xFFFFFFFF if the
// clock cannot be read) and discards one draw, so the next b0388011 on this
// thread takes its key from the second value of that sequence.  Other
// threads' generators are untouched.  Reads and writes no memory of the
// caller and never fails.
function o0505139(value: Int32): Int32; cdecl; external VelnotraLibrary;

// r0355695, m0985186, n0481908 - integer transforms.
//
// Each maps value to another 32-bit integer by fixed arithmetic with
// constants of its own: it splits value into q = value / K and
// r = value % K (division truncating toward zero, the remainder taking the
// sign of value), derives two small numbers from q and r, and returns a
// product of q and r, each lessened by a term of those small numbers, plus a
// weighted term, all modulo 2^32.  Every argument, -2^31 and 2^31 - 1
// included, is valid; 0 maps to 0; -1 is an ordinary result.  Read and write
// no memory of the caller and never fail.
function r0355695(value: Int32): Int32; cdecl; external VelnotraLibrary;
function m0985186(value: Int32): Int32; cdecl; external VelnotraLibrary;
function n0481908(value: Int32): Int32; cdecl; external VelnotraLibrary;

// x0995497 - chained seven-bit transform.
//
// Reads the n + 1 bytes of text and writes exactly n bytes to outbuf[0..n-1],
// each below 0x80 and possibly 0, and no terminator:
// outbuf[i] = ((p >> 1) ^ (text[i] << 1)) & 0x7F, where p is text[i - 1] as it
// reads at that step, or the fixed byte 0x5A for i = 0.  With separate
// buffers, outbuf[i] for i >= 1 depends on the text alone.  outbuf may be text
// itself; then p is the previous output byte from the second byte on.
// Returns n, the number of bytes written (0 for the empty text, which
// writes nothing).  Never fails.
function x0995497(text: PAnsiChar; outbuf: PAnsiChar): Int32; cdecl; external VelnotraLibrary;

// ======================================================================
// File helpers
// ======================================================================

// The file helpers move whole files between disk and memory as raw bytes:
// binary streams, no line-end conversion, 0x1A and zero bytes are ordinary
// bytes.  Each call opens the file, does its work and closes it again before
// returning; nothing stays open between calls.
//
// A path is a narrow string passed to the platform untouched: on Windows it
// is read in the ANSI code page (the code page of the narrow file functions),
// never as UTF-8; on Linux its bytes go to the kernel as they stand.  It may
// be absolute or relative to the current directory.
//
// Sharing on Windows: while a reading helper (u0181676, n0675811) holds a
// file, others may open it for reading but not for writing; while q0197935
// holds a file, nobody else may open it.  The other way round, a reading
// helper fails while anyone else holds the file open for writing or without
// read sharing, and q0197935 fails while anyone else holds the file open at
// all.  Such a conflict gives -1 at once: no wait, no retry.
//
// Linux has no sharing modes and the helpers apply none: other processes may
// read and write the file while a call runs.  No open waits there either: a
// FIFO gives -1 to the reading helpers, and to q0197935 when no reader holds
// it open, instead of blocking.
//
// The reading helpers accept regular files only; a directory, a device, a
// FIFO or a socket gives -1 (none has a length that describes its contents).
// q0197935 writes to whatever the path names except a directory, devices
// included.

// u0181676 - measure a file.
//
// Returns the length in bytes of the file at path, 0 to 2147483647
// (2^31 - 1).  Returns -1 when the file cannot be opened for reading
// (missing, a directory, an empty path, a path through a missing directory,
// no permission, a conflicting holder on Windows) or is 2^31 bytes or
// longer.  Reads path up to its terminator; writes nothing.
function u0181676(path: PAnsiChar): Int32; cdecl; external VelnotraLibrary;

// n0675811 - read a whole file and terminate it.
//
// Measures the file at path again (size), reads it with one read request
// into outbuf[0..size-1], stores a zero byte after the bytes that arrived and
// returns their count + 1: size + 1 for a file that did not change since
// u0181676 measured it.  outbuf must hold at least size + 1 bytes; nothing at or
// beyond outbuf[size + 1] is touched.  Zero bytes inside the file are copied
// like any other, so the result, not the first zero byte, tells the length.
//
// A file that shrank while it was read gives fewer bytes, terminated after
// the last that arrived, and a correspondingly smaller result; bytes of outbuf
// beyond the terminator keep what they held.  The file must not grow
// between the measuring call and this one: only size bytes are read.
//
// Returns -1 when the file cannot be opened for reading (as for u0181676)
// or is 2147483647 (2^31 - 1) bytes or longer, so that size + 1 would not
// fit the result; outbuf is then not touched.  Returns -1 as well when the read
// itself fails; outbuf[0..size-1] may then hold part of the file and no
// terminator is written.
function n0675811(path: PAnsiChar; outbuf: PAnsiChar): Int32; cdecl; external VelnotraLibrary;

// q0197935 - write a text to a file, replacing its contents.
//
// Creates the file at path or truncates it to length 0, writes the n bytes
// of text before its terminator with one write request (the terminator is
// not written), flushes and closes the file, and returns n + 1.  An empty
// text leaves an existing, empty file and returns 1.  No directory is ever
// created.  Reads text and path up to their terminators; writes no memory.
//
// Returns -1 when the file cannot be opened for writing (a missing
// directory on the path, a directory, an empty path, a read-only file,
// a conflicting holder on Windows); the file is then not changed.  Returns
// -1 as well when the write, the flush or the close fails (a full disk or
// device); the file has been truncated by then and may hold nothing or only
// part of the text.  A text of 2147483647 (2^31 - 1) bytes or more gives -1
// without opening the file, as n + 1 would not fit the result.
function q0197935(text: PAnsiChar; path: PAnsiChar): Int32; cdecl; external VelnotraLibrary;

//  VELNOTRA_H

implementation

end.
