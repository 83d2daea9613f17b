"""The file helpers: measure a file, read it whole, write a text over it.

file_size and write_file call the library.  read_file reads the file in
Python by the rules of the library's reading helper (n0675811): regular
files only, opened without waiting (a FIFO never blocks), shared among
readers and refused while the library writes it (a shared, non-blocking
flock on Linux; on Windows no write sharing), sizes up to 2^31 - 2 bytes,
zero bytes included, measured once and read up to that size, so a file that
grows meanwhile gives the bytes it held when measured and one that shrinks
gives fewer.  The library's helper writes into a buffer the host sized
earlier, which a growing file would overrun; this one cannot.

Failures raise VelnotraFileError, also the built-in OSError subclass for its
errno (FileNotFoundError, IsADirectoryError, PermissionError, ...), with
filename set to the path given.
"""

import ctypes
import errno
import os
import stat
import sys
from typing import Union

from . import _convert
from ._convert import Path, Text
from ._errors import VelnotraError, VelnotraFileError, file_error, from_os_error
from ._library import export

__all__ = ["file_size", "read_file", "write_file", "LARGEST_READABLE_FILE"]

# The library's limits: sizes are 32-bit, and the read result is size + 1.
LARGEST_MEASURABLE_FILE = 2 ** 31 - 1
LARGEST_READABLE_FILE = 2 ** 31 - 2
_LARGEST_WRITABLE_TEXT = 2 ** 31 - 2

_READ_FLAGS = (os.O_RDONLY | getattr(os, "O_BINARY", 0) | getattr(os, "O_CLOEXEC", 0)
               | getattr(os, "O_NOCTTY", 0) | getattr(os, "O_NONBLOCK", 0))

Native = Union[str, bytes]


def _not_regular(mode: int, filename: Native) -> VelnotraFileError:
    if stat.S_ISDIR(mode):
        return file_error(errno.EISDIR, filename)
    return file_error(errno.EINVAL, filename, "Not a regular file (the file helpers read only "
                      "regular files)")


def _reading_failure(native: Native, filename: Native) -> VelnotraFileError:
    """Why the library could not open native for reading, asked of the
    system again; what the system allows is the library's own limit."""
    try:
        info = os.stat(native)
    except OSError as error:
        return from_os_error(error, filename)
    if not stat.S_ISREG(info.st_mode):
        return _not_regular(info.st_mode, filename)
    try:
        os.close(os.open(native, _READ_FLAGS))
    except OSError as error:
        return from_os_error(error, filename)
    if info.st_size > LARGEST_MEASURABLE_FILE:
        return file_error(errno.EFBIG, filename, "File too large: 2 GiB or more")
    return file_error(errno.EBUSY, filename, "Device or resource busy: held by a writer")


def _writing_failure(native: Native, filename: Native) -> VelnotraFileError:
    """Why the library could not write native, asked of the system without
    creating or changing anything."""
    if os.path.isdir(native):
        return file_error(errno.EISDIR, filename)
    parent = os.path.dirname(os.path.abspath(native)) or os.curdir
    if not os.path.isdir(parent):
        code = errno.ENOTDIR if os.path.exists(parent) else errno.ENOENT
        return file_error(code, filename)
    target = native if os.path.exists(native) else parent
    if not os.access(target, os.W_OK):
        return file_error(errno.EACCES, filename)
    return file_error(errno.EIO, filename, "Input/output error: the file could not be opened or "
                      "written whole (a full disk, a failed flush, another holder of the file)")


def file_size(path: Path) -> int:
    """The file's size in bytes (u0181676).  Raises VelnotraFileError when the
    file cannot be opened for reading, is no regular file or is 2 GiB or
    larger."""
    narrow, native = _convert.path(path)
    size = int(export("u0181676")(narrow))
    if size == -1:
        raise _reading_failure(native, os.fspath(path))
    return size


def _open_for_reading(native: Native) -> int:
    if sys.platform == "win32":
        return _open_sharing_reads(native)
    return os.open(native, _READ_FLAGS)


def _lock_shared(descriptor: int) -> None:
    try:
        import fcntl
    except ImportError:  # Windows: the open's sharing mode does this
        return
    try:
        fcntl.flock(descriptor, fcntl.LOCK_SH | fcntl.LOCK_NB)
    except OSError as error:
        # A file system without flock leaves the file unlocked, as the
        # library does; a writer holding the lock is a conflict.
        if error.errno in (errno.EWOULDBLOCK, errno.EAGAIN):
            raise


def _read_descriptor(descriptor: int, filename: Native) -> bytes:
    info = os.fstat(descriptor)
    if not stat.S_ISREG(info.st_mode):
        raise _not_regular(info.st_mode, filename)
    _lock_shared(descriptor)
    size = os.lseek(descriptor, 0, os.SEEK_END)
    if size > LARGEST_READABLE_FILE:
        raise file_error(errno.EFBIG, filename, "File too large: 2 GiB - 1 or more")
    os.lseek(descriptor, 0, os.SEEK_SET)
    pieces = []
    left = size
    while left > 0:
        piece = os.read(descriptor, left)
        if not piece:
            break  # the file shrank: keep what came
        pieces.append(piece)
        left -= len(piece)
    return b"".join(pieces)


def read_file(path: Path) -> bytes:
    """The whole file's bytes, zero bytes included, by the rules of n0675811
    (see the module's documentation).  Raises VelnotraFileError when the file
    cannot be opened for reading, is no regular file, is 2^31 - 1 bytes or
    longer, or is being written by a caller of the library."""
    _, native = _convert.path(path)
    filename = os.fspath(path)
    try:
        descriptor = _open_for_reading(native)
    except OSError as error:
        # Windows refuses to open a directory as a file: say what it is.
        failure = (_reading_failure(native, filename) if os.path.isdir(native) else
                   from_os_error(error, filename))
        raise failure from None
    try:
        return _read_descriptor(descriptor, filename)
    except VelnotraFileError:
        raise
    except OSError as error:
        raise from_os_error(error, filename) from None
    finally:
        os.close(descriptor)


def write_file(text: Text, path: Path) -> int:
    """Writes the text's bytes over the file (q0197935), creating it when it is
    missing, and returns the number of bytes written.  Raises
    VelnotraFileError when the file cannot be opened for writing or the write
    fails."""
    data = _convert.text(text)
    if len(data) > _LARGEST_WRITABLE_TEXT:
        raise VelnotraError(f"a text of {len(data)} bytes is longer than the library writes")
    narrow, native = _convert.path(path)
    if export("q0197935")(data, narrow) == -1:
        raise _writing_failure(native, os.fspath(path))
    return len(data)


def _open_sharing_reads(native: Native) -> int:
    """Opens native for reading as the library's reading helper does on
    Windows: others may read it alongside, nobody may write it meanwhile."""
    import msvcrt

    if isinstance(native, bytes):
        native = native.decode("mbcs")
    kernel32 = ctypes.WinDLL("kernel32", use_last_error=True)  # type: ignore[attr-defined]
    create = kernel32.CreateFileW
    create.restype = ctypes.c_void_p
    create.argtypes = [ctypes.c_wchar_p, ctypes.c_uint32, ctypes.c_uint32, ctypes.c_void_p,
                       ctypes.c_uint32, ctypes.c_uint32, ctypes.c_void_p]
    generic_read, share_read, open_existing, normal = 0x80000000, 0x1, 3, 0x80
    handle = create(native, generic_read, share_read, None, open_existing, normal, None)
    if handle is None or handle == ctypes.c_void_p(-1).value:
        raise ctypes.WinError(ctypes.get_last_error())  # type: ignore[attr-defined]
    return msvcrt.open_osfhandle(handle, os.O_RDONLY)  # type: ignore[attr-defined]
