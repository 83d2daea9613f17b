"""The loaded library, shared by every module of the package."""

import ctypes
import os
import threading
from typing import Any, Optional, Union

from . import _loader
from ._errors import VelnotraLibraryError

_lock = threading.Lock()
_library: Optional[ctypes.CDLL] = None
_library_path: Optional[str] = None


def load(path: Union[str, "os.PathLike[str]", None] = None) -> ctypes.CDLL:
    """Loads the library (once) and returns the ctypes.CDLL.

    path names the shared library or DLL; without it the search order of
    the package's documentation applies (VELNOTRA_LIBRARY, the library
    installed beside the package, the system's loader).  Calling this again
    with a path replaces the library the functions use; a path that cannot
    be loaded raises OSError and leaves the loaded library in place.
    """
    global _library, _library_path
    with _lock:
        if path is None and _library is not None:
            return _library
        lib, found = _loader.find_and_open(None if path is None else os.fspath(path))
        _loader.declare(lib)
        _library, _library_path = lib, found
        return lib


def library() -> ctypes.CDLL:
    """The loaded ctypes.CDLL, to call an export by its own name."""
    return load()


def library_path() -> str:
    """The path or name the library was loaded by."""
    load()
    assert _library_path is not None
    return _library_path


def export(name: str) -> Any:
    try:
        return getattr(load(), name)
    except AttributeError:
        raise VelnotraLibraryError(f"the loaded library lacks {name}") from None
