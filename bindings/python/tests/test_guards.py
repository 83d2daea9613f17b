"""The guards against texts the library would cut short or bend."""

import unittest

from _binding import velnotra

VelnotraError = velnotra.VelnotraError


class ScrambleGuards(unittest.TestCase):
    def test_texts_longer_than_the_header_carries_are_refused(self):
        cases = [  # text, profile, capacity
            ("a" * 128, 1, 127), ("a" * 200, 3, 127), ("a" * 300_000, 4, 0x3FFFF),
        ]
        for text, profile, capacity in cases:
            with self.subTest(length=len(text), profile=profile):
                with self.assertRaisesRegex(VelnotraError, f"{len(text)} bytes.*at most {capacity}"):
                    velnotra.scramble(text, profile)
                truncated = velnotra.scramble(text, profile, truncate=True)
                self.assertEqual(velnotra.unscramble(truncated, profile), b"a" * capacity)

    def test_truncate_keeps_whole_characters(self):
        scrambled = velnotra.scramble("é" * 100, 3, truncate=True)
        self.assertEqual(velnotra.unscramble(scrambled, 3).decode(), "é" * 63)
        self.assertEqual(len(velnotra.scramble("x" + "€" * 50, 3, truncate=True)), 1 + 1 + 3 * 42)

    def test_lossy_keeps_the_library_behaviour_and_unscramble_refuses_the_loss(self):
        cases = [  # text, profile, what the header counts
            ("a" * 200, 3, 72), ("a" * 300_000, 4, 37_856),
        ]
        for text, profile, counted in cases:
            with self.subTest(profile=profile):
                scrambled = velnotra.scramble(text, profile, lossy=True)
                self.assertEqual(len(scrambled), len(text) + (1 if profile == 3 else 4))
                with self.assertRaisesRegex(VelnotraError, "would be lost.*truncate=True"):
                    velnotra.unscramble(scrambled, profile)
                self.assertEqual(velnotra.unscramble(scrambled, profile, truncate=True),
                                 b"a" * counted)

    def test_text_that_would_not_come_back_is_refused(self):
        cases = [  # text, offset named in the message
            (b"\x80\x80abc", "0 \\(0x80\\)"),
            (b"ab\xc3", "2 \\(0xc3\\)"),
            (b"ok \xe2\x82", "3 \\(0xe2\\)"),
            ("fine".encode() + b"\xbf", "4 \\(0xbf\\)"),
        ]
        for text, offset in cases:
            for profile in (1, 3, 4):
                with self.subTest(text=text, profile=profile):
                    with self.assertRaisesRegex(VelnotraError, f"offset {offset}.*lossy=True"):
                        velnotra.scramble(text, profile)

    def test_lossy_scrambles_what_does_not_come_back(self):
        scrambled = velnotra.scramble(b"\x80\x80abc", 4, lossy=True)
        self.assertEqual(velnotra.unscramble(scrambled, 4), b"@@abc")

    def test_valid_text_at_the_limits_passes_unguarded(self):
        for text, profile in (("a" * 127, 3), ("é" * 63 + "a", 1), ("a" * 0x3FFFF, 4)):
            with self.subTest(length=len(text), profile=profile):
                self.assertEqual(velnotra.unscramble(velnotra.scramble(text, profile), profile),
                                 text.encode())

    def test_refusals_are_value_errors(self):
        with self.assertRaises(ValueError):
            velnotra.scramble("a" * 128, 3)


class UnscrambleGuards(unittest.TestCase):
    def test_malformed_scrambled_texts_are_refused(self):
        good = velnotra.scramble("hello", 4)
        cases = [  # scrambled, profile, message
            (good[:2], 4, "4-byte header"),
            (good[:-1], 4, "announces 5 payload bytes but only 4"),
            (good[:6] + b"\0" + good[7:], 4, "zero byte at offset 6"),
            (b"\xff\xff\xff\x83" + b"x" * 8, 4, "more than a length header carries"),
            (b"\x80abc", 1, "counts no bytes.*multiple of 128"),
            (velnotra.write_length_header(0) + b"abc", 4, "counts no bytes"),
            (b"", 3, "1-byte header"),
        ]
        for scrambled, profile, message in cases:
            with self.subTest(scrambled=scrambled, profile=profile):
                with self.assertRaisesRegex(VelnotraError, message):
                    velnotra.unscramble(scrambled, profile)

    def test_trailing_bytes_are_refused_unless_truncated(self):
        scrambled = velnotra.scramble("hello", 3) + b"extra"
        with self.assertRaisesRegex(VelnotraError, "5 bytes follow the 5 payload bytes"):
            velnotra.unscramble(scrambled, 3)
        self.assertEqual(velnotra.unscramble(scrambled, 3, truncate=True), b"hello")

    def test_passphrase_only_for_profile_0(self):
        with self.assertRaisesRegex(VelnotraError, "only profile 0 takes a passphrase"):
            velnotra.unscramble(velnotra.scramble("x", 4), 4, passphrase="p")


if __name__ == "__main__":
    unittest.main()
