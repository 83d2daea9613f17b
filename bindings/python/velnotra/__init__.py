"""velnotra for Python: the library's functions on bytes and str, through ctypes.

    import velnotra
    scrambled = velnotra.scramble("Grüße", profile=4)   # bytes: header + payload
    velnotra.unscramble(scrambled, profile=4)           # b'Gr\\xc3\\xbc\\xc3\\x9fe'
    velnotra.trim("  x  ")                              # 'x'

Scrambling is obfuscation, not encryption.  The keys are constants of the
library, or for profile 0 derived from an 8-bit value of the passphrase, so
anyone holding the library can undo a scrambled text.  Use it to keep text
away from a casual look, never to protect a secret.

Texts are ``bytes`` or ``str`` (encoded as UTF-8); where a result is a text,
a str gives a str.  Every output buffer is sized from the library's
contract, and nothing is lost without a word:

- VelnotraError (a ValueError) refuses input the library would cut short or
  bend: a text with a zero byte (the library's texts end there), a text
  longer than its profile's header carries or one that would not
  unscramble to the same bytes (opt in with ``truncate=True`` or
  ``lossy=True``), a scrambled text with bytes after its counted payload, and
  the library's failure result -1.  VelnotraRangeError (also an
  OverflowError) refuses numbers outside 32 signed bits.
- VelnotraFileError (an OSError with errno and filename, and the built-in
  subclass for its errno such as FileNotFoundError or IsADirectoryError)
  reports a file that cannot be measured, read or written.
- VelnotraLibraryError (an OSError) says that the library cannot be found or
  is a Windows DLL for another architecture.

The library is found by the search order of ``velnotra._loader``: the path
given to ``load()``; the environment variable VELNOTRA_LIBRARY; the library
installed beside the package (in the package directory, on Windows in its
``win64/`` or ``win32/`` folder for a 64- or 32-bit interpreter; where
``cmake --install`` put it; the interpreter's prefix); the system's loader.
Only the standard library is used.
"""

from ._codec import (COUNT_HEADER_CAPACITY, LENGTH_HEADER_CAPACITY, read_length_header, scramble,
                     unscramble, write_length_header)
from ._errors import VelnotraError, VelnotraFileError, VelnotraLibraryError, VelnotraRangeError
from ._files import LARGEST_READABLE_FILE, file_size, read_file, write_file
from ._library import library, library_path, load
from ._loader import PROTOTYPES as _PROTOTYPES
from ._text import (byte_to_char_position, chain7, char_to_byte_position, check_nibble,
                    clear_high_bit, count_characters, count_occurrences, crc16, crc32, set_high_bit,
                    start, substring, transform_m, transform_n, transform_r, trim)

__version__ = "0.1.0"

# Every export's name, for library().NAME calls.
EXPORTS = tuple(sorted(_PROTOTYPES))

__all__ = [
    "VelnotraError", "VelnotraRangeError", "VelnotraFileError", "VelnotraLibraryError",
    "load", "library", "library_path", "EXPORTS",
    "scramble", "unscramble", "write_length_header", "read_length_header",
    "count_characters", "byte_to_char_position", "char_to_byte_position",
    "substring", "trim", "count_occurrences", "set_high_bit", "clear_high_bit",
    "crc16", "crc32", "check_nibble", "start", "transform_r", "transform_m",
    "transform_n", "chain7", "file_size", "read_file", "write_file",
    "COUNT_HEADER_CAPACITY", "LENGTH_HEADER_CAPACITY", "LARGEST_READABLE_FILE",
]
