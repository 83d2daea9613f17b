"""UTF-8 text utilities, checksums, the start call and the number transforms.

Positions are 1-based and count bytes of the UTF-8 form (byte positions) or
characters (character positions), for a str as for bytes.  Where the result
is a text, a str argument gives a str and bytes give bytes.
"""

import ctypes
from typing import Union

from . import _convert
from ._convert import Byte, Text
from ._errors import VelnotraError
from ._library import export

__all__ = ["count_characters", "byte_to_char_position", "char_to_byte_position", "substring",
           "trim", "count_occurrences", "set_high_bit", "clear_high_bit", "crc16", "crc32",
           "check_nibble", "start", "transform_r", "transform_m", "transform_n", "chain7"]


def count_characters(text: Text) -> int:
    """The number of UTF-8 characters of the text (p0989916)."""
    return int(export("p0989916")(_convert.text(text)))


def byte_to_char_position(text: Text, position: int) -> int:
    """The 1-based position of the character holding the byte at a 1-based
    byte position (q0434631); 1 for positions of 1 or less, the character count
    + 1 past the end."""
    data = _convert.text(text)
    position = _convert.int32(position, "position")
    # The library changes the text during the call: it gets a copy.
    return int(export("q0434631")(ctypes.create_string_buffer(data), position))


def char_to_byte_position(text: Text, position: int) -> int:
    """The 1-based byte position where the character at a 1-based character
    position begins (z0107202)."""
    return int(export("z0107202")(_convert.text(text), _convert.int32(position, "position")))


def substring(text: Text, start: int, count: int) -> Union[str, bytes]:
    """count whole characters from the 1-based character position start
    (z0447504).  A start of 1 or less starts at the first character, a count of
    0 or less takes one character; a start past the end gives an empty text."""
    data = _convert.text(text)
    out = _convert.buffer(len(data))
    export("z0447504")(data, _convert.int32(start, "start"), _convert.int32(count, "count"), out)
    return _convert.like(text, out.value)


def trim(text: Text) -> Union[str, bytes]:
    """The text without its leading and trailing blanks, spaces and tabs only
    (s0532462).  Raises VelnotraError for an empty text or one of blanks only
    (the library's -1)."""
    data = _convert.text(text)
    out = _convert.buffer(len(data))
    if export("s0532462")(data, out) == -1:
        raise VelnotraError("the text is empty or holds only blanks")
    return _convert.like(text, out.value)


def count_occurrences(pattern: Text, text: Text) -> int:
    """The number of non-overlapping occurrences of pattern in text, from the
    left (v1270983); bytes are compared as they stand."""
    return int(export("v1270983")(_convert.text(pattern, "pattern"), _convert.text(text)))


def set_high_bit(c: Byte) -> int:
    """c with bit 7 set (h0141294); c is an int or a one-byte bytes, only its
    low 8 bits count."""
    return int(export("h0141294")(_convert.byte_value(c, "c"))) & 0xFF


def clear_high_bit(c: Byte) -> int:
    """c with bit 7 cleared (p0994230); only its low 8 bits count."""
    return int(export("p0994230")(_convert.byte_value(c, "c"))) & 0xFF


def crc16(text: Text) -> int:
    """The CRC-16/CCITT-FALSE of the text's bytes (s0996369), 0 to 0xFFFF."""
    return int(export("s0996369")(_convert.text(text))) & 0xFFFF


def crc32(text: Text, signed: bool = False) -> int:
    """The library's 32-bit CRC of the text (i0424204), as 0 to 0xFFFFFFFF; with
    signed=True as the library returns it, where -1 is an ordinary value."""
    value = int(export("i0424204")(_convert.text(text)))
    return value if signed else value & 0xFFFFFFFF


def check_nibble(text: Text) -> int:
    """The check nibble of the text, 0 to 15 (x0279087).  The library also keeps
    it for the next start() call, on every thread."""
    return int(export("x0279087")(_convert.text(text)))


def start(value: int) -> int:
    """The start call (o0505139): seeds the calling thread's generator from the
    clock and returns (low 8 bits of value x the last check nibble) mod 256."""
    return int(export("o0505139")(_convert.int32(value, "value")))


def transform_r(value: int) -> int:
    """Integer transform r0355695 of a 32-bit signed value."""
    return int(export("r0355695")(_convert.int32(value, "value")))


def transform_m(value: int) -> int:
    """Integer transform m0985186 of a 32-bit signed value."""
    return int(export("m0985186")(_convert.int32(value, "value")))


def transform_n(value: int) -> int:
    """Integer transform n0481908 of a 32-bit signed value."""
    return int(export("n0481908")(_convert.int32(value, "value")))


def chain7(text: Text) -> bytes:
    """The chained seven-bit transform of the text (x0995497): one byte below
    0x80 per text byte; zero bytes may occur, so the result is bytes."""
    data = _convert.text(text)
    out = _convert.buffer(len(data))
    written = export("x0995497")(data, out)
    return out.raw[:written]
