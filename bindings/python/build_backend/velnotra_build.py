"""The package's build backend: setuptools, with one fallback.

setuptools before 70.1 builds wheels only with the separate ``wheel``
package, and a fresh virtual environment on Debian 12 holds pip and
setuptools alone, so ``pip install --no-build-isolation`` would fail there
offline.  When setuptools cannot build a wheel, this backend writes the
pure-Python wheel itself from the same pyproject.toml: the package's files,
METADATA, WHEEL and RECORD, nothing compiled.  Everything else is
setuptools' own.
"""

import base64
import hashlib
import os
import zipfile
from typing import Any, Dict, List, Optional, Tuple

from setuptools import build_meta as _setuptools

try:
    import tomllib
except ImportError:  # Python before 3.11: the copy setuptools carries
    from setuptools.extern import tomli as tomllib  # type: ignore[no-redef]

SOURCE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PACKAGE = "velnotra"
# Written by cmake --install for an installed prefix; never part of a wheel.
_GENERATED = {"_paths.py"}

get_requires_for_build_sdist = _setuptools.get_requires_for_build_sdist
build_sdist = _setuptools.build_sdist


def setuptools_builds_wheels() -> bool:
    for module in ("setuptools.command.bdist_wheel", "wheel.bdist_wheel"):
        try:
            __import__(module)
            return True
        except ImportError:
            pass
    return False


def get_requires_for_build_wheel(config_settings: Optional[Dict[str, Any]] = None) -> List[str]:
    if setuptools_builds_wheels():
        return _setuptools.get_requires_for_build_wheel(config_settings)
    return []


def prepare_metadata_for_build_wheel(metadata_directory: str,
                                     config_settings: Optional[Dict[str, Any]] = None) -> str:
    if setuptools_builds_wheels():
        return _setuptools.prepare_metadata_for_build_wheel(metadata_directory, config_settings)
    name = _dist_info_name()
    directory = os.path.join(metadata_directory, name)
    os.makedirs(directory, exist_ok=True)
    for file_name, data in _metadata_files():
        with open(os.path.join(directory, file_name), "wb") as stream:
            stream.write(data)
    return name


def build_wheel(wheel_directory: str, config_settings: Optional[Dict[str, Any]] = None,
                metadata_directory: Optional[str] = None) -> str:
    if setuptools_builds_wheels():
        return _setuptools.build_wheel(wheel_directory, config_settings, metadata_directory)
    return write_wheel(wheel_directory)


# --- the fallback wheel --------------------------------------------------------

def _project() -> Dict[str, Any]:
    with open(os.path.join(SOURCE, "pyproject.toml"), "rb") as stream:
        return tomllib.load(stream)["project"]


def _dist_info_name() -> str:
    project = _project()
    return f"{project['name']}-{project['version']}.dist-info"


def _metadata_files() -> List[Tuple[str, bytes]]:
    project = _project()
    lines = ["Metadata-Version: 2.1", f"Name: {project['name']}",
             f"Version: {project['version']}", f"Summary: {project['description']}",
             f"Requires-Python: {project['requires-python']}",
             f"License: {project['license']['text']}"]
    lines += [f"Classifier: {classifier}" for classifier in project.get("classifiers", [])]
    wheel = ["Wheel-Version: 1.0", "Generator: velnotra_build", "Root-Is-Purelib: true",
             "Tag: py3-none-any"]
    return [("METADATA", ("\n".join(lines) + "\n").encode()),
            ("WHEEL", ("\n".join(wheel) + "\n").encode()),
            ("top_level.txt", f"{PACKAGE}\n".encode())]


def package_files() -> List[str]:
    """The package's files, as paths relative to the source directory."""
    directory = os.path.join(SOURCE, PACKAGE)
    names = sorted(name for name in os.listdir(directory)
                   if (name.endswith(".py") or name == "py.typed") and name not in _GENERATED)
    return [f"{PACKAGE}/{name}" for name in names]


def _record_line(name: str, data: bytes) -> str:
    digest = base64.urlsafe_b64encode(hashlib.sha256(data).digest()).rstrip(b"=").decode()
    return f"{name},sha256={digest},{len(data)}"


def write_wheel(wheel_directory: str) -> str:
    """Writes the pure-Python wheel into wheel_directory; returns its name."""
    project = _project()
    wheel_name = f"{project['name']}-{project['version']}-py3-none-any.whl"
    dist_info = _dist_info_name()
    entries: List[Tuple[str, bytes]] = []
    for name in package_files():
        with open(os.path.join(SOURCE, name), "rb") as stream:
            entries.append((name, stream.read()))
    entries += [(f"{dist_info}/{name}", data) for name, data in _metadata_files()]
    record = [_record_line(name, data) for name, data in entries] + [f"{dist_info}/RECORD,,"]
    entries.append((f"{dist_info}/RECORD", ("\n".join(record) + "\n").encode()))
    os.makedirs(wheel_directory, exist_ok=True)
    with zipfile.ZipFile(os.path.join(wheel_directory, wheel_name), "w",
                         zipfile.ZIP_DEFLATED) as archive:
        for name, data in entries:
            archive.writestr(zipfile.ZipInfo(name, date_time=(1980, 1, 1, 0, 0, 0)), data,
                             zipfile.ZIP_DEFLATED)
    return wheel_name
