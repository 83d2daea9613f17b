// Calls every function of the velnotra unit against the library and checks
// the answers velnotra.h documents: a wrong type or calling convention in the
// unit shows as a wrong result or a crash here.  Exits 1 on the first
// failure; with a directory as its argument it writes its scratch file
// there (default: the current directory).
program velnotra_test;

{$IFDEF FPC}
{$MODE DELPHI}
{$ENDIF}

uses
  SysUtils, velnotra;

const
  Plain: PAnsiChar = 'Gr'#$C3#$BC#$C3#$9F'e, Pascal';  // "Grüße, Pascal": 13 characters, 15 bytes
  PlainLength = 15;

var
  Checks: Integer = 0;

procedure Expect(const What: string; Actual, Expected: Int64);
begin
  if Actual <> Expected then
  begin
    WriteLn('pascal: ', What, ' gave ', Actual, ', expected ', Expected);
    Halt(1);
  end;
  Inc(Checks);
end;

procedure ExpectBytes(const What: string; Actual, Expected: PAnsiChar; Count: Integer);
begin
  if not CompareMem(Actual, Expected, Count) then
  begin
    WriteLn('pascal: ', What, ' gave other bytes');
    Halt(1);
  end;
  Inc(Checks);
end;

// The scrambler and unscrambler of one profile give the text back; the
// scrambler writes no terminator.
type
  TScramble = function(text: PAnsiChar; outbuf: PAnsiChar): Int32; cdecl;

procedure RoundTrip(const Name: string; Scramble, Unscramble: TScramble; HeaderBytes: Integer);
var
  Scrambled, Restored: array[0..63] of AnsiChar;
begin
  FillChar(Scrambled, SizeOf(Scrambled), $AA);
  FillChar(Restored, SizeOf(Restored), 0);
  Expect(Name + ' scramble', Scramble(Plain, @Scrambled[0]), 0);
  Expect(Name + ' leaves the byte after its output', Ord(Scrambled[HeaderBytes + PlainLength]), $AA);
  Scrambled[HeaderBytes + PlainLength] := #0;
  Expect(Name + ' unscramble', Unscramble(@Scrambled[0], @Restored[0]), 0);
  ExpectBytes(Name + ' round trip', @Restored[0], Plain, PlainLength + 1);
  Expect(Name + ' scramble of the empty text', Scramble('', @Scrambled[0]), -1);
end;

procedure CodecChecks;
var
  Header: array[0..4] of AnsiChar;
  Text: array[0..15] of AnsiChar;
  Output: array[0..15] of AnsiChar;
begin
  RoundTrip('profile 3', v0943163, n0347722, 1);
  RoundTrip('profile 1', l0516232, k0250851, 1);
  RoundTrip('profile 4', x0798707, v0850872, 4);

  FillChar(Header, SizeOf(Header), 0);
  Expect('b0388011 result is the fourth byte', b0388011(300, @Header[0]), Ord(Header[3]));
  Expect('b0388011 writes four bytes', Ord(Header[4]), 0);
  Expect('f0252503', f0252503(@Header[0]), 300);

  // A header counting no bytes fails every unscrambler that reads one.
  Output[0] := #$55;
  Expect('z0242268 count 0', z0242268(#$80'abc', @Output[0]), -1);
  Expect('z0242268 writes nothing', Ord(Output[0]), $55);
  FillChar(Text, SizeOf(Text), 0);
  b0388011(0, @Text[0]);
  Text[4] := 'x';
  Expect('w0819378 count 0', w0819378('key', @Text[0]), -1);
  Expect('w0819378 leaves the text', Ord(Text[4]), Ord('x'));
end;

procedure TextChecks;
var
  Output: array[0..31] of AnsiChar;
begin
  Expect('p0989916', p0989916(Plain), 13);
  Expect('q0434631 inside ü', q0434631(Plain, 4), 3);
  Expect('z0107202 of e', z0107202(Plain, 5), 7);
  FillChar(Output, SizeOf(Output), 0);
  Expect('z0447504', z0447504(Plain, 3, 3, @Output[0]), 0);
  ExpectBytes('z0447504 copy', @Output[0], #$C3#$BC#$C3#$9F'e'#0, 6);
  Expect('s0532462', s0532462(#9'  trim me '#9, @Output[0]), 0);
  ExpectBytes('s0532462 copy', @Output[0], 'trim me'#0, 8);
  Expect('s0532462 blanks only', s0532462(' '#9' ', @Output[0]), -1);
  Expect('v1270983', v1270983('aa', 'aaaaa'), 2);
  Expect('h0141294 low byte only', h0141294($141), $C1);
  Expect('p0994230 low byte only', p0994230($1C1), $41);
end;

procedure CheckChecks;
var
  Output: array[0..15] of AnsiChar;
begin
  Expect('s0996369', s0996369('123456789'), $29B1);
  Expect('i0424204 of the empty text', i0424204(''), -1);
  Expect('x0279087', x0279087('abc'), 9);
  Expect('o0505139', o0505139(3), 27);
  Expect('o0505139 low byte only', o0505139($1FF), 247);
  Expect('r0355695 of 0', r0355695(0), 0);
  Expect('m0985186 of 0', m0985186(0), 0);
  Expect('n0481908 of 0', n0481908(0), 0);
  FillChar(Output, SizeOf(Output), $AA);
  Expect('x0995497', x0995497('abc', @Output[0]), 3);
  Expect('x0995497 first byte', Ord(Output[0]), (($5A shr 1) xor (Ord('a') shl 1)) and $7F);
  Expect('x0995497 writes no terminator', Ord(Output[3]), $AA);
end;

procedure FileChecks(const Directory: string);
var
  Path: AnsiString;
  Output: array[0..31] of AnsiChar;
begin
  Path := AnsiString(IncludeTrailingPathDelimiter(Directory) + 'velnotra-pascal-test.txt');
  Expect('q0197935', q0197935(Plain, PAnsiChar(Path)), PlainLength + 1);
  Expect('u0181676', u0181676(PAnsiChar(Path)), PlainLength);
  FillChar(Output, SizeOf(Output), $AA);
  Expect('n0675811', n0675811(PAnsiChar(Path), @Output[0]), PlainLength + 1);
  ExpectBytes('n0675811 bytes', @Output[0], Plain, PlainLength + 1);
  DeleteFile(string(Path));
  Expect('u0181676 of a missing file', u0181676(PAnsiChar(Path)), -1);
end;

var
  Directory: string;
begin
  Directory := '.';
  if ParamCount >= 1 then
    Directory := ParamStr(1);
  CodecChecks;
  TextChecks;
  CheckChecks;
  FileChecks(Directory);
  WriteLn('pascal: ', Checks, ' checks passed');
end.
