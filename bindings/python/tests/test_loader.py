"""The library's search order and the choice of the Windows DLL.

There is no Windows Python here: a stand-in interpreter (platform and
pointer size patched) searches package folders holding tiny fake DLLs, and
a fake opener records what would be loaded."""

import os
import struct
import tempfile
import unittest
from unittest import mock

from _binding import velnotra
from velnotra import _loader

I386, AMD64 = _loader.MACHINE_I386, _loader.MACHINE_AMD64


def fake_pe(machine):
    """A DOS stub pointing at a PE signature with the given machine field."""
    return b"MZ" + bytes(0x3A) + struct.pack("<I", 0x40) + b"PE\0\0" + struct.pack("<H", machine)


class Opened:
    def __init__(self, path):
        self.path = path


def opener(path):
    if not os.path.isabs(path):
        raise OSError(f"{path}: not found by the system's loader")
    return Opened(path)


class Package(unittest.TestCase):
    """A package directory of fake libraries, searched by a stand-in for a
    Windows (or Linux) interpreter of a given pointer size."""

    def setUp(self):
        self.directory = tempfile.TemporaryDirectory()
        self.addCleanup(self.directory.cleanup)
        environment = mock.patch.dict(os.environ)
        environment.start()
        os.environ.pop("VELNOTRA_LIBRARY", None)
        self.addCleanup(environment.stop)
        for name, value in (("_installed_directory", None), ("_system_candidates", ())):
            patch = mock.patch.object(_loader, name, lambda value=value: value)
            patch.start()
            self.addCleanup(patch.stop)

    def put(self, relative, data):
        path = os.path.join(self.directory.name, relative)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as stream:
            stream.write(data)
        return path

    def interpreter(self, platform, pointer_size):
        for name, value in (("platform", platform), ("pointer_size", pointer_size)):
            patch = mock.patch.object(_loader, name, lambda value=value: value)
            patch.start()
            self.addCleanup(patch.stop)

    def find(self, path=None):
        lib, found = _loader.find_and_open(path, opener, self.directory.name)
        self.assertEqual(lib.path, found)
        return os.path.relpath(found, self.directory.name)


class WindowsChoice(Package):
    def test_pe_machine(self):
        cases = [(fake_pe(I386), I386), (fake_pe(AMD64), AMD64), (b"MZ", None),
                 (b"\x7fELF" + bytes(100), None), (fake_pe(AMD64)[:-3], None)]
        for data, machine in cases:
            with self.subTest(data=data[:4]):
                self.assertEqual(_loader.pe_machine(self.put("x.dll", data)), machine)

    def test_each_interpreter_takes_its_folder(self):
        self.put("win32/velnotra.dll", fake_pe(I386))
        self.put("win64/velnotra.dll", fake_pe(AMD64))
        for pointer_size, folder in ((8, "win64"), (4, "win32")):
            with self.subTest(pointer_size=pointer_size):
                self.interpreter("win32", pointer_size)
                self.assertEqual(self.find(), os.path.join(folder, "velnotra.dll"))

    def test_one_folder_dll_is_taken_only_when_it_matches(self):
        self.put("velnotra.dll", fake_pe(I386))
        self.interpreter("win32", 4)
        self.assertEqual(self.find(), "velnotra.dll")
        self.interpreter("win32", 8)
        with self.assertRaisesRegex(velnotra.VelnotraLibraryError,
                                    r"32-bit \(i386\).*64-bit Python needs the 64-bit \(x86-64\) "
                                    r"velnotra.dll \(the win64 build\)"):
            self.find()

    def test_a_dll_of_the_other_kind_is_passed_over(self):
        self.put("win64/velnotra.dll", fake_pe(I386))  # misplaced
        self.put("velnotra.dll", fake_pe(AMD64))
        self.interpreter("win32", 8)
        self.assertEqual(self.find(), "velnotra.dll")

    def test_an_explicit_dll_of_the_other_kind_is_refused(self):
        dll = self.put("elsewhere/velnotra.dll", fake_pe(AMD64))
        self.interpreter("win32", 4)
        with self.assertRaisesRegex(velnotra.VelnotraLibraryError, "32-bit Python needs the "
                                    r"32-bit \(i386\) velnotra.dll"):
            self.find(dll)
        os.environ["VELNOTRA_LIBRARY"] = dll
        with self.assertRaises(velnotra.VelnotraLibraryError):
            self.find()

    def test_the_loaders_own_refusal_is_explained(self):
        class WrongArchitecture(OSError):
            winerror = 193

        def refusing(path):
            raise WrongArchitecture("not a valid Win32 application")

        self.interpreter("win32", 8)
        self.put("win64/velnotra.dll", fake_pe(AMD64))
        with self.assertRaisesRegex(velnotra.VelnotraLibraryError, "another architecture"):
            _loader.find_and_open(None, refusing, self.directory.name)


class SearchOrder(Package):
    def test_explicit_path_then_variable_then_package_then_installed(self):
        self.interpreter("linux", 8)
        installed = tempfile.TemporaryDirectory()
        self.addCleanup(installed.cleanup)
        installed_library = os.path.join(installed.name, "libvelnotra.so.0")
        open(installed_library, "wb").close()
        with mock.patch.object(_loader, "_installed_directory", lambda: installed.name):
            self.assertEqual(_loader.find_and_open(None, opener, self.directory.name)[1],
                             installed_library)
            self.put("libvelnotra.so", b"")
            self.assertEqual(self.find(), "libvelnotra.so")
            self.put("libvelnotra.so.0", b"")
            self.assertEqual(self.find(), "libvelnotra.so.0")
            os.environ["VELNOTRA_LIBRARY"] = self.put("variable/libvelnotra.so", b"")
            self.assertEqual(self.find(), os.path.join("variable", "libvelnotra.so"))
            explicit = self.put("explicit/libvelnotra.so", b"")
            self.assertEqual(self.find(explicit), os.path.join("explicit", "libvelnotra.so"))

    def test_nothing_found_says_how_to_point_at_it(self):
        self.interpreter("linux", 8)
        with mock.patch.object(_loader, "_directories", lambda package: iter(())):
            with self.assertRaisesRegex(velnotra.VelnotraLibraryError, "VELNOTRA_LIBRARY"):
                _loader.find_and_open(None, opener, self.directory.name)


class TheLoadedLibrary(unittest.TestCase):
    @unittest.skipUnless(os.environ.get("VELNOTRA_LIBRARY"), "no VELNOTRA_LIBRARY given")
    def test_is_the_one_the_variable_names(self):
        self.assertEqual(os.path.realpath(velnotra.library_path()),
                         os.path.realpath(os.environ["VELNOTRA_LIBRARY"]))


if __name__ == "__main__":
    unittest.main()
