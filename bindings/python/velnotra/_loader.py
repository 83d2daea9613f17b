"""Finding and loading the library.

The search order, first match wins:

1. the path given to ``velnotra.load(path)``;
2. the environment variable VELNOTRA_LIBRARY (a path);
3. the library installed beside the package:
   a. inside the package directory: on Windows ``win64/velnotra.dll`` for a
      64-bit interpreter or ``win32/velnotra.dll`` for a 32-bit one, then
      ``velnotra.dll``; elsewhere ``libvelnotra.so.0`` or ``libvelnotra.so``;
   b. where ``cmake --install`` put the library of the same prefix (the
      directory recorded in the generated ``_paths.py``, relative to the
      package, so a moved prefix still works);
   c. the interpreter's own prefix (``sys.prefix``: ``lib/`` on Linux,
      ``bin/`` and the prefix itself on Windows), for a library installed
      into a virtual environment with ``cmake --install --prefix VENV``;
4. the system's loader: ``ctypes.util.find_library("velnotra")`` and then
   the plain names (the dynamic linker's paths; on Windows the application
   directory and the system's).

Both Windows DLLs are named velnotra.dll.  Before loading one, the binding
reads the machine field of its PE header and takes only the one that
matches the interpreter (``struct.calcsize("P")``: 8 needs x86-64, 4 needs
i386); a DLL for the other architecture is passed over in the search and
refused when named explicitly, with VelnotraLibraryError saying which one
is needed.
"""

import ctypes
import ctypes.util
import os
import struct
import sys
from typing import Callable, Iterator, List, Optional, Tuple

from ._errors import VelnotraLibraryError

PACKAGE_DIRECTORY = os.path.dirname(os.path.abspath(__file__))

MACHINE_I386 = 0x14C
MACHINE_AMD64 = 0x8664
_MACHINE_NAMES = {MACHINE_I386: "32-bit (i386)", MACHINE_AMD64: "64-bit (x86-64)"}
_WINDOWS_FOLDERS = {MACHINE_I386: "win32", MACHINE_AMD64: "win64"}
# What LoadLibrary says of a DLL for another architecture.
_ERROR_BAD_EXE_FORMAT = 193

_c_text = ctypes.c_char_p
_c_out = ctypes.c_char_p
_i32 = ctypes.c_int32

# Every export: result type and argument types, as the public header declares
# them (cdecl everywhere, so ctypes.CDLL on Windows too).
PROTOTYPES = {
    "v0943163": (_i32, [_c_text, _c_out]),
    "n0347722": (_i32, [_c_text, _c_out]),
    "l0516232": (_i32, [_c_text, _c_out]),
    "k0250851": (_i32, [_c_text, _c_out]),
    "z0242268": (_i32, [_c_text, _c_out]),
    "b0388011": (_i32, [_i32, _c_out]),
    "f0252503": (_i32, [_c_text]),
    "x0798707": (_i32, [_c_text, _c_out]),
    "v0850872": (_i32, [_c_text, _c_out]),
    "w0819378": (_i32, [_c_text, _c_out]),
    "p0989916": (_i32, [_c_text]),
    "q0434631": (_i32, [_c_out, _i32]),
    "z0107202": (_i32, [_c_text, _i32]),
    "z0447504": (_i32, [_c_text, _i32, _i32, _c_out]),
    "s0532462": (_i32, [_c_text, _c_out]),
    "v1270983": (_i32, [_c_text, _c_text]),
    "h0141294": (ctypes.c_uint8, [_i32]),
    "p0994230": (ctypes.c_uint8, [_i32]),
    "s0996369": (ctypes.c_uint16, [_c_text]),
    "i0424204": (_i32, [_c_text]),
    "x0279087": (_i32, [_c_text]),
    "o0505139": (_i32, [_i32]),
    "r0355695": (_i32, [_i32]),
    "m0985186": (_i32, [_i32]),
    "n0481908": (_i32, [_i32]),
    "x0995497": (_i32, [_c_text, _c_out]),
    "u0181676": (_i32, [_c_text]),
    "n0675811": (_i32, [_c_text, _c_out]),
    "q0197935": (_i32, [_c_text, _c_text]),
}

Opener = Callable[[str], ctypes.CDLL]


# The two facts about the interpreter the search depends on, as functions so
# that a test can stand in for a Windows interpreter of either width.
def platform() -> str:
    return sys.platform


def pointer_size() -> int:
    return struct.calcsize("P")


def wanted_machine() -> int:
    return MACHINE_AMD64 if pointer_size() == 8 else MACHINE_I386


def machine_name(machine: Optional[int]) -> str:
    if machine is None:
        return "not a Windows DLL"
    return _MACHINE_NAMES.get(machine, f"a DLL for machine 0x{machine:x}")


def pe_machine(path: str) -> Optional[int]:
    """The machine field of the PE file at path, or None when it is none."""
    try:
        with open(path, "rb") as stream:
            dos_header = stream.read(64)
            if len(dos_header) < 64 or dos_header[:2] != b"MZ":
                return None
            stream.seek(struct.unpack_from("<I", dos_header, 0x3C)[0])
            signature = stream.read(6)
    except OSError:
        return None
    if len(signature) < 6 or signature[:4] != b"PE\0\0":
        return None
    return struct.unpack_from("<H", signature, 4)[0]


def _installed_directory() -> Optional[str]:
    try:
        from . import _paths  # written by cmake --install
    except ImportError:
        return None
    return os.path.normpath(os.path.join(PACKAGE_DIRECTORY, _paths.LIBRARY_DIRECTORY))


def _file_names() -> List[str]:
    if platform() == "win32":
        return ["velnotra.dll"]
    if platform() == "darwin":
        return ["libvelnotra.0.dylib", "libvelnotra.dylib"]
    return ["libvelnotra.so.0", "libvelnotra.so"]


def _directories(package_directory: str) -> Iterator[str]:
    if platform() == "win32":
        yield os.path.join(package_directory, _WINDOWS_FOLDERS[wanted_machine()])
    yield package_directory
    installed = _installed_directory()
    if installed is not None:
        yield installed
    if platform() == "win32":
        yield os.path.join(sys.prefix, "bin")
        yield sys.prefix
    else:
        yield os.path.join(sys.prefix, "lib")


def candidates(package_directory: str = PACKAGE_DIRECTORY) -> Iterator[str]:
    """Every place of steps 3 and 4 of the search order, in order: absolute
    paths first, then what the system's loader is asked for."""
    for directory in _directories(package_directory):
        for name in _file_names():
            yield os.path.join(directory, name)
    yield from _system_candidates()


def _system_candidates() -> Iterator[str]:
    found = ctypes.util.find_library("velnotra")
    if found:
        yield found
    yield from _file_names()


def _mismatch(path: str, machine: Optional[int]) -> str:
    needed = wanted_machine()
    return (f"{path} is {machine_name(machine)}, and this {pointer_size() * 8}-bit Python needs "
            f"the {machine_name(needed)} velnotra.dll (the {_WINDOWS_FOLDERS[needed]} build)")


def _open_checked(path: str, opener: Opener) -> ctypes.CDLL:
    """Opens path, a Windows DLL only when it matches the interpreter."""
    if platform() == "win32" and os.path.isfile(path):
        machine = pe_machine(path)
        if machine != wanted_machine():
            raise VelnotraLibraryError(_mismatch(path, machine))
    return opener(path)


def find_and_open(path: Optional[str] = None, opener: Opener = ctypes.CDLL,
                  package_directory: str = PACKAGE_DIRECTORY) -> Tuple[ctypes.CDLL, str]:
    """The opened library and the path or name it was opened by, by the
    search order above; path is step 1."""
    if path is None:
        path = os.environ.get("VELNOTRA_LIBRARY") or None
    if path is not None:
        return _open_checked(path, opener), path
    passed_over: List[str] = []
    errors: List[str] = []
    for candidate in candidates(package_directory):
        if os.path.isabs(candidate) and not os.path.isfile(candidate):
            continue
        try:
            return _open_checked(candidate, opener), candidate
        except VelnotraLibraryError as error:
            passed_over.append(str(error))
        except OSError as error:
            if getattr(error, "winerror", None) == _ERROR_BAD_EXE_FORMAT:
                passed_over.append(f"{candidate} is for another architecture than this "
                                   f"{pointer_size() * 8}-bit Python")
            else:
                errors.append(f"{candidate}: {error}")
    if passed_over:
        raise VelnotraLibraryError("velnotra: found only a DLL for another architecture: "
                                   + "; ".join(passed_over))
    raise VelnotraLibraryError(
        "velnotra: cannot find the library; set VELNOTRA_LIBRARY to the path of "
        f"{' or '.join(_file_names())}, call velnotra.load(path), or install it beside the "
        "package" + ("" if not errors else " (" + "; ".join(errors) + ")"))


def declare(lib: ctypes.CDLL) -> None:
    """Gives each export the library has its argument and result types."""
    for name, (restype, argtypes) in PROTOTYPES.items():
        function = getattr(lib, name, None)
        if function is not None:
            function.restype = restype
            function.argtypes = argtypes
