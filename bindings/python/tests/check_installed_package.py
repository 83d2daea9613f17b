"""The binding as a user installs it, with no variable pointing at the library.

    check_installed_package.py --prefix PREFIX --build BUILD_DIR --work WORK_DIR [--cmake CMAKE]

1. The package that `cmake --install` put into PREFIX (moved there after the
   install) finds the library of the same prefix.
2. A fresh virtual environment (no system site packages) gets the library
   with `cmake --install --prefix VENV --component library` and the package
   with `pip install --no-build-isolation --no-index bindings/python`; its
   interpreter imports velnotra and finds the library in the environment.

    check_installed_package.py --windows --prefix PREFIX

checks instead, for a prefix of the DLL build, that a stand-in for a Windows
Python of each pointer size takes the installed velnotra.dll exactly when
its PE header matches, and otherwise says which DLL it needs.

Not a unittest module: ctest runs it after the package test has installed
PREFIX.
"""

import argparse
import os
import shutil
import subprocess
import sys

SOURCE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# Run by the interpreter under test; argv[1] is where the library must lie.
CHECK = r"""
import os, sys
import velnotra
text = "Grüße, 東京!"
assert velnotra.unscramble(velnotra.scramble(text, 4), 4).decode() == text
assert velnotra.trim("  x  ") == "x"
found = os.path.realpath(velnotra.library_path())
expected = os.path.realpath(sys.argv[1])
assert found.startswith(expected + os.sep), (found, expected)
print(f"velnotra {velnotra.__version__} from {os.path.dirname(velnotra.__file__)}, "
      f"library {found}")
"""


def run(*command: str) -> str:
    environment = dict(os.environ)
    environment.pop("VELNOTRA_LIBRARY", None)
    done = subprocess.run(command, env=environment, stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT, text=True, timeout=600)
    if done.returncode != 0:
        sys.exit(f"failed ({done.returncode}): {' '.join(command)}\n{done.stdout}")
    return done.stdout


def check_installed_prefix(prefix: str, site: str) -> None:
    packages = os.path.join(prefix, site)
    # -I: no user site, no PYTHON* variables; the package is on the path as
    # it is on Debian's for the prefix /usr.
    code = f"import sys; sys.path.insert(0, {packages!r}); sys.argv[1:] = [{prefix!r}]\n" + CHECK
    print(run(sys.executable, "-I", "-c", code), end="")


def check_virtual_environment(cmake: str, build: str, work: str) -> None:
    venv = os.path.join(work, "venv")
    shutil.rmtree(venv, ignore_errors=True)
    run(sys.executable, "-m", "venv", venv)
    python = os.path.join(venv, "Scripts" if os.name == "nt" else "bin", "python")
    run(cmake, "--install", build, "--prefix", venv, "--component", "library")
    run(python, "-m", "pip", "install", "--no-build-isolation", "--no-index",
        "--disable-pip-version-check", SOURCE)
    print(run(python, "-I", "-c", CHECK, venv), end="")


# For a Windows prefix, run by this (Linux) interpreter standing in for a
# Windows one of each pointer size; argv[1] is the prefix.
WINDOWS_STAND_IN = r"""
import os, sys
from velnotra import _loader, VelnotraLibraryError
dll = os.path.realpath(os.path.join(sys.argv[1], "bin", "velnotra.dll"))
machine = _loader.pe_machine(dll)
assert machine in (_loader.MACHINE_I386, _loader.MACHINE_AMD64), machine


def opener(path):
    if not os.path.isabs(path):
        raise OSError(path + ": no Windows loader here")
    return path


_loader.platform = lambda: "win32"
for size in (4, 8):
    _loader.pointer_size = lambda: size
    try:
        found = os.path.realpath(_loader.find_and_open(None, opener)[1])
    except VelnotraLibraryError as error:
        found = str(error)
    print(f"a {size * 8}-bit Python: {found}")
    if _loader.wanted_machine() == machine:
        assert found == dll, found
    else:
        assert "Python needs the" in found, found
"""


def check_windows_prefix(prefix: str, site: str) -> None:
    packages = os.path.join(prefix, site)
    code = (f"import sys; sys.path.insert(0, {packages!r}); sys.argv[1:] = [{prefix!r}]\n"
            + WINDOWS_STAND_IN)
    print(run(sys.executable, "-I", "-c", code), end="")


def main() -> None:
    parser = argparse.ArgumentParser()
    parser.add_argument("--prefix", required=True)
    parser.add_argument("--site", default="lib/python3/dist-packages")
    parser.add_argument("--build")
    parser.add_argument("--work")
    parser.add_argument("--cmake", default="cmake")
    parser.add_argument("--windows", action="store_true",
                        help="PREFIX holds the DLL build: check the choice of the DLL only")
    arguments = parser.parse_args()
    if arguments.windows:
        check_windows_prefix(arguments.prefix, arguments.site)
        return
    check_installed_prefix(arguments.prefix, arguments.site)
    check_virtual_environment(arguments.cmake, arguments.build, arguments.work)


if __name__ == "__main__":
    main()
