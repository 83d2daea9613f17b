"""Tests of the Python binding against the built library.

Run with the library's path in VELNOTRA_LIBRARY:

    VELNOTRA_LIBRARY=build/linux/lib/libvelnotra.so python3 -m unittest discover -s bindings/python/tests
"""

import os
import sys
import tempfile
import threading
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))

import velnotra  # noqa: E402

SAMPLES = [
    "A",
    "hello, world",
    "Grüße aus Köln",
    "東京の夜",
    "emoji \U0001F600 and \u00e9",
    "\x01\x02\x07 controls",
    "x" * 127,
]

# A text scrambled elsewhere with the schemes the library has no scrambler
# for (profile 2, and profile 0 under the passphrase "correct horse"); the
# plain text is b"Gr\xc3\xbc\xc3\x9fe, \xe6\x9d\xb1\xe4\xba\xac!".
PLAIN_FOR_VECTORS = "Grüße, 東京!".encode()
PROFILE_2_VECTOR = bytes.fromhex("90bb14dd6bdd5a94ae88e85b7aea68549b")
PROFILE_0_VECTOR = bytes.fromhex("afbfbfbf3f32d277d279b0b410e7714ae56f7fbe")


class Loading(unittest.TestCase):
    def test_every_export_has_a_prototype_and_is_present(self):
        lib = velnotra.library()
        self.assertEqual(len(velnotra.EXPORTS), 29)
        missing = [name for name in velnotra.EXPORTS if not hasattr(lib, name)]
        self.assertEqual(missing, [])

    def test_a_missing_library_raises_and_leaves_the_loaded_one(self):
        with self.assertRaises(OSError):
            velnotra.load(os.path.join(tempfile.gettempdir(), "no-such-dir", "libvelnotra.so"))
        self.assertEqual(velnotra.crc16("123456789"), 0x29B1)


class Scrambling(unittest.TestCase):
    def test_round_trips_through_every_scrambling_profile(self):
        for profile in (1, 3, 4):
            for text in SAMPLES:
                with self.subTest(profile=profile, text=text):
                    scrambled = velnotra.scramble(text, profile)
                    header = 1 if profile != 4 else 4
                    self.assertEqual(len(scrambled), header + len(text.encode()))
                    self.assertEqual(velnotra.unscramble(scrambled, profile), text.encode())

    def test_count_header_holds_the_length_modulo_128(self):
        scrambled = velnotra.scramble("a" * 300, 3, lossy=True)
        self.assertEqual(scrambled[0], 0x80 | 44)
        self.assertEqual(velnotra.unscramble(scrambled[:45], 3), b"a" * 44)
        self.assertEqual(velnotra.unscramble(scrambled, 3, truncate=True), b"a" * 44)
        self.assertEqual(velnotra.scramble("a" * 127, 3)[0], 0xFF)
        with self.assertRaises(velnotra.VelnotraError):
            velnotra.unscramble(velnotra.scramble("a" * 128, 3, lossy=True), 3)

    def test_profile_4_carries_long_texts_exactly(self):
        text = ("Grüße " * 20000).encode()
        scrambled = velnotra.scramble(text, 4)
        self.assertEqual(velnotra.read_length_header(scrambled), len(text))
        self.assertEqual(velnotra.unscramble(scrambled, 4), text)

    def test_str_and_bytes_give_the_same_result(self):
        self.assertEqual(velnotra.scramble("héllo", 3), velnotra.scramble("héllo".encode(), 3))

    def test_empty_text_raises_the_failure(self):
        for profile in (1, 3, 4):
            with self.assertRaises(velnotra.VelnotraError):
                velnotra.scramble("", profile)

    def test_profiles_without_a_scrambler_say_so(self):
        for profile in (0, 2):
            with self.assertRaisesRegex(velnotra.VelnotraError, "no scrambler"):
                velnotra.scramble("text", profile)

    def test_zero_byte_is_refused_rather_than_cut(self):
        with self.assertRaisesRegex(velnotra.VelnotraError, "zero byte at offset 1"):
            velnotra.scramble(b"a\0b", 3)

    def test_short_scrambled_input_is_refused(self):
        scrambled = velnotra.scramble("hello", 4)
        with self.assertRaisesRegex(ValueError, "announces 5 payload bytes but only 3"):
            velnotra.unscramble(scrambled[:-2], 4)
        with self.assertRaisesRegex(ValueError, "header"):
            velnotra.unscramble(scrambled[:3], 4)
        with self.assertRaisesRegex(ValueError, "ends inside its last character"):
            # A header counting two bytes, and the second is a lead byte whose
            # continuation byte is missing.
            velnotra.unscramble(b"\x82" + velnotra.scramble("aé", 3)[1:3], 3)

    def test_header_counting_nothing_raises_the_failure(self):
        with self.assertRaises(velnotra.VelnotraError):
            velnotra.unscramble(b"\x80abc", 3)
        with self.assertRaises(velnotra.VelnotraError):
            velnotra.unscramble(velnotra.write_length_header(0) + b"abc", 4)

    def test_profile_2_and_0_unscramble_texts_made_elsewhere(self):
        self.assertEqual(velnotra.unscramble(PROFILE_2_VECTOR, 2), PLAIN_FOR_VECTORS)
        self.assertEqual(velnotra.unscramble(PROFILE_0_VECTOR, 0, passphrase="correct horse"),
                         PLAIN_FOR_VECTORS)
        wrong = velnotra.unscramble(PROFILE_0_VECTOR, 0, passphrase="wrong")
        self.assertEqual(len(wrong), len(PLAIN_FOR_VECTORS))
        self.assertNotEqual(wrong, PLAIN_FOR_VECTORS)

    def test_profile_0_needs_its_passphrase_and_a_sane_count(self):
        with self.assertRaisesRegex(ValueError, "passphrase"):
            velnotra.unscramble(PROFILE_0_VECTOR, 0)
        with self.assertRaises(velnotra.VelnotraError):
            velnotra.unscramble(b"\xff\xff\xff\x83" + b"x" * 8, 0, passphrase="p")

    def test_length_header_round_trip_and_range(self):
        for count in (0, 1, 300, 0x3FFFF):
            header = velnotra.write_length_header(count)
            self.assertEqual(len(header), 4)
            self.assertTrue(all(0x80 <= b <= 0xBF for b in header))
            self.assertEqual(velnotra.read_length_header(header), count)
        with self.assertRaises(ValueError):
            velnotra.write_length_header(0x40000)
        self.assertGreater(velnotra.read_length_header(b"\xff\xff\xff\x83"), 0x3FFFF)


class TextUtilities(unittest.TestCase):
    def test_counting_and_positions(self):
        self.assertEqual(velnotra.count_characters(b"a\xc3\xa9b"), 3)
        self.assertEqual(velnotra.count_characters(""), 0)
        self.assertEqual([velnotra.byte_to_char_position(b"a\xc3\xa9b", p) for p in range(1, 6)],
                         [1, 2, 2, 3, 4])
        self.assertEqual([velnotra.char_to_byte_position(b"a\xc3\xa9b", p) for p in range(1, 5)],
                         [1, 2, 4, 5])

    def test_substring_trim_and_occurrences(self):
        self.assertEqual(velnotra.substring("héllo", 2, 3), "éll")
        self.assertEqual(velnotra.substring(b"h\xc3\xa9llo", 2, 3), "éll".encode())
        self.assertEqual(velnotra.substring("abc", 4, 1), "")
        self.assertEqual(velnotra.substring("abc", -(2 ** 31), 1), "a")
        self.assertEqual(velnotra.trim(b"\tab c\t "), b"ab c")
        self.assertEqual(velnotra.trim("  x  "), "x")
        with self.assertRaises(velnotra.VelnotraError):
            velnotra.trim(" \t ")
        self.assertEqual(velnotra.count_occurrences("aa", "aaaaa"), 2)
        self.assertEqual(velnotra.count_occurrences(b"\xa9", b"a\xc3\xa9b\xc3\xa9"), 2)

    def test_high_bit(self):
        self.assertEqual(velnotra.set_high_bit(0x41), 0xC1)
        self.assertEqual(velnotra.set_high_bit(b"A"), 0xC1)
        self.assertEqual(velnotra.clear_high_bit(0xFF), 0x7F)

    def test_numbers_outside_32_bits_are_refused_not_wrapped(self):
        with self.assertRaises(OverflowError):
            velnotra.substring("abc", 2 ** 32 + 1, 1)
        with self.assertRaises(TypeError):
            velnotra.char_to_byte_position("abc", 1.5)


class ChecksumsAndTransforms(unittest.TestCase):
    def test_checksums(self):
        self.assertEqual(velnotra.crc16("123456789"), 0x29B1)
        self.assertEqual(velnotra.crc16(""), 0xFFFF)
        self.assertEqual(velnotra.crc32(""), 0xFFFFFFFF)
        self.assertEqual(velnotra.crc32("", signed=True), -1)
        self.assertEqual(velnotra.check_nibble("123456789"), 2)

    def test_start_call_uses_the_last_check_nibble(self):
        velnotra.check_nibble("abc")
        self.assertEqual(velnotra.start(3), 27)
        self.assertEqual(velnotra.start(0x103), 27)

    def test_transforms(self):
        for transform in (velnotra.transform_r, velnotra.transform_m, velnotra.transform_n):
            self.assertEqual(transform(0), 0)
            for value in (-(2 ** 31), 2 ** 31 - 1, 12345, -12345):
                self.assertIsInstance(transform(value), int)
            with self.assertRaises(OverflowError):
                transform(2 ** 31)

    def test_chain7(self):
        self.assertEqual(velnotra.chain7("abc")[1:], bytes([0x74, 0x77]))
        self.assertEqual(velnotra.chain7(b"\xa8\x2a")[1], 0)
        self.assertEqual(velnotra.chain7(""), b"")


class Files(unittest.TestCase):
    def setUp(self):
        self.directory = tempfile.TemporaryDirectory()
        self.path = os.path.join(self.directory.name, "file.bin")

    def tearDown(self):
        self.directory.cleanup()

    def test_write_measure_read(self):
        self.assertEqual(velnotra.write_file("héllo\r\n", self.path), 8)
        self.assertEqual(velnotra.file_size(self.path), 8)
        self.assertEqual(velnotra.read_file(self.path), "héllo\r\n".encode())

    def test_zero_bytes_inside_a_file_are_read(self):
        with open(self.path, "wb") as stream:
            stream.write(b"a\0b")
        self.assertEqual(velnotra.read_file(self.path), b"a\0b")

    def test_failures_raise_file_errors(self):
        missing = os.path.join(self.directory.name, "missing", "file")
        with self.assertRaises(velnotra.VelnotraFileError):
            velnotra.file_size(missing)
        with self.assertRaises(OSError):
            velnotra.read_file(missing)
        with self.assertRaises(velnotra.VelnotraFileError):
            velnotra.write_file("x", missing)

    def test_typical_road(self):
        """Start call, profile-4 scramble, write, measure, read, unscramble."""
        velnotra.start(1)
        text = "Grüße, 東京!"
        scrambled = velnotra.scramble(text, 4)
        self.assertEqual(velnotra.write_file(scrambled, self.path), len(scrambled))
        self.assertEqual(velnotra.file_size(self.path), len(scrambled))
        self.assertEqual(velnotra.unscramble(velnotra.read_file(self.path), 4), text.encode())


class Threads(unittest.TestCase):
    def test_calls_from_several_threads(self):
        errors = []

        def work(seed):
            try:
                for i in range(200):
                    text = f"thread {seed} text {i} ✓"
                    if velnotra.unscramble(velnotra.scramble(text, 4), 4) != text.encode():
                        errors.append(text)
            except Exception as error:  # reported below
                errors.append(repr(error))

        threads = [threading.Thread(target=work, args=(n,)) for n in range(4)]
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join()
        self.assertEqual(errors, [])


if __name__ == "__main__":
    unittest.main()
