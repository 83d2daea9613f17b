"""The file helpers: errors as OSError subclasses, and read_file by the
library's rules, safe against a file that grows while it is read."""

import ctypes
import errno
import fcntl
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

from _binding import velnotra


UNPRIVILEGED = ["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"]


def run_unprivileged(test, name):
    """Runs the test name as the user nobody, or skips test when nobody
    cannot run this interpreter or load the library."""
    if shutil.which("setpriv") is None:
        test.skipTest("running as root without setpriv")
    here = os.path.dirname(os.path.abspath(__file__))
    environment = dict(os.environ, PYTHONDONTWRITEBYTECODE="1")
    for python in (sys.executable, "/usr/bin/python3"):
        probe = subprocess.run(UNPRIVILEGED + [python, "-c", "import _binding, velnotra; "
                                               "velnotra.library()"],
                               cwd=here, env=environment, capture_output=True)
        if probe.returncode == 0:
            break
    else:
        test.skipTest("the user nobody cannot run this interpreter or load the library")
    done = subprocess.run(UNPRIVILEGED + [python, "-m", "unittest", name], cwd=here,
                          env=environment, capture_output=True, text=True, timeout=60)
    test.assertEqual(done.returncode, 0, done.stderr)


def library_read(path):
    """What n0675811 itself gives for a file that does not change."""
    size = velnotra.file_size(path)
    out = ctypes.create_string_buffer(size + 1)
    result = velnotra.library().n0675811(os.fsencode(path), out)
    return None if result == -1 else out.raw[:result - 1]


class Scratch(unittest.TestCase):
    def setUp(self):
        self.directory = tempfile.TemporaryDirectory()
        self.addCleanup(self.directory.cleanup)

    def file(self, name, data=b""):
        path = os.path.join(self.directory.name, name)
        with open(path, "wb") as stream:
            stream.write(data)
        return path


class FileErrors(Scratch):
    def assert_file_error(self, call, kind, code, path):
        with self.assertRaises(kind) as caught:
            call(path)
        error = caught.exception
        self.assertIsInstance(error, velnotra.VelnotraFileError)
        self.assertNotIsInstance(error, ValueError)
        self.assertEqual(error.errno, code)
        self.assertEqual(error.filename, path)

    def test_missing_files_and_directories(self):
        missing = os.path.join(self.directory.name, "missing")
        for call in (velnotra.file_size, velnotra.read_file):
            with self.subTest(call=call.__name__):
                self.assert_file_error(call, FileNotFoundError, errno.ENOENT, missing)
                self.assert_file_error(call, IsADirectoryError, errno.EISDIR, self.directory.name)
        self.assert_file_error(lambda p: velnotra.write_file("x", p), FileNotFoundError,
                               errno.ENOENT, os.path.join(missing, "file"))
        self.assert_file_error(lambda p: velnotra.write_file("x", p), IsADirectoryError,
                               errno.EISDIR, self.directory.name)
        self.assertFalse(os.path.exists(missing))

    def test_builtin_classes_catch_the_common_failures(self):
        with self.assertRaises(FileNotFoundError):
            velnotra.file_size("/nonexistent")
        with self.assertRaises(IsADirectoryError):
            velnotra.read_file("/tmp")

    def test_a_fifo_is_refused_at_once(self):
        fifo = os.path.join(self.directory.name, "fifo")
        os.mkfifo(fifo)
        for call in (velnotra.file_size, velnotra.read_file):
            with self.subTest(call=call.__name__):
                with self.assertRaisesRegex(velnotra.VelnotraFileError, "regular file"):
                    call(fifo)

    def test_permissions(self):
        if os.geteuid() == 0:
            # root reads and writes through file modes: run as nobody.
            run_unprivileged(self, "test_files.FileErrors.test_permissions")
            return
        path = self.file("locked", b"secret")
        os.chmod(path, 0)
        self.assert_file_error(velnotra.read_file, PermissionError, errno.EACCES, path)
        self.assert_file_error(velnotra.file_size, PermissionError, errno.EACCES, path)
        self.assert_file_error(lambda p: velnotra.write_file("x", p), PermissionError,
                               errno.EACCES, path)

    def test_a_file_locked_by_a_writer_is_refused(self):
        # The library's writers hold an exclusive flock while they write.
        path = self.file("held", b"old")
        with open(path, "rb") as holder:
            fcntl.flock(holder, fcntl.LOCK_EX)
            with self.assertRaises(BlockingIOError) as caught:
                velnotra.read_file(path)
            self.assertIsInstance(caught.exception, velnotra.VelnotraFileError)
        self.assertEqual(velnotra.read_file(path), b"old")

    def test_paths_as_str_bytes_and_pathlib(self):
        path = self.file("name é.bin", b"data")
        for form in (path, os.fsencode(path), pathlib.Path(path)):
            with self.subTest(form=type(form).__name__):
                self.assertEqual(velnotra.file_size(form), 4)
                self.assertEqual(velnotra.read_file(form), b"data")
                self.assertEqual(velnotra.write_file("data", form), 4)

    def test_write_file_returns_the_byte_count(self):
        path = os.path.join(self.directory.name, "out")
        self.assertEqual(velnotra.write_file("", path), 0)
        self.assertEqual(velnotra.write_file("Grüße", path), 7)
        self.assertEqual(velnotra.read_file(path), "Grüße".encode())


class ReadLikeTheLibrary(Scratch):
    def test_read_file_gives_what_the_export_gives(self):
        contents = [b"", b"hello", b"a\0b", b"\0", b"line\r\nend\r\n\x1a",
                    bytes(range(256)) * 4096]
        for data in contents:
            with self.subTest(size=len(data)):
                path = self.file("file", data)
                self.assertEqual(library_read(path), data)
                self.assertEqual(velnotra.read_file(path), data)


class GrowingFile(Scratch):
    """An appender runs beside repeated reads.  The library's reader, given a
    buffer sized by an earlier measure, would write past its end; read_file
    must give a prefix of what the file holds, every time."""

    APPENDER = r"""
import os, sys, time
descriptor = os.open(sys.argv[1], os.O_WRONLY | os.O_APPEND)
deadline = time.monotonic() + float(sys.argv[2])
chunk = 0
while time.monotonic() < deadline and chunk < 4000:
    os.write(descriptor, bytes([chunk % 251 + 1]) * 4096)
    chunk += 1
"""

    def test_reads_beside_an_appender(self):
        path = self.file("growing")
        appender = subprocess.Popen([sys.executable, "-c", self.APPENDER, path, "1.5"])
        self.addCleanup(appender.kill)
        reads, last = 0, 0
        deadline = time.monotonic() + 1.5
        while time.monotonic() < deadline and appender.poll() is None:
            data = velnotra.read_file(path)
            expected = b"".join(bytes([i % 251 + 1]) * 4096 for i in range(len(data) // 4096 + 1))
            self.assertEqual(data, expected[:len(data)])
            self.assertGreaterEqual(len(data), last)
            last = len(data)
            reads += 1
        appender.wait(timeout=10)
        self.assertGreater(reads, 0)


if __name__ == "__main__":
    unittest.main()
