"""The velnotra tool driven as a user drives it: arguments, files, pipes and
terminals in, output, messages and exit codes out.

VELNOTRA_CLI names the tool; VELNOTRA_CLI_EMULATOR, when set, runs it (wine
for the Windows build).  Every test works in a directory of its own and
hands the tool relative paths, which mean the same under wine.
"""

import os
import random
import re
import signal
import stat
import shutil
import subprocess
import sys
import tempfile
import unittest

CLI = os.environ.get("VELNOTRA_CLI", "velnotra")
EMULATOR = os.environ.get("VELNOTRA_CLI_EMULATOR")
UNDER_EMULATOR = bool(EMULATOR)

OK, REFUSED, USAGE, FILE_ERROR = 0, 1, 2, 3
SAMPLES = [
    "A",
    "hello, world\n",
    "Grüße aus Köln – 東京の夜 ✓",
    "emoji \U0001F600, tabs\tand\r\nline ends",
    "\x01\x02\x07 control bytes",
]


class Result:
    def __init__(self, completed):
        self.code = completed.returncode
        self.out = completed.stdout
        # Windows writes its messages in text mode: CR LF line ends.
        self.err = completed.stderr.decode("utf-8", "replace").replace("\r\n", "\n")

    @property
    def text(self):
        return self.out.decode("utf-8")

    def __repr__(self):
        return f"exit {self.code}, stdout {self.out[:200]!r}, stderr {self.err!r}"


def crc32_reference(data, polynomial=0x1EDC6F41):
    """The library's 32-bit CRC by its definition, for checking the tool."""
    register = 0xFFFFFFFF
    for byte in data:
        for bit in range(7, -1, -1):
            top = register >> 31
            register = (register << 1) & 0xFFFFFFFF
            if top != (byte >> bit) & 1:
                register ^= polynomial
    return register


def crc_table_reference(data, width, polynomial, initial):
    """The same rule a byte at a time, fast enough for long inputs; checked
    against crc32_reference below."""
    top, mask = 1 << (width - 1), (1 << width) - 1
    table = []
    for byte in range(256):
        register = byte << (width - 8)
        for _ in range(8):
            register = ((register << 1) ^ polynomial) if register & top else register << 1
        table.append(register & mask)
    register = initial
    for byte in data:
        register = ((register << 8) & mask) ^ table[(register >> (width - 8)) ^ byte]
    return register


def walk_count(data):
    """The library's character walk: a lead byte and the bytes it claims."""
    count = at = 0
    while at < len(data):
        byte = data[at]
        at += (1 if byte < 0xC0 else 2 if byte < 0xE0 else 3 if byte < 0xF0 else 4 if byte < 0xF8
               else 5 if byte < 0xFC else 6 if byte < 0xFE else 1)
        count += 1
    return count


def no_zero_bytes(size, seed, alphabet=None):
    generator = random.Random(seed)
    if alphabet is None:
        return bytes(generator.randrange(1, 256) for _ in range(size))
    return bytes(generator.choice(alphabet) for _ in range(size))


class ToolTest(unittest.TestCase):
    maxDiff = None

    def setUp(self):
        self.directory = tempfile.mkdtemp(prefix="velnotra-cli-")

    def tearDown(self):
        shutil.rmtree(self.directory, ignore_errors=True)

    def run_tool(self, *args, input=b"", env=None, timeout=120, prefix=(), **kwargs):
        command = list(prefix) + ([EMULATOR] if EMULATOR else []) + [CLI] + list(args)
        environment = dict(os.environ)
        environment.update(env or {})
        completed = subprocess.run(command, input=input, stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE, cwd=self.directory, env=environment,
                                   start_new_session=True, timeout=timeout, **kwargs)
        return Result(completed)

    def ok(self, *args, **kwargs):
        result = self.run_tool(*args, **kwargs)
        self.assertEqual(result.code, OK, result)
        return result

    def fails(self, code, fragments, *args, **kwargs):
        """Runs the tool, expecting exit code code, nothing on standard output
        and each fragment in the message on standard error."""
        result = self.run_tool(*args, **kwargs)
        self.assertEqual(result.code, code, result)
        self.assertEqual(result.out, b"", result)
        for fragment in ([fragments] if isinstance(fragments, str) else fragments):
            self.assertIn(fragment, result.err)
        self.assertTrue(result.err.startswith("velnotra"), result)
        return result

    def write(self, name, data):
        if isinstance(data, str):
            data = data.encode()
        with open(os.path.join(self.directory, name), "wb") as stream:
            stream.write(data)

    def read(self, name):
        with open(os.path.join(self.directory, name), "rb") as stream:
            return stream.read()

    def exists(self, name):
        return os.path.exists(os.path.join(self.directory, name))

    def listing(self):
        return sorted(os.listdir(self.directory))

    def path(self, name):
        return os.path.join(self.directory, name)

    def leftovers(self):
        return [name for name in self.listing() if ".velnotra-" in name]

    @staticmethod
    def passphrase_options(profile, passphrase_file="pass.txt"):
        return ["--passphrase-file", passphrase_file] if profile == 0 else []


class Help(ToolTest):
    COMMANDS = [
        ["scramble"], ["unscramble"], ["header"], ["header", "write"], ["header", "read"],
        ["crc16"], ["crc32"], ["nibble"], ["chain7"], ["transform"], ["count"],
        ["byte-to-char"], ["char-to-byte"], ["substr"], ["trim"], ["occurrences"],
        ["high-bit"], ["high-bit", "set"], ["high-bit", "clear"], ["demo"], ["help"],
    ]

    def test_every_command_has_help_with_an_example(self):
        for command in self.COMMANDS:
            with self.subTest(command=command):
                result = self.ok(*command, "--help")
                self.assertIn("Usage: velnotra " + " ".join(command), result.text)
                self.assertIn("Example:", result.text)
                self.assertRegex(result.text, r"\n  velnotra " + re.escape(command[0]))

    def test_main_help_lists_every_command_and_the_exit_codes(self):
        result = self.ok("--help")
        for command in {c[0] for c in self.COMMANDS}:
            self.assertRegex(result.text, r"\n  " + re.escape(command) + r" ")
        self.assertIn("obfuscation, not encryption", result.text)
        self.assertIn("Exit status", result.text)

    def test_no_command_prints_the_help_and_fails(self):
        result = self.run_tool()
        self.assertEqual(result.code, USAGE)
        self.assertIn("Usage: velnotra", result.err)

    def test_wrong_command_lines_are_usage_errors(self):
        self.fails(USAGE, "unknown command 'frobnicate'", "frobnicate")
        self.fails(USAGE, ["velnotra scramble:", "--profile is required",
                           "Run 'velnotra scramble --help'"], "scramble", "--text", "x")
        self.fails(USAGE, "--profile", "scramble", "-p", "5", "--text", "x")
        self.fails(USAGE, "velnotra header write:", "header", "write")
        self.fails(USAGE, "excludes", "scramble", "-p", "3", "notes.txt", "--text", "x")
        self.fails(USAGE, "--profile must lie in 0..4, not 7", "unscramble", "-p", "7")

    def test_version(self):
        for args in (["--version"], ["-V"], ["scramble", "--version"], ["header", "write", "-V"],
                     ["crc16", "--version"]):
            with self.subTest(args=args):
                self.assertRegex(self.ok(*args).text, r"^velnotra \d+\.\d+\.\d+\s*$")

    def test_unknown_options_are_named_before_anything_else(self):
        self.fails(USAGE, ["unknown option '--bogus'", "velnotra --help"], "--bogus")
        self.fails(USAGE, ["unknown option '--bogus'", "velnotra scramble --help"], "scramble",
                   "--bogus")
        self.fails(USAGE, "unknown option '-x'", "crc16", "-x", "a.txt")
        result = self.fails(USAGE, "did you mean '--profile'?", "scramble", "--proflie", "4")
        self.assertNotIn("required", result.err)

    def test_misspelt_commands_get_a_suggestion(self):
        for args, typed, meant in ((["scrambel"], "scrambel", "scramble"),
                                   (["unscrable"], "unscrable", "unscramble"),
                                   (["crc23"], "crc23", "crc32"),
                                   (["header", "wirte", "3"], "wirte", "write"),
                                   (["help", "ocurrences"], "ocurrences", "occurrences")):
            with self.subTest(args=args):
                self.fails(USAGE, [f"unknown command '{typed}'", f"did you mean '{meant}'?"],
                           *args)
        result = self.fails(USAGE, "unknown command 'frobnicate'", "frobnicate")
        self.assertNotIn("did you mean", result.err)

    def test_the_help_command(self):
        self.assertEqual(self.ok("help").out, self.ok("--help").out)
        for command in self.COMMANDS:
            with self.subTest(command=command):
                self.assertEqual(self.ok("help", *command).out, self.ok(*command, "--help").out)
        self.assertIn("Usage: velnotra help", self.ok("help", "--help").text)

    def test_help_documents_the_input_and_output_rules(self):
        main = self.ok("--help").text
        self.assertIn("final line end", main)
        self.assertIn("VALUE  NAME", main)
        def help_of(command):
            return " ".join(self.ok(*command.split(), "--help").text.split())
        for command in ("crc16", "chain7", "scramble", "unscramble", "header read"):
            self.assertIn("byte for byte, a final line end included", help_of(command))
        for command in ("count", "trim", "substr", "occurrences", "byte-to-char"):
            self.assertIn("a final line end (LF or CR LF) there ends the last line and is not "
                          "part of the text", help_of(command))
        for command in ("scramble", "unscramble", "chain7", "header write"):
            text = help_of(command)
            self.assertIn("Other hard links to FILE keep the old contents", text)
            self.assertIn("--force", text)

    @unittest.skipUnless(os.environ.get("VELNOTRA_BUILD_DIR"), "needs the build tree")
    def test_the_tool_component_installs_the_tool_its_manual_and_its_completion(self):
        prefix = os.path.join(self.directory, "prefix")
        subprocess.run(["cmake", "--install", os.environ["VELNOTRA_BUILD_DIR"], "--component",
                        "tool", "--prefix", prefix], check=True, stdout=subprocess.DEVNULL,
                       timeout=120)
        installed = sorted(os.path.relpath(os.path.join(root, name), prefix)
                           for root, _, names in os.walk(prefix) for name in names)
        if UNDER_EMULATOR:
            self.assertEqual(installed, ["bin/velnotra.exe"])
            return
        self.assertIn("bin/velnotra", installed)
        self.assertIn("share/bash-completion/completions/velnotra", installed)
        if shutil.which("help2man"):
            self.assertIn("share/man/man1/velnotra.1", installed)
            with open(os.path.join(prefix, "share/man/man1/velnotra.1"), encoding="utf-8") as page:
                manual = page.read()
            self.assertIn(".SH COMMANDS", manual)
            for command in ("scramble", "crc16", "header write", "high-bit clear"):
                self.assertIn(f'.SS "velnotra {command}"', manual)
            self.assertIn("VALUE  NAME", manual)

    @unittest.skipIf(UNDER_EMULATOR or os.name != "posix", "bash completion")
    def test_bash_completion(self):
        script = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools",
                              "velnotra", "completion", "velnotra.bash")
        def complete(*words):
            line = " ".join(words)
            program = (f"source {script}\nCOMP_WORDS=({line})\nCOMP_CWORD={len(words) - 1}\n"
                       f"COMP_LINE='{line}'\n_velnotra\nprintf '%s\\n' \"${{COMPREPLY[@]}}\"")
            environment = dict(os.environ, PATH=os.path.dirname(CLI) + os.pathsep +
                               os.environ.get("PATH", ""))
            completed = subprocess.run(["bash", "-c", program], stdout=subprocess.PIPE,
                                       text=True, cwd=self.directory, env=environment,
                                       timeout=60, check=True)
            return completed.stdout.split()
        self.assertEqual(complete("velnotra", "scr"), ["scramble"])
        self.assertIn("unscramble", complete("velnotra", ""))
        self.assertEqual(sorted(complete("velnotra", "header", "")), ["read", "write"])
        self.assertIn("--profile", complete("velnotra", "scramble", "--"))
        self.assertIn("--passphrase-file", complete("velnotra", "unscramble", "--pass"))
        self.write("notes.txt", "x")
        self.assertEqual(complete("velnotra", "crc16", "no"), ["notes.txt"])
        self.assertIn("crc16", complete("velnotra", "help", "c"))


class RoundTrips(ToolTest):
    def setUp(self):
        super().setUp()
        self.write("pass.txt", "correct horse battery staple\n")

    def test_files_through_every_profile(self):
        for profile in range(5):
            for index, sample in enumerate(SAMPLES):
                with self.subTest(profile=profile, sample=sample):
                    self.write("plain.txt", sample)
                    keys = self.passphrase_options(profile)
                    self.ok("scramble", "-p", str(profile), "plain.txt", "-o", "s.vn", *keys)
                    scrambled = self.read("s.vn")
                    header = 1 if profile in (1, 2, 3) else 4
                    self.assertEqual(len(scrambled), header + len(sample.encode()))
                    self.assertNotIn(sample.encode(), scrambled)
                    self.ok("unscramble", "-p", str(profile), "s.vn", "-o", "back.txt", *keys)
                    self.assertEqual(self.read("back.txt"), sample.encode())

    def test_pipes_through_every_profile(self):
        text = "Grüße – 東京 ✓\n".encode()
        for profile in range(5):
            with self.subTest(profile=profile):
                keys = self.passphrase_options(profile)
                scrambled = self.ok("scramble", "--profile", str(profile), *keys, input=text).out
                back = self.ok("unscramble", "--profile", str(profile), "-", *keys,
                               input=scrambled).out
                self.assertEqual(back, text)

    def test_hex_output_reads_back_as_hex_input(self):
        for profile in range(5):
            with self.subTest(profile=profile):
                keys = self.passphrase_options(profile)
                hex_text = self.ok("scramble", "-p", str(profile), "--text", "héllo wörld",
                                   "--hex", *keys).text
                self.assertRegex(hex_text, r"^([0-9a-f]{2}[ \n])+$")
                back = self.ok("unscramble", "-p", str(profile), "--from-hex", *keys,
                               input=hex_text.encode())
                self.assertEqual(back.text, "héllo wörld")

    def test_the_longest_texts_each_header_carries(self):
        # 127 bytes for the count header, and a long text for the length header.
        for profile, size in ((1, 127), (2, 127), (3, 127), (4, 0x3FFFF), (0, 200000)):
            with self.subTest(profile=profile):
                text = ("é" * (size // 2) + "a" * (size % 2)).encode()
                keys = self.passphrase_options(profile)
                scrambled = self.ok("scramble", "-p", str(profile), *keys, input=text).out
                self.assertEqual(self.ok("unscramble", "-p", str(profile), *keys,
                                         input=scrambled).out, text)

    def test_output_may_replace_its_own_input(self):
        self.write("notes.txt", "a note")
        self.ok("scramble", "-p", "4", "notes.txt", "-o", "notes.txt")
        self.ok("unscramble", "-p", "4", "notes.txt", "-o", "notes.txt")
        self.assertEqual(self.read("notes.txt"), b"a note")
        self.assertEqual(self.listing(), ["notes.txt", "pass.txt"])

    def test_scrambling_is_repeatable_except_for_the_length_header_key(self):
        first = self.ok("scramble", "-p", "3", "--text", "same text").out
        self.assertEqual(self.ok("scramble", "-p", "3", "--text", "same text").out, first)
        with_length = self.ok("scramble", "-p", "4", "--text", "same text").out
        again = self.ok("scramble", "-p", "4", "--text", "same text").out
        self.assertEqual(with_length[4:], again[4:])

    def test_passphrase_from_the_environment_or_a_file_alike(self):
        env = {"VELNOTRA_TEST_SECRET": "correct horse battery staple"}
        scrambled = self.ok("scramble", "-p", "0", "--passphrase-env", "VELNOTRA_TEST_SECRET",
                            "--text", "secret note", env=env).out
        self.write("crlf.txt", "correct horse battery staple\r\n")
        back = self.ok("unscramble", "-p", "0", "--passphrase-file", "crlf.txt", input=scrambled)
        self.assertEqual(back.out, b"secret note")

    def test_a_wrong_passphrase_is_not_detected(self):
        scrambled = self.ok("scramble", "-p", "0", "--passphrase-file", "pass.txt", "--text",
                            "secret note").out
        self.write("wrong.txt", "Tr0ub4dor&3")
        back = self.ok("unscramble", "-p", "0", "--passphrase-file", "wrong.txt", input=scrambled)
        self.assertEqual(len(back.out), len(b"secret note"))
        self.assertNotEqual(back.out, b"secret note")

    def test_the_passphrase_is_never_printed(self):
        result = self.ok("scramble", "-p", "0", "--passphrase-file", "pass.txt", "--text", "x",
                         "--hex")
        self.assertNotIn(b"horse", result.out)
        self.assertNotIn("horse", result.err)
        result = self.run_tool("scramble", "-p", "0", "--passphrase-file", "pass.txt", "--text",
                               "a\x01", "--truncate", "--bogus")
        self.assertNotIn("horse", result.err)

    def test_truncate_keeps_whole_characters(self):
        text = ("é" * 64).encode()  # 128 bytes: only 63 characters fit in 127
        result = self.ok("scramble", "-p", "1", "--truncate", input=text)
        self.assertIn("scrambled the first 126 bytes (whole characters)", result.err)
        self.assertEqual(result.out[0], 0x80 | 126)
        self.assertEqual(self.ok("unscramble", "-p", "1", input=result.out).out, text[:126])

    def test_lossy_scrambles_what_is_not_well_formed(self):
        text = b"a stray \x80 continuation byte"
        result = self.ok("scramble", "-p", "3", "--lossy", input=text)
        back = self.ok("unscramble", "-p", "3", input=result.out).out
        self.assertNotEqual(back, text)
        self.assertEqual(len(result.out), 1 + len(text))


class Refusals(ToolTest):
    """Input that would lose or invent data: a message and exit code 1."""

    def test_a_zero_byte_in_a_text(self):
        self.write("zero.txt", b"abc\0def")
        self.fails(REFUSED, ["'zero.txt' holds a zero byte at offset 3", "would be lost"],
                   "scramble", "-p", "4", "zero.txt")
        self.fails(REFUSED, "standard input holds a zero byte at offset 1", "crc16",
                   input=b"a\0")
        for command in (["count"], ["trim"], ["substr", "1", "1"], ["chain7", "--hex"],
                        ["nibble"], ["crc32"], ["occurrences", "a"], ["byte-to-char", "1"]):
            with self.subTest(command=command):
                self.fails(REFUSED, "'zero.txt' holds a zero byte at offset 3", *command,
                           "zero.txt")

    def test_a_text_longer_than_its_profile_carries(self):
        long_text = b"x" * 128
        self.write("long.txt", long_text)
        for profile in (1, 2, 3):
            with self.subTest(profile=profile):
                advice = [f"profile {profile}'s count header carries at most 127",
                          "use profile 4 or 0 for texts of up to 262143 bytes", "--truncate"]
                self.fails(REFUSED, ["standard input is more than 127 bytes"] + advice,
                           "scramble", "-p", str(profile), input=long_text)
                self.fails(REFUSED, ["'long.txt' is 128 bytes"] + advice,
                           "scramble", "-p", str(profile), "long.txt")
        # Profiles 0 and 4 carry the most there is: say the real limit.
        self.write("long.txt", b"y" * 300000)
        for profile in (4, 0):
            with self.subTest(profile=profile):
                result = self.fails(
                    REFUSED, ["'long.txt' is 300000 bytes", f"profile {profile}'s length header "
                              "carries at most 262143", "no profile carries more", "--truncate"],
                    "scramble", "-p", str(profile), "long.txt",
                    *self.passphrase_options(profile))
                self.assertNotIn("use profile", result.err)
        self.fails(REFUSED, "standard input is more than 262143 bytes", "scramble", "-p", "4",
                   input=b"y" * 0x40000)

    def test_an_empty_text(self):
        self.fails(REFUSED, "nothing to scramble", "scramble", "-p", "3", input=b"")
        self.fails(REFUSED, "nothing to scramble", "scramble", "-p", "4", "--text", "")

    def test_text_that_would_not_come_back(self):
        self.fails(REFUSED, ["not well-formed UTF-8 at byte offset 1 (0x80)", "--lossy"],
                   "scramble", "-p", "3", input=b"a\x80b")
        self.fails(REFUSED, "not well-formed UTF-8 at byte offset 2 (0xE4)", "scramble", "-p",
                   "4", input=b"ab\xe4")

    def test_a_scrambled_text_shorter_than_its_header_announces(self):
        scrambled = self.ok("scramble", "-p", "4", "--text", "hello world").out
        self.fails(REFUSED, ["shorter than its header announces", "counts 11 payload bytes and "
                             "6 follow"], "unscramble", "-p", "4", input=scrambled[:-5])
        self.fails(REFUSED, "shorter than the 4-byte header", "unscramble", "-p", "4",
                   input=scrambled[:3])
        count_scrambled = self.ok("scramble", "-p", "3", "--text", "hello").out
        self.fails(REFUSED, "shorter than its header announces", "unscramble", "-p", "3",
                   input=count_scrambled[:-1])
        # The header counts up to a lead byte whose continuation is missing.
        cut = self.ok("scramble", "-p", "3", "--text", "aé").out
        self.fails(REFUSED, "ends inside its last character", "unscramble", "-p", "3",
                   input=bytes([0x82]) + cut[1:3])
        self.fails(REFUSED, "shorter than the 1-byte header", "unscramble", "-p", "1", input=b"")

    def test_a_zero_byte_inside_a_scrambled_text(self):
        scrambled = bytearray(self.ok("scramble", "-p", "4", "--text", "hello world").out)
        scrambled[6] = 0
        self.fails(REFUSED, "zero byte at offset 6", "unscramble", "-p", "4",
                   input=bytes(scrambled))

    def test_headers_that_count_nothing_or_too_much(self):
        self.fails(REFUSED, ["header counts no bytes", "multiple of 128"], "unscramble", "-p",
                   "2", input=b"\x80abc")
        header = self.ok("header", "write", "0").out
        self.fails(REFUSED, "header counts no bytes", "unscramble", "-p", "4",
                   input=header + b"abc")
        self.fails(REFUSED, "more than a length header carries", "unscramble", "-p", "4",
                   input=b"\xff\xff\xff\x83" + b"x" * 16)

    def test_bytes_after_the_counted_payload(self):
        scrambled = self.ok("scramble", "-p", "4", "--text", "hello").out
        self.fails(REFUSED, ["1 bytes follow the 5 payload bytes", "--truncate"],
                   "unscramble", "-p", "4", input=scrambled + b"\n")
        result = self.ok("unscramble", "-p", "4", "--truncate", input=scrambled + b"\n")
        self.assertEqual(result.out, b"hello")
        # 300 bytes under a count header: the header holds 300 mod 128 = 44.
        long_text = self.ok("scramble", "-p", "3", "--truncate", "--text", "a" * 127).out
        self.fails(REFUSED, "modulo 128", "unscramble", "-p", "3",
                   input=bytes([0x80 | 44]) + long_text[1:])

    def test_hex_input_that_is_not_hex(self):
        self.fails(REFUSED, "is not hex: 0x7A at offset 2", "unscramble", "-p", "3",
                   "--from-hex", input=b"81z9")
        self.fails(REFUSED, "odd digit count", "header", "read", "--from-hex", input=b"abc")

    def test_passphrase_trouble(self):
        self.write("pass.txt", "secret\n")
        self.fails(USAGE, "only profile 0 takes a passphrase", "scramble", "-p", "4",
                   "--passphrase-file", "pass.txt", "--text", "x")
        self.fails(USAGE, "VELNOTRA_UNSET_VARIABLE is not set", "scramble", "-p", "0",
                   "--passphrase-env", "VELNOTRA_UNSET_VARIABLE", "--text", "x")
        self.fails(FILE_ERROR, "cannot read 'missing.txt'", "scramble", "-p", "0",
                   "--passphrase-file", "missing.txt", "--text", "x")
        self.write("two.txt", "one\ntwo\n")
        self.fails(REFUSED, "more than one line", "scramble", "-p", "0", "--passphrase-file",
                   "two.txt", "--text", "x")
        self.write("zero.txt", b"se\0cret")
        self.fails(REFUSED, "holds a zero byte", "scramble", "-p", "0", "--passphrase-file",
                   "zero.txt", "--text", "x")
        self.fails(USAGE, "excludes", "scramble", "-p", "0", "--passphrase-file", "pass.txt",
                   "--passphrase-env", "X", "--text", "x")

    def test_an_empty_passphrase_is_refused_unless_allowed(self):
        self.write("empty.txt", "")
        self.write("line.txt", "\n")
        scrambled = self.ok("header", "write", "1", "--key", "44").out + b"x"
        for keys, origin in ((["--passphrase-file", "empty.txt"], "'empty.txt'"),
                             (["--passphrase-file", "line.txt"], "'line.txt'"),
                             (["--passphrase-env", "EMPTY_SECRET"], "EMPTY_SECRET")):
            for command in (["scramble", "-p", "0", "-t", "note"], ["unscramble", "-p", "0"]):
                with self.subTest(keys=keys, command=command[0]):
                    self.fails(REFUSED, [f"the passphrase from {origin} is empty",
                                         "--allow-empty-passphrase"], *command, *keys,
                               env={"EMPTY_SECRET": ""}, input=scrambled)
        scrambled = self.ok("scramble", "-p", "0", "-t", "note", "--passphrase-file",
                            "empty.txt", "--allow-empty-passphrase").out
        back = self.ok("unscramble", "-p", "0", "--passphrase-env", "EMPTY_SECRET",
                       "--allow-empty-passphrase", env={"EMPTY_SECRET": ""}, input=scrambled)
        self.assertEqual(back.out, b"note")

    def test_no_passphrase_and_no_terminal_to_ask(self):
        self.fails(USAGE, ["needs a passphrase", "--passphrase-file", "--passphrase-env"],
                   "scramble", "-p", "0", "--text", "x")
        self.write("pass.txt", "secret")
        scrambled = self.ok("scramble", "-p", "0", "--passphrase-file", "pass.txt", "--text",
                            "x").out
        self.fails(USAGE, "needs a passphrase", "unscramble", "-p", "0", input=scrambled)

    def test_numbers_out_of_range(self):
        self.fails(USAGE, "COUNT must lie in 0..262143, not 262144", "header", "write", "262144")
        self.fails(USAGE, "must lie in 0..262143, not -1", "header", "write", "--", "-1")
        self.fails(USAGE, "--key must lie in 3..63", "header", "write", "5", "--key", "2")
        self.fails(USAGE, "VALUE must lie in -2147483648..2147483647, not 2147483648",
                   "transform", "r", "2147483648")
        self.fails(USAGE, "POSITION must be a whole number, not 'x'", "byte-to-char", "x", "-t",
                   "abc")
        self.fails(USAGE, "BYTE must lie in 0..255", "high-bit", "set", "256")


class Files(ToolTest):
    def test_unreadable_input(self):
        self.fails(FILE_ERROR, "cannot read 'missing.txt'", "scramble", "-p", "4", "missing.txt")
        os.mkdir(os.path.join(self.directory, "folder"))
        self.fails(FILE_ERROR, "cannot read 'folder': it is a directory", "unscramble", "-p",
                   "4", "folder")
        self.fails(FILE_ERROR, "cannot read 'missing.txt'", "count", "missing.txt")

    def test_unwritable_output(self):
        self.fails(FILE_ERROR, "cannot write 'no/such/dir/out.vn'", "scramble", "-p", "4",
                   "--text", "x", "-o", "no/such/dir/out.vn")
        os.mkdir(os.path.join(self.directory, "folder"))
        self.fails(FILE_ERROR, "cannot write 'folder'", "scramble", "-p", "4", "--text", "x",
                   "-o", "folder")

    def test_output_is_written_only_when_the_result_is_whole(self):
        self.write("out.vn", "old contents")
        self.write("bad.txt", b"abc\0def")
        self.fails(REFUSED, "zero byte", "scramble", "-p", "4", "bad.txt", "-o", "out.vn")
        self.assertEqual(self.read("out.vn"), b"old contents")
        self.fails(REFUSED, "shorter than its header", "unscramble", "-p", "4", "-o", "new.txt",
                   input=b"\xba\x92\x96\xac" + b"abc")
        self.assertFalse(self.exists("new.txt"))
        self.assertEqual(self.listing(), ["bad.txt", "out.vn"])

    def test_an_existing_output_is_replaced_whole(self):
        self.write("out.vn", "x" * 1000)
        self.ok("scramble", "-p", "3", "--text", "short", "-o", "out.vn")
        self.assertEqual(len(self.read("out.vn")), 6)
        self.assertEqual(self.listing(), ["out.vn"])

    @unittest.skipIf(os.name != "posix", "POSIX symbolic links")
    def test_symbolic_links_are_followed_to_the_file_they_name(self):
        self.write("target.vn", "old")
        os.symlink("target.vn", self.path("link.vn"))
        os.mkdir(self.path("sub"))
        # A chain of links, relative to the directory of each link.
        os.symlink("../link.vn", self.path("sub/chain.vn"))
        cases = [("link.vn", "target.vn"), ("sub/chain.vn", "target.vn")]
        if not UNDER_EMULATOR:
            # A dangling link: its target is created, the link stays.  (To
            # Windows programs under wine such a link names no file at all.)
            os.symlink("../made.vn", self.path("sub/dangling.vn"))
            cases.append(("sub/dangling.vn", "made.vn"))
        for link, target in cases:
            with self.subTest(link=link):
                self.ok("scramble", "-p", "3", "--text", "new " + link, "-o", link)
                self.assertTrue(os.path.islink(self.path(link)))
                self.assertEqual(self.ok("unscramble", "-p", "3", target).text, "new " + link)
        self.assertEqual(self.leftovers(), [])
        if UNDER_EMULATOR:
            return
        os.symlink("loop.vn", self.path("loop.vn"))
        self.fails(FILE_ERROR, "cannot write 'loop.vn'", "scramble", "-p", "3", "-t", "x",
                   "-o", "loop.vn")

    @unittest.skipIf(UNDER_EMULATOR or os.name != "posix", "POSIX file modes")
    def test_a_replaced_file_keeps_its_mode_and_owner(self):
        for mode in (0o640, 0o600, 0o755, 0o444, 0o2755):
            with self.subTest(mode=oct(mode)):
                self.write("out.vn", "old")
                os.chmod(self.path("out.vn"), mode)
                self.ok("scramble", "-p", "3", "--text", "new", "-o", "out.vn",
                        *(["--force"] if os.geteuid() != 0 and not mode & 0o200 else []))
                self.assertEqual(stat.S_IMODE(os.stat(self.path("out.vn")).st_mode), mode)
                os.chmod(self.path("out.vn"), 0o644)
        if os.geteuid() == 0:
            os.chown(self.path("out.vn"), 65534, 65534)
            self.ok("scramble", "-p", "3", "--text", "newer", "-o", "out.vn")
            info = os.stat(self.path("out.vn"))
            self.assertEqual((info.st_uid, info.st_gid), (65534, 65534))
        self.write("fresh.umask", "")
        os.remove(self.path("fresh.umask"))
        self.ok("scramble", "-p", "3", "--text", "new", "-o", "fresh.vn")
        umask = os.umask(0)
        os.umask(umask)
        self.assertEqual(stat.S_IMODE(os.stat(self.path("fresh.vn")).st_mode), 0o666 & ~umask)

    def test_a_read_only_output_is_refused_unless_forced(self):
        if not UNDER_EMULATOR and os.name == "posix" and os.geteuid() == 0:
            self.skipTest("root may write every file; the unprivileged case runs as nobody")
        self.write("out.vn", "old")
        os.chmod(self.path("out.vn"), 0o444)
        self.fails(FILE_ERROR, ["'out.vn' is read-only for you", "--force"], "scramble", "-p",
                   "3", "-t", "new", "-o", "out.vn")
        self.assertEqual(self.read("out.vn"), b"old")
        self.ok("scramble", "-p", "3", "-t", "new", "-o", "out.vn", "--force")
        self.assertEqual(self.ok("unscramble", "-p", "3", "out.vn").out, b"new")
        self.assertFalse(os.stat(self.path("out.vn")).st_mode & 0o222, "no longer read-only")
        self.assertEqual(self.listing(), ["out.vn"])

    @unittest.skipUnless(not UNDER_EMULATOR and os.name == "posix" and os.geteuid() == 0
                         and shutil.which("setpriv"), "runs the tool as nobody from root")
    def test_files_an_unprivileged_user_could_not_write_are_refused_unless_forced(self):
        os.chmod(self.directory, 0o777)
        as_nobody = ["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"]
        nobody = 65534
        for name, owner, mode in (("roots.vn", 0, 0o644), ("own-read-only.vn", nobody, 0o444)):
            with self.subTest(name=name):
                self.write(name, "old")
                os.chown(self.path(name), owner, owner)
                os.chmod(self.path(name), mode)
                command = ["scramble", "-p", "3", "-t", "new", "-o", name]
                result = self.run_tool(*command, prefix=as_nobody)
                self.assertEqual(result.code, FILE_ERROR, result)
                self.assertIn(f"'{name}' is read-only for you", result.err)
                self.assertEqual(self.read(name), b"old")
                result = self.run_tool(*command, "--force", prefix=as_nobody)
                self.assertEqual(result.code, OK, result)
                info = os.stat(self.path(name))
                # The mode is kept; the owner only where nobody may set it.
                self.assertEqual((stat.S_IMODE(info.st_mode), info.st_uid), (mode, nobody))
        self.assertEqual(self.leftovers(), [])

    @unittest.skipIf(UNDER_EMULATOR or os.name != "posix", "POSIX devices")
    def test_devices_and_pipes_are_written_in_place(self):
        scrambled = self.ok("scramble", "-p", "3", "-t", "abc").out
        # /dev/stdout is a link to the pipe standard output is.
        self.assertEqual(self.ok("scramble", "-p", "3", "-t", "abc", "-o", "/dev/stdout").out,
                         scrambled)
        self.ok("scramble", "-p", "3", "-t", "abc", "-o", "/dev/null")
        self.assertEqual(self.listing(), [])

    def test_hard_links_are_split_as_the_help_says(self):
        self.write("a.vn", "old")
        os.link(self.path("a.vn"), self.path("b.vn"))
        self.ok("scramble", "-p", "3", "-t", "new", "-o", "a.vn")
        self.assertEqual(self.ok("unscramble", "-p", "3", "a.vn").out, b"new")
        self.assertEqual(self.read("b.vn"), b"old")
        self.assertIn("Other hard links to FILE keep the old contents",
                      " ".join(self.ok("scramble", "--help").text.split()))

    def test_line_ends_and_control_bytes_travel_unchanged(self):
        text = b"line one\r\nline two\n\x1a\x01end"
        self.write("plain.txt", text)
        self.ok("scramble", "-p", "4", "plain.txt", "-o", "s.vn")
        self.ok("unscramble", "-p", "4", "s.vn", "-o", "back.txt")
        self.assertEqual(self.read("back.txt"), text)


class Header(ToolTest):
    def test_write_with_a_key_and_read_back(self):
        self.assertEqual(self.ok("header", "write", "300", "--key", "44", "--hex").text,
                         "ba 92 96 ac\n")
        self.assertEqual(self.ok("header", "read", "--from-hex", input=b"ba 92 96 ac").text,
                         "300\n")

    def test_headers_of_the_whole_range(self):
        for count in ("0", "1", "300", "262143", "0x3ffff"):
            with self.subTest(count=count):
                header = self.ok("header", "write", count).out
                self.assertEqual(len(header), 4)
                self.assertTrue(0x83 <= header[3] <= 0xBF)
                self.assertTrue(all(0x80 <= byte <= 0xBF for byte in header))
                self.write("h.bin", header)
                self.assertEqual(self.ok("header", "read", "h.bin").text,
                                 f"{int(count, 0)}\n")

    def test_reading_the_header_of_a_scrambled_file(self):
        self.write("plain.txt", "twelve bytes")
        self.ok("scramble", "-p", "4", "plain.txt", "-o", "s.vn")
        self.assertEqual(self.ok("header", "read", "s.vn").text, "12\n")

    def test_short_or_foreign_headers(self):
        self.fails(REFUSED, "a length header is 4 bytes and the input holds only 3",
                   "header", "read", input=b"\x80\x80\x80")
        result = self.ok("header", "read", input=b"\xff\xff\xff\x83")
        self.assertGreater(int(result.text), 0x3FFFF)
        self.assertIn("outside 0x80..0xBF", result.err)


class Checks(ToolTest):
    def test_crc16(self):
        self.assertEqual(self.ok("crc16", "-t", "123456789").text, "0x29b1\n")
        self.assertEqual(self.ok("crc16", "-d", "--text", "123456789").text, "10673\n")
        self.assertEqual(self.ok("crc16", "-t", "").text, "0xffff\n")
        self.assertEqual(self.ok("crc16", input=b"abc").text, "0x514a\n")
        self.write("t.txt", b"\xc3\xa9")
        self.assertEqual(self.ok("crc16", "t.txt").text, "0x7acb\n")

    def test_crc32(self):
        for text in (b"", b"123456789", "Grüße".encode(), bytes(range(1, 256))):
            with self.subTest(text=text):
                self.write("t.bin", text)
                self.assertEqual(self.ok("crc32", "t.bin").text,
                                 f"0x{crc32_reference(text):08x}\n")
                self.assertEqual(crc_table_reference(text, 32, 0x1EDC6F41, 0xFFFFFFFF),
                                 crc32_reference(text))
        self.assertEqual(self.ok("crc32", "-d", "-t", "").text, f"{0xFFFFFFFF}\n")

    def test_nibble(self):
        self.assertEqual(self.ok("nibble", "-t", "123456789").text, "2\n")
        self.assertEqual(self.ok("nibble", "-t", "abc").text, "9\n")
        self.assertEqual(self.ok("nibble", "-t", "").text, "15\n")

    def test_chain7(self):
        self.assertEqual(self.ok("chain7", "-t", "abc", "--hex").text, "6f 74 77\n")
        result = self.ok("chain7", "-t", "hello world")
        self.assertEqual(result.out[1:], bytes.fromhex("7E 6A 6E 68 77 7E 65 53 61 7E"))
        self.write("t.bin", b"\xa8\x2a")
        self.ok("chain7", "t.bin", "-o", "out.bin")
        self.assertEqual(self.read("out.bin")[1], 0)
        self.assertEqual(self.ok("chain7", "-t", "").out, b"")

    def test_transform(self):
        for kind in ("r", "m", "n"):
            with self.subTest(kind=kind):
                self.assertEqual(self.ok("transform", kind, "0").text, "0\n")
                for value in ("-2147483648", "2147483647", "-42"):
                    self.assertRegex(self.ok("transform", kind, value).text, r"^-?\d+\n$")
                self.assertEqual(self.ok("transform", kind, "0x10").text,
                                 self.ok("transform", kind, "16").text)
                self.assertEqual(self.ok("transform", kind, "--", "-7").text,
                                 self.ok("transform", kind, "-7").text)
        self.fails(USAGE, "not in {r,m,n}", "transform", "x", "1")


class Text(ToolTest):
    def test_count(self):
        self.assertEqual(self.ok("count", "-t", "héllo").text, "5\n")
        self.assertEqual(self.ok("count", "-t", "").text, "0\n")
        self.write("t.txt", b"\xe4\xbd\xa0\xe5\xa5\xbd")
        self.assertEqual(self.ok("count", "t.txt").text, "2\n")
        self.assertEqual(self.ok("count", input=b"\x80\x80x").text, "3\n")

    def test_positions(self):
        self.write("t.txt", b"a\xc3\xa9b")
        self.assertEqual([self.ok("byte-to-char", str(p), "t.txt").text
                          for p in (0, 1, 2, 3, 4, 5, 1000)],
                         ["1\n", "1\n", "2\n", "2\n", "3\n", "4\n", "4\n"])
        self.assertEqual([self.ok("char-to-byte", str(p), "t.txt").text
                          for p in (-5, 1, 2, 3, 4)], ["1\n", "1\n", "2\n", "4\n", "5\n"])
        self.assertEqual(self.ok("byte-to-char", "3", "-t", "héllo").text, "2\n")

    def test_substr(self):
        self.assertEqual(self.ok("substr", "2", "3", "-t", "héllo").text, "éll\n")
        self.assertEqual(self.ok("substr", "0", "0", "-t", "abc").text, "a\n")
        self.assertEqual(self.ok("substr", "2", "2147483647", "-t", "abc").text, "bc\n")
        self.assertEqual(self.ok("substr", "-2147483648", "1", "-t", "abc").text, "a\n")
        self.assertEqual(self.ok("substr", "4", "1", "-t", "abc").text, "\n")
        self.assertEqual(self.ok("substr", "-n", "1", "2", "-t", "abc").out, b"ab")
        self.assertEqual(self.ok("substr", "2", "1", input=b"a\xc3\xa9b").out, b"\xc3\xa9\n")

    def test_trim(self):
        self.assertEqual(self.ok("trim", "-t", "\tab c\t ").out, b"ab c\n")
        self.assertEqual(self.ok("trim", "-n", "-t", " x ").out, b"x")
        self.assertEqual(self.ok("trim", "-t", "x\x0b\x0c\r\n").out, b"x\x0b\x0c\r\n\n")
        self.fails(REFUSED, "empty or holds only blanks", "trim", "-t", " \t ")
        self.fails(REFUSED, "empty or holds only blanks", "trim", "-t", "")
        self.fails(REFUSED, "empty or holds only blanks", "trim", input=b" \n")

    def test_occurrences(self):
        self.assertEqual(self.ok("occurrences", "aa", "-t", "aaaaa").text, "2\n")
        self.assertEqual(self.ok("occurrences", "ab", "-t", "xabyabzab").text, "3\n")
        self.assertEqual(self.ok("occurrences", "abc", "-t", "ab").text, "0\n")
        self.write("t.txt", b"a\xc3\xa9b\xc3\xa9")
        self.write("pattern.txt", b"\xa9")
        self.assertEqual(self.ok("occurrences", "é", "t.txt").text, "2\n")
        self.fails(USAGE, "PATTERN is empty", "occurrences", "", "-t", "abc")

    def test_high_bit(self):
        self.assertEqual(self.ok("high-bit", "set", "0x41").text, "0xc1\n")
        self.assertEqual(self.ok("high-bit", "set", "0").text, "0x80\n")
        self.assertEqual(self.ok("high-bit", "clear", "255").text, "0x7f\n")
        self.assertEqual(self.ok("high-bit", "clear", "0x80").text, "0x00\n")

    def test_text_from_standard_input_by_default(self):
        self.assertEqual(self.ok("count", "-", input="héllo".encode()).text, "5\n")
        self.fails(USAGE, "excludes", "count", "-t", "abc", "t.txt")


class Inputs(ToolTest):
    """One convention everywhere: FILE..., - or nothing for standard input, -t TEXT."""

    # A command line for every command that reads a text, and the file
    # argument's place: the text is "abc" in a.txt.
    READERS = [
        ["crc16"], ["crc32"], ["nibble"], ["chain7", "--hex"], ["count"],
        ["occurrences", "b"], ["trim"], ["substr", "1", "2"], ["byte-to-char", "2"],
        ["char-to-byte", "2"], ["scramble", "-p", "3", "--hex"],
    ]

    def test_a_file_standard_input_and_a_literal_agree(self):
        self.write("a.txt", "abc")
        for command in self.READERS:
            with self.subTest(command=command):
                from_file = self.ok(*command, "a.txt").out
                self.assertEqual(self.ok(*command, "-", input=b"abc").out, from_file)
                self.assertEqual(self.ok(*command, input=b"abc").out, from_file)
                self.assertEqual(self.ok(*command, "-t", "abc").out, from_file)
                self.assertEqual(self.ok(*command, "--text", "abc").out, from_file)

    def test_a_file_name_is_never_taken_as_the_text(self):
        self.write("nine.txt", "123456789")
        self.assertEqual(self.ok("crc16", "nine.txt").text, "0x29b1\n")
        self.assertEqual(self.ok("crc16", "-t", "nine.txt").text, "0x714e\n")
        self.assertEqual(self.ok("crc16", "-", input=b"123456789").text, "0x29b1\n")
        self.fails(FILE_ERROR, "cannot read 'velnotra.txt'", "occurrences", "x", "velnotra.txt")
        self.write("words.txt", "velnotra and velnotra, velnotravelnotra\n")
        self.assertEqual(self.ok("occurrences", "velnotra", "words.txt").text, "4\n")

    def test_several_files_print_value_and_name(self):
        self.write("a.txt", "123456789")
        self.write("b.txt", "héllo")
        for command, values in ((["crc16"], ["0x29b1", "0x" + format(
                crc_table_reference("héllo".encode(), 16, 0x1021, 0xFFFF), "04x")]),
                                (["count"], ["9", "5"]), (["nibble"], ["2", None]),
                                (["occurrences", "l"], ["0", "2"])):
            with self.subTest(command=command):
                lines = self.ok(*command, "a.txt", "-", "b.txt", input=b"x").text.splitlines()
                self.assertEqual([line.split("  ")[1] for line in lines],
                                 ["a.txt", "-", "b.txt"])
                self.assertEqual(lines[0].split("  ")[0], values[0])
                if values[1] is not None:
                    self.assertEqual(lines[2].split("  ")[0], values[1])
        self.assertEqual(self.ok("crc32", "-d", "a.txt").text.count("  "), 0)

    def test_a_failing_file_among_several_is_reported_and_the_rest_still_run(self):
        self.write("a.txt", "abc")
        self.write("zero.txt", b"ab\0")
        result = self.run_tool("count", "a.txt", "missing.txt", "zero.txt", "a.txt")
        self.assertEqual(result.code, FILE_ERROR, result)
        self.assertEqual(result.text, "3  a.txt\n3  a.txt\n")
        self.assertIn("velnotra count: cannot read 'missing.txt'", result.err)
        self.assertIn("velnotra count: 'zero.txt' holds a zero byte at offset 2", result.err)

    def test_one_text_commands_take_one_file(self):
        self.write("a.txt", "abc")
        for command in (["trim"], ["chain7"], ["scramble", "-p", "3"], ["substr", "1", "1"],
                        ["header", "read"], ["unscramble", "-p", "3"]):
            with self.subTest(command=command):
                self.fails(USAGE, "velnotra " + command[0], *command, "a.txt", "a.txt")

    def test_the_final_line_end_rule(self):
        # Text utilities: a final LF or CR LF of a file or pipe ends the line.
        cases = [
            (["trim"], b"  x  \n", b"x\n"),
            (["trim"], b"  x  \r\n", b"x\n"),
            (["trim", "-n"], b" x\n\n", b"x\n"),
            (["count"], b"abc\n", b"3\n"),
            (["count"], b"abc\r\n", b"3\n"),
            (["count"], b"abc\r", b"4\n"),
            (["count"], b"\n", b"0\n"),
            (["occurrences", "\n"], b"a\nb\n", b"1\n"),
            (["substr", "2", "9"], b"abc\n", b"bc\n"),
            (["byte-to-char", "99"], b"ab\r\n", b"3\n"),
            # Checksums and codecs: every byte.
            (["crc16"], b"abc\n", self.ok("crc16", "-t", "abc\n").out),
            (["nibble"], b"abc\r\n", self.ok("nibble", "-t", "abc\r\n").out),
            (["chain7", "--hex"], b"ab\n", self.ok("chain7", "--hex", "-t", "ab\n").out),
            (["scramble", "-p", "3", "--hex"], b"ab\n",
             self.ok("scramble", "-p", "3", "--hex", "-t", "ab\n").out),
        ]
        for command, given, expected in cases:
            with self.subTest(command=command, given=given):
                self.assertEqual(self.ok(*command, input=given).out, expected)
                self.write("in.txt", given)
                self.assertEqual(self.ok(*command, "in.txt").out, expected)
        # A literal is taken as given, its line end included.
        self.assertEqual(self.ok("count", "-t", "abc\n").text, "4\n")

    def test_long_inputs_stream_across_chunks(self):
        # Lengths around the tool's 64 KiB chunks, held-back line ends and all.
        for size in (65535, 65536, 65537, 65538, 200003):
            data = no_zero_bytes(size, size)
            self.write("in.bin", data)
            with self.subTest(size=size):
                self.assertEqual(self.ok("crc16", "in.bin").text,
                                 f"0x{crc_table_reference(data, 16, 0x1021, 0xFFFF):04x}\n")
                self.assertEqual(self.ok("crc32", "-", input=data).text,
                                 f"0x{crc_table_reference(data, 32, 0x1EDC6F41, 0xFFFFFFFF):08x}\n")
                self.assertEqual(self.ok("nibble", "in.bin").text,
                                 f"{15 - (sum(data) & 15)}\n")
                text = data[:-1] if data.endswith(b"\n") else data
                self.assertEqual(self.ok("count", "in.bin").text, f"{walk_count(text)}\n")
        # Matches and characters that straddle a chunk boundary.
        letters = no_zero_bytes(300001, 7, b"ab")
        self.write("ab.txt", letters)
        for pattern in (b"ab", b"aab", b"abba", b"a" * 9, b"ba" * 40):
            with self.subTest(pattern=pattern):
                self.assertEqual(self.ok("occurrences", pattern.decode(), "ab.txt").text,
                                 f"{letters.count(pattern)}\n")
        leads = (b"x" * 65534 + "東".encode()) * 3
        self.write("leads.txt", leads)
        self.assertEqual(self.ok("count", "leads.txt").text, f"{walk_count(leads)}\n")

    def test_a_zero_byte_is_refused_at_its_offset_in_a_long_input(self):
        self.write("zero.bin", b"a" * 100000 + b"\0" + b"b" * 10)
        for command in (["crc16"], ["crc32"], ["nibble"], ["count"], ["occurrences", "a"],
                        ["trim"], ["scramble", "-p", "4"]):
            with self.subTest(command=command):
                self.fails(REFUSED, "'zero.bin' holds a zero byte at offset 100000", *command,
                           "zero.bin")

    @unittest.skipIf(UNDER_EMULATOR, "address-space limits do not apply to wine")
    def test_checksums_and_counts_hold_little_memory(self):
        if self.run_tool("crc32", "-t", "x", preexec_fn=self.limit_memory).code != OK:
            self.skipTest("the tool cannot run in 64 MiB of address space (a sanitizer build)")
        # 200 MB through a pipe under a 64 MiB address-space limit.
        # (The checksums share the streaming with these; their chaining is
        # checked against the reference above.)
        for command, expected in ((["count"], "199065600"), (["occurrences", "a v"], "22118399"),
                                  (["crc32", "-d"], None)):
            with self.subTest(command=command):
                writer = subprocess.Popen([sys.executable, "-c",
                                           "import sys\nblock = b'velnotra ' * 8192\n"
                                           "for _ in range(2700): sys.stdout.buffer.write(block)"],
                                          stdout=subprocess.PIPE)
                result = self.run_tool(*command, stdin=writer.stdout, input=None,
                                       preexec_fn=self.limit_memory)
                writer.stdout.close()
                writer.wait()
                self.assertEqual(result.code, OK, result)
                if expected is not None:
                    self.assertEqual(result.text, expected + "\n")

    @staticmethod
    def limit_memory():
        import resource
        resource.setrlimit(resource.RLIMIT_AS, (64 << 20, 64 << 20))

    def test_a_file_too_long_for_its_profile_is_refused_before_it_is_read(self):
        # A sparse file of 3 GiB: reading it would take seconds and gigabytes.
        with open(os.path.join(self.directory, "huge.txt"), "wb") as stream:
            stream.truncate(3 << 30)
        self.fails(REFUSED, "'huge.txt' is 3221225472 bytes", "scramble", "-p", "4", "huge.txt",
                   timeout=30)
        self.fails(REFUSED, "longer than any profile 4 scrambled text", "unscramble", "-p", "4",
                   "huge.txt", timeout=30)
        self.fails(REFUSED, ["'huge.txt' is 3221225472 bytes", "2147483646"], "trim",
                   "huge.txt", timeout=30)
        # A checksum stops at the zero byte, the first one.
        self.fails(REFUSED, "zero byte at offset 0", "crc32", "huge.txt", timeout=30)

    def test_standard_input_is_read_no_further_than_the_limit(self):
        # An endless producer: the tool must stop and refuse, not read on.
        producer = subprocess.Popen([sys.executable, "-c",
                                     "import sys\ntry:\n while True: sys.stdout.buffer.write("
                                     "b'y' * 65536)\nexcept (BrokenPipeError, OSError): pass"],
                                    stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        try:
            for profile, limit in (("3", 127), ("4", 262143)):
                result = self.run_tool("scramble", "-p", profile, stdin=producer.stdout,
                                       input=None, timeout=60)
                self.assertEqual(result.code, REFUSED, result)
                self.assertIn(f"standard input is more than {limit} bytes", result.err)
            result = self.run_tool("scramble", "-p", "4", "--truncate", "--hex",
                                   stdin=producer.stdout, input=None, timeout=60)
            self.assertEqual(result.code, OK, result)
            self.assertEqual(len(bytes.fromhex(result.text)), 4 + 262143)
        finally:
            producer.kill()
            producer.stdout.close()
            producer.wait()


class Interrupts(ToolTest):
    """A run stopped at a random point, by each signal that ends it: the old
    output stays whole and nothing is left beside it.  Bounded in rounds;
    VELNOTRA_KILL_ROUNDS sets how many."""

    ROUNDS = int(os.environ.get("VELNOTRA_KILL_ROUNDS", "0")) or (4 if UNDER_EMULATOR else 25)
    SIGNALS = [signal.SIGTERM, signal.SIGINT, signal.SIGHUP, signal.SIGKILL]

    @unittest.skipUnless(os.name == "posix", "POSIX signals")
    def test_a_stopped_run_leaves_the_old_output_and_nothing_else(self):
        import time
        self.write("big.txt", no_zero_bytes(16 << 20, 14, b"abcdefgh\n"))
        command = ([EMULATOR] if EMULATOR else []) + [CLI, "chain7", "big.txt", "-o", "out.bin"]
        self.ok("chain7", "big.txt", "-o", "new.bin")
        new = self.read("new.bin")
        os.remove(self.path("new.bin"))
        old = b"old output"
        started = time.monotonic()
        duration = self.run_duration(command)
        generator = random.Random(14)
        # Runs in all, runs that completed before the signal came, runs that
        # left a temporary file, runs after which the output was neither the
        # old one nor the new one, and runs that did not end on the signal
        # (the two kinds of leftover that cannot be helped are apart, below).
        figures = {"runs": 0, "completed": 0, "leftovers": 0, "damaged": 0, "stuck": 0,
                   "wine-term-leftovers": 0, "kill-leftovers": 0}
        for _ in range(self.ROUNDS):
            for signal_number in self.SIGNALS:
                self.write("out.bin", old)
                process = subprocess.Popen(command, cwd=self.directory,
                                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                           start_new_session=True)
                time.sleep(generator.uniform(0, duration * 1.1))
                process.send_signal(signal_number)
                try:
                    process.wait(timeout=60)
                except subprocess.TimeoutExpired:
                    # Seen only under wine, about once in a few hundred
                    # runs: its process spins after a signal and never ends.
                    figures["stuck"] += 1
                    process.kill()
                    process.wait(timeout=60)
                if EMULATOR:
                    self.wait_for_wine()
                output = self.read("out.bin")
                figures["runs"] += 1
                figures["completed"] += output == new
                figures["damaged"] += output not in (old, new)
                left = self.leftovers()
                # Under wine a SIGTERM ends the process between two calls to
                # wine's server, which is where the one step that has no
                # protection lies: between taking the deletion mark off the
                # finished temporary file and renaming it.  About one SIGTERM
                # run in two hundred leaves it there (the old output whole);
                # it is counted apart.
                wine_term = EMULATOR and signal_number == signal.SIGTERM
                # A SIGKILL cannot be caught: one that lands between the two
                # calls that give the finished file a temporary name and then
                # the output's name leaves it under the temporary name, whole,
                # beside the old output.  Such runs are counted apart.
                killed_between = (signal_number == signal.SIGKILL and output == old and
                                  len(left) == 1 and self.read(left[0]) == new)
                if wine_term:
                    figures["wine-term-leftovers"] += bool(left)
                elif killed_between:
                    figures["kill-leftovers"] += 1
                else:
                    figures["leftovers"] += bool(left)
                for name in left:
                    os.remove(self.path(name))
        if os.environ.get("VELNOTRA_KILL_ROUNDS"):
            print(f"\n{figures} in {time.monotonic() - started:.0f} s", file=sys.stderr)
        self.assertEqual((figures["damaged"], figures["leftovers"]), (0, 0), figures)
        if not EMULATOR:
            self.assertEqual(figures["stuck"], 0, figures)
        self.assertEqual(sorted(self.listing()), ["big.txt", "out.bin"])

    def run_duration(self, command):
        """The shortest of three whole runs: the first ones may include
        starting wine's server."""
        import time
        durations = []
        for _ in range(3):
            began = time.monotonic()
            subprocess.run(command, cwd=self.directory, check=True, timeout=120)
            durations.append(time.monotonic() - began)
        return min(durations)

    def wait_for_wine(self):
        """wineserver closes a killed process's handles, and so removes its
        files marked for deletion, a moment after it has gone."""
        import time
        for _ in range(400):
            if not self.leftovers():
                return
            time.sleep(0.05)


class Demo(ToolTest):
    def tool_temp_env(self):
        return {"TMPDIR": self.directory}

    def test_the_typical_road(self):
        result = self.ok("demo", env=self.tool_temp_env())
        steps = [line for line in result.text.splitlines() if re.match(r"^\d\. ", line)]
        self.assertEqual([line.split()[1] for line in steps],
                         ["start", "scramble", "write", "measure", "read", "unscramble"])
        for export in ("o0505139", "x0798707", "q0197935", "u0181676", "n0675811", "v0850872"):
            self.assertIn(export, result.text)
        self.assertIn("came back byte for byte", result.text)
        self.assertEqual(result.text.count("Grüße aus Köln"), 2)
        if not UNDER_EMULATOR:
            self.assertEqual(self.listing(), [])

    def test_a_text_of_ones_own_and_keeping_the_file(self):
        result = self.ok("demo", "--text", "my own ✓ text", "--keep", env=self.tool_temp_env())
        self.assertIn('"my own ✓ text"', result.text)
        if not UNDER_EMULATOR:
            # The file stays in the demo's own fresh directory.
            kept = self.listing()
            self.assertEqual(len(kept), 1)
            self.assertTrue(kept[0].startswith("velnotra-demo-"), kept)
            scrambled = os.path.join(kept[0], "scrambled.vn")
            self.assertEqual(self.ok("unscramble", "-p", "4", scrambled).text, "my own ✓ text")

    @unittest.skipIf(UNDER_EMULATOR, "a Windows command line is UTF-16: a stray byte cannot be passed")
    def test_a_text_that_does_not_come_back(self):
        result = self.run_tool("demo", "--text", b"a\x80b", env=self.tool_temp_env())
        self.assertEqual(result.code, REFUSED, result)
        self.assertIn(b"did NOT come back", result.out)
        self.assertIn("differs", result.err)


@unittest.skipUnless(os.name == "posix", "needs a POSIX pseudo-terminal")
class Terminal(ToolTest):
    """The tool with a terminal as its controlling terminal and standard output.

    Under wine the terminal becomes a Windows console, so this drives the
    console code as well; wine draws the console with cursor escapes, which
    are taken out before the output is compared.
    """

    @staticmethod
    def screen_text(raw):
        text = raw.replace(b"\x1b[1C", b" ")
        text = re.sub(rb"\x1b\[[0-9;?]*[A-Za-z]", b"", text)
        return text.replace(b"\r", b"")

    @staticmethod
    def wait_for_echo_off(fd, termios):
        """Waits until the program has turned the terminal's echo off for its
        prompt (wine's console does so only once it starts reading)."""
        import select
        for _ in range(6000):
            if not termios.tcgetattr(fd)[3] & termios.ECHO:
                return
            select.select([], [], [], 0.01)
        raise AssertionError("the terminal's echo stayed on at the prompt")

    def run_on_terminal(self, args, answers=()):
        import fcntl
        import pty
        import struct
        import termios
        command = ([EMULATOR] if EMULATOR else []) + [CLI] + list(args)
        pid, fd = pty.fork()
        if pid == 0:
            os.chdir(self.directory)
            os.execv(command[0], command)
        # Wide enough that no message wraps.
        fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 50, 400, 0, 0))
        raw = b""
        answers = list(answers)
        answered = 0
        import select
        while True:
            if not select.select([fd], [], [], 120)[0]:
                os.kill(pid, 9)
                os.waitpid(pid, 0)
                os.close(fd)
                raise AssertionError(f"the tool hung on the terminal; it showed {raw!r}")
            try:
                chunk = os.read(fd, 4096)
            except OSError:
                break
            if not chunk:
                break
            raw += chunk
            # Answer each prompt once it is on the screen, not before: the
            # tool discards what was typed ahead of a prompt.
            shown = self.screen_text(raw)
            if answers and shown.count(b": ") > answered and shown.endswith(b": "):
                self.wait_for_echo_off(fd, termios)
                os.write(fd, answers.pop(0).encode() + b"\r")
                answered += 1
        _, status = os.waitpid(pid, 0)
        os.close(fd)
        return os.waitstatus_to_exitcode(status), self.screen_text(raw)

    def test_binary_output_is_refused_on_a_terminal(self):
        code, output = self.run_on_terminal(["scramble", "-p", "3", "--text", "abc"])
        self.assertEqual(code, USAGE)
        self.assertIn(b"standard output is a terminal", output)
        self.assertIn(b"--hex", output)
        code, output = self.run_on_terminal(["scramble", "-p", "3", "--text", "abc", "--hex"])
        self.assertEqual(code, OK)
        self.assertRegex(output.decode(), r"^([0-9a-f]{2} ){3}[0-9a-f]{2}\n$")

    def test_unscrambled_text_is_shown_on_a_terminal(self):
        self.write("s.vn", self.ok("scramble", "-p", "3", "--text", "plain text").out)
        code, output = self.run_on_terminal(["unscramble", "-p", "3", "s.vn"])
        self.assertEqual((code, output), (OK, b"plain text"))

    def test_unscrambled_bytes_that_are_not_text_stay_off_the_terminal(self):
        # What a wrong profile or passphrase gives looks like this: control
        # bytes, or bytes that are not UTF-8.
        self.write("s.vn", self.ok("scramble", "-p", "3", "--text", "bell \x07 and \x1b[2J").out)
        code, output = self.run_on_terminal(["unscramble", "-p", "3", "s.vn"])
        self.assertEqual(code, USAGE)
        self.assertIn(b"not printable UTF-8", output)
        code, output = self.run_on_terminal(["unscramble", "-p", "3", "s.vn", "--hex"])
        self.assertEqual(code, OK)

    def test_the_passphrase_prompt_does_not_echo(self):
        code, output = self.run_on_terminal(
            ["scramble", "-p", "0", "--text", "note", "-o", "s.vn"],
            answers=["hunter2 secret", "hunter2 secret"])
        self.assertEqual(code, OK, output)
        self.assertIn(b"Passphrase: ", output)
        self.assertIn(b"Passphrase again: ", output)
        self.assertNotIn(b"hunter2", output)
        back = self.ok("unscramble", "-p", "0", "--passphrase-env", "SECRET", "s.vn",
                       env={"SECRET": "hunter2 secret"})
        self.assertEqual(back.out, b"note")
        code, output = self.run_on_terminal(["unscramble", "-p", "0", "s.vn"],
                                            answers=["hunter2 secret"])
        self.assertEqual(code, OK, output)
        self.assertTrue(output.endswith(b"note"), output)

    def test_an_empty_answer_at_the_prompt_is_refused(self):
        code, output = self.run_on_terminal(
            ["scramble", "-p", "0", "--text", "note", "-o", "s.vn"], answers=[""])
        self.assertEqual(code, REFUSED, output)
        self.assertIn(b"the passphrase from the terminal is empty", output)
        self.assertFalse(self.exists("s.vn"))

    def test_two_different_passphrases_scramble_nothing(self):
        code, output = self.run_on_terminal(
            ["scramble", "-p", "0", "--text", "note", "-o", "s.vn"], answers=["one", "two"])
        self.assertEqual(code, REFUSED)
        self.assertIn(b"the two passphrases differ", output)
        self.assertFalse(self.exists("s.vn"))


if __name__ == "__main__":
    unittest.main()
