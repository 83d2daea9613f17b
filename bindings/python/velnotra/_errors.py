"""The binding's exceptions.

Refused input (a text the library would cut short, a scrambled text that
would not come back whole, a library failure result on a text) raises
VelnotraError, a ValueError.  A file that cannot be measured, read or
written raises VelnotraFileError, an OSError with errno and filename set,
which is also the built-in OSError subclass for its errno: a missing file is
caught by ``except FileNotFoundError``, a directory by
``except IsADirectoryError``.
"""

import errno
import os
from typing import Dict, Optional, Type, Union

__all__ = ["VelnotraError", "VelnotraRangeError", "VelnotraFileError", "VelnotraLibraryError"]

PathName = Union[str, bytes]


class VelnotraError(ValueError):
    """Input the binding or the library refuses."""


class VelnotraRangeError(VelnotraError, OverflowError):
    """A number outside the 32 signed bits the library takes."""


class VelnotraFileError(OSError):
    """A file helper failed; errno and filename say why and where."""


class VelnotraLibraryError(OSError):
    """The library cannot be found or is for another architecture."""


# Shown as velnotra.VelnotraError and so on, where callers import them from.
for _public in (VelnotraError, VelnotraRangeError, VelnotraFileError, VelnotraLibraryError):
    _public.__module__ = "velnotra"

_FILE_ERROR_CLASSES: Dict[int, Type[VelnotraFileError]] = {}


def _file_error_class(code: int) -> Type[VelnotraFileError]:
    # OSError(code, ...) picks the built-in subclass for the errno; the
    # binding's class joins it, so callers may catch either.
    if code not in _FILE_ERROR_CLASSES:
        builtin = type(OSError(code, ""))
        if builtin is OSError:
            _FILE_ERROR_CLASSES[code] = VelnotraFileError
        else:
            name = "Velnotra" + builtin.__name__
            _FILE_ERROR_CLASSES[code] = type(name, (VelnotraFileError, builtin),
                                             {"__module__": "velnotra", "__doc__": builtin.__doc__})
    return _FILE_ERROR_CLASSES[code]


def file_error(code: int, filename: PathName, reason: Optional[str] = None) -> VelnotraFileError:
    """The VelnotraFileError for errno code on filename; reason replaces the
    system's wording where the library's rule, not the system, refused."""
    return _file_error_class(code)(code, reason or os.strerror(code), filename)


def from_os_error(error: OSError, filename: PathName) -> VelnotraFileError:
    """error, raised by the operating system, as a VelnotraFileError."""
    code = error.errno if error.errno is not None else errno.EIO
    return file_error(code, filename, error.strerror)
