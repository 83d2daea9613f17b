"""Arguments into the library's forms, results back into Python's."""

import ctypes
import os
import sys
from typing import Tuple, Union

from ._errors import VelnotraError, VelnotraRangeError

Text = Union[str, bytes, bytearray, memoryview]
Path = Union[str, bytes, "os.PathLike[str]", "os.PathLike[bytes]"]
Byte = Union[int, bytes]

INT32_MIN = -(2 ** 31)
INT32_MAX = 2 ** 31 - 1


def as_bytes(value: Text, what: str) -> bytes:
    if isinstance(value, str):
        return value.encode("utf-8")
    if isinstance(value, (bytes, bytearray, memoryview)):
        return bytes(value)
    raise TypeError(f"{what} must be bytes or str, not {type(value).__name__}")


def text(value: Text, what: str = "text") -> bytes:
    """value's bytes, refused when a zero byte would end them early."""
    data = as_bytes(value, what)
    zero = data.find(b"\0")
    if zero >= 0:
        raise VelnotraError(f"{what} holds a zero byte at offset {zero}; the library's texts end "
                            f"at their first zero byte, so the rest would be lost")
    return data


def like(original: Text, result: bytes) -> Union[str, bytes]:
    """result as a str when the caller gave a str, else as bytes."""
    return result.decode("utf-8") if isinstance(original, str) else result


def int32(value: int, what: str) -> int:
    if not isinstance(value, int) or isinstance(value, bool):
        raise TypeError(f"{what} must be an int, not {type(value).__name__}")
    if not INT32_MIN <= value <= INT32_MAX:
        raise VelnotraRangeError(f"{what} must fit in 32 signed bits, not {value}")
    return value


def byte_value(value: Byte, what: str) -> int:
    if isinstance(value, (bytes, bytearray)) and len(value) == 1:
        return value[0]
    return int32(value, what)  # type: ignore[arg-type]


def path(value: Path) -> Tuple[bytes, Union[str, bytes]]:
    """The path as the library takes it (narrow bytes; on Windows in the ANSI
    code page) and as Python's own file functions take it."""
    if not isinstance(value, (str, bytes, os.PathLike)):
        raise TypeError(f"path must be str, bytes or os.PathLike, not {type(value).__name__}")
    native = os.fspath(value)
    if isinstance(native, bytes):
        narrow = native
        if sys.platform == "win32":
            native = native.decode("mbcs", "strict")
    elif sys.platform == "win32":
        narrow = native.encode("mbcs", "strict")
    else:
        narrow = os.fsencode(native)
    if b"\0" in narrow:
        raise VelnotraError("path holds a zero byte")
    return narrow, native


def buffer(size: int) -> ctypes.Array:
    """A zero-filled buffer of size bytes, plus one zero byte to spare."""
    return ctypes.create_string_buffer(size + 1)
