"""The package's metadata: one version everywhere, and the wheels that the
build backend writes."""

import base64
import hashlib
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest
import zipfile
from unittest import mock

from _binding import velnotra

BINDING = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TOP = os.path.dirname(os.path.dirname(BINDING))
sys.path.insert(0, os.path.join(BINDING, "build_backend"))

import velnotra_build  # noqa: E402


def read(path):
    with open(path, encoding="utf-8") as stream:
        return stream.read()


class Version(unittest.TestCase):
    def test_package_pyproject_and_cmake_agree(self):
        cmake = re.search(r"project\(velnotra\s+VERSION\s+([0-9.]+)",
                          read(os.path.join(TOP, "CMakeLists.txt")))
        pyproject = re.search(r'^version = "([^"]+)"', read(os.path.join(BINDING, "pyproject.toml")),
                              re.MULTILINE)
        self.assertIsNotNone(cmake)
        self.assertIsNotNone(pyproject)
        self.assertEqual(velnotra.__version__, cmake.group(1))
        self.assertEqual(pyproject.group(1), cmake.group(1))


class Wheel(unittest.TestCase):
    def setUp(self):
        self.directory = tempfile.TemporaryDirectory()
        self.addCleanup(self.directory.cleanup)

    def contents(self, wheel):
        with zipfile.ZipFile(wheel) as archive:
            return {name: archive.read(name) for name in archive.namelist()}

    def test_the_fallback_wheel_is_complete_and_recorded(self):
        with mock.patch.object(velnotra_build, "setuptools_builds_wheels", lambda: False):
            name = velnotra_build.build_wheel(self.directory.name)
        self.assertEqual(name, f"velnotra-{velnotra.__version__}-py3-none-any.whl")
        files = self.contents(os.path.join(self.directory.name, name))
        dist_info = f"velnotra-{velnotra.__version__}.dist-info"
        self.assertIn("velnotra/py.typed", files)
        self.assertIn("velnotra/__init__.py", files)
        self.assertFalse([n for n in files if "tests" in n or "_paths" in n or "pycache" in n])
        self.assertIn(f"Version: {velnotra.__version__}\n", files[f"{dist_info}/METADATA"].decode())
        for line in files[f"{dist_info}/RECORD"].decode().splitlines():
            path, digest, size = line.split(",")
            if path.endswith("RECORD"):
                continue
            expected = base64.urlsafe_b64encode(hashlib.sha256(files[path]).digest()).rstrip(b"=")
            self.assertEqual((digest, int(size)), ("sha256=" + expected.decode(),
                                                   len(files[path])))
        self.assertEqual(len(files[f"{dist_info}/RECORD"].decode().splitlines()), len(files))

    @unittest.skipUnless(os.path.exists("/usr/bin/python3"), "no Debian python3")
    def test_setuptools_builds_the_same_files(self):
        probe = subprocess.run(["/usr/bin/python3", "-c", "import wheel, setuptools"],
                               capture_output=True)
        if probe.returncode != 0:
            self.skipTest("Debian's python3 lacks setuptools or wheel")
        source = os.path.join(self.directory.name, "source")
        shutil.copytree(BINDING, source, ignore=shutil.ignore_patterns("tests", "build",
                                                                       "*.egg-info",
                                                                       "__pycache__"))
        built = os.path.join(self.directory.name, "built")
        subprocess.run(["/usr/bin/python3", "-c",
                        "import sys, velnotra_build; velnotra_build.build_wheel(sys.argv[1])",
                        built], cwd=source, check=True, capture_output=True,
                       env=dict(os.environ, PYTHONPATH=os.path.join(source, "build_backend")))
        (wheel,) = os.listdir(built)
        with mock.patch.object(velnotra_build, "setuptools_builds_wheels", lambda: False):
            fallback = velnotra_build.build_wheel(self.directory.name)
        ours = self.contents(os.path.join(self.directory.name, fallback))
        theirs = self.contents(os.path.join(built, wheel))
        package = {n: d for n, d in theirs.items() if n.startswith("velnotra/")}
        self.assertEqual(package, {n: d for n, d in ours.items() if n.startswith("velnotra/")})


if __name__ == "__main__":
    unittest.main()
