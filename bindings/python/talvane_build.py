"""Builds the talvane package's wheels and source archive, with the standard library only.

It is the package's build backend (pyproject.toml names it), so that
`pip install bindings/python` builds offline in a fresh venv, where pip
would otherwise fetch setuptools first; that install is the pure package,
which finds the library through TALVANE_LIBRARY or the system. Run as a
program, it makes the wheels that carry the library:

    python3 bindings/python/talvane_build.py [--out DIR] [--strip TOOL] [--no-sdist] LIBRARY...

LIBRARY is a built libtalvane.so.1 or Talvane.dll, or a build folder
whose bin/ holds one (build/release, build/windows, build/windows64). Each
gives one wheel, tagged for the platform that the file itself says it is
for: talvane-VERSION-py3-none-linux_x86_64.whl, -win32.whl or
-win_amd64.whl. With no LIBRARY it makes the pure wheel (py3-none-any).
It also writes the source archive, talvane-VERSION.tar.gz, unless told
--no-sdist. DIR is build/python by default. --strip runs TOOL -o COPY FILE
(GNU strip, or MinGW's) and packs the copy.

Everything is written to DIR and nowhere else: no build/ or .egg-info
folder is left in the source, so nothing of one build reaches the next.
The files are the same, byte for byte, from one build to the next
(SOURCE_DATE_EPOCH, when set, dates them).
"""

from __future__ import annotations

import argparse
import base64
import gzip
import hashlib
import io
import os
import re
import subprocess
import sys
import tarfile
import tempfile
import time
import zipfile
from pathlib import Path
from typing import Any, Dict, List, Optional, Tuple

NAME = "talvane"
SUMMARY = "Numbered texts from a plain-text resource file, through the native Talvane library"
REQUIRES_PYTHON = ">=3.7"
HERE = Path(__file__).resolve().parent
# The package's files, as they go into every wheel; nothing else in the
# package folder (a library copied there by hand, __pycache__) is taken.
PACKAGE_FILES = ["talvane/__init__.py", "talvane/py.typed"]
# What the source archive holds besides the package, PKG-INFO and LICENSE.
SDIST_FILES = ["pyproject.toml", "talvane_build.py", "README.md"]
# What a library's file says it is for: (ELF class, machine) or a PE
# machine, to the wheel's platform tag.
ELF_PLATFORMS = {(1, 0x03): "linux_i686", (2, 0x3E): "linux_x86_64", (2, 0xB7): "linux_aarch64"}
PE_PLATFORMS = {0x014C: "win32", 0x8664: "win_amd64", 0xAA64: "win_arm64"}
LIBRARY_FILES = {"elf": "libtalvane.so.1", "pe": "Talvane.dll"}
EXPORTS = (b"InitTalvane", b"GetResourceString", b"ReleaseTalvane")
# The licences this builder can name in the metadata, by the first line of LICENSE.
LICENCES = {"MIT License": ("MIT", "License :: OSI Approved :: MIT License")}


class BuildError(Exception):
    """A wheel or source archive that cannot be made as asked."""


# --- what the package is ---------------------------------------------------

def version() -> str:
    """The version that talvane/__init__.py says, the one place the package keeps it."""
    found = re.search(r'^__version__ = "([^"]+)"$', (HERE / "talvane/__init__.py").read_text("utf-8"), re.M)
    if not found:
        raise BuildError("talvane/__init__.py has no line __version__ = \"...\"")
    return found.group(1)


def licence_file() -> Path:
    """LICENSE beside this file (in a source archive), or the project's own at the top of its tree."""
    for candidate in (HERE / "LICENSE", HERE.parent.parent / "LICENSE"):
        if candidate.is_file():
            return candidate
    raise BuildError(f"no LICENSE beside {HERE} nor two folders up")


def metadata(platform: Optional[str]) -> str:
    """The core metadata (METADATA in a wheel, PKG-INFO in the source archive)."""
    licence = licence_file().read_text("utf-8")
    first_line = licence.splitlines()[0].strip() if licence else ""
    if first_line not in LICENCES:
        raise BuildError(f"LICENSE starts with {first_line!r}, which this builder cannot name")
    spdx, classifier = LICENCES[first_line]
    holder = re.search(r"^Copyright \(c\) [0-9-]+ (.+)$", licence, re.M)
    if not holder:
        raise BuildError("LICENSE has no line 'Copyright (c) YEAR HOLDER'")
    classifiers = ["Intended Audience :: Developers", classifier]
    if platform is None or platform.startswith("win"):
        classifiers.append("Operating System :: Microsoft :: Windows")
    if platform is None or platform.startswith("linux"):
        classifiers.append("Operating System :: POSIX :: Linux")
    classifiers += ["Programming Language :: Python :: 3",
                    "Topic :: Software Development :: Internationalization",
                    "Topic :: Software Development :: Localization",
                    "Typing :: Typed"]
    lines = ["Metadata-Version: 2.1", f"Name: {NAME}", f"Version: {version()}", f"Summary: {SUMMARY}",
             f"Author: {holder.group(1).strip()}", f"License: {spdx}"]
    lines += [f"Classifier: {name}" for name in sorted(classifiers)]
    lines += [f"Requires-Python: {REQUIRES_PYTHON}", "Description-Content-Type: text/markdown",
              "License-File: LICENSE"]
    return "\n".join(lines) + "\n\n" + (HERE / "README.md").read_text("utf-8")


def library_platform(data: bytes, shown: str) -> Tuple[str, str]:
    """The wheel platform tag and the file name in the package for a built library's bytes."""
    if data[:4] == b"\x7fELF" and len(data) >= 20:
        kind = "elf"
        machine = int.from_bytes(data[18:20], "little" if data[5] == 1 else "big")
        platform = ELF_PLATFORMS.get((data[4], machine))
    elif data[:2] == b"MZ" and len(data) >= 0x40:
        kind = "pe"
        header = int.from_bytes(data[0x3C:0x40], "little")
        if data[header:header + 4] != b"PE\0\0":
            raise BuildError(f"{shown} starts as a Windows program but has no PE header")
        platform = PE_PLATFORMS.get(int.from_bytes(data[header + 4:header + 6], "little"))
    else:
        raise BuildError(f"{shown} is neither an ELF shared library nor a Windows DLL")
    if platform is None:
        raise BuildError(f"{shown} is for a processor that no wheel platform here names")
    missing = [name.decode() for name in EXPORTS if name not in data]
    if missing:
        raise BuildError(f"{shown} is not the Talvane library: it has no {', '.join(missing)}")
    return platform, LIBRARY_FILES[kind]


# --- writing ---------------------------------------------------------------

def _epoch() -> int:
    # Zip dates start in 1980.
    return max(int(os.environ.get("SOURCE_DATE_EPOCH", "315532800")), 315532800)


def _record_line(name: str, data: bytes) -> str:
    digest = base64.urlsafe_b64encode(hashlib.sha256(data).digest()).rstrip(b"=").decode()
    return f"{name},sha256={digest},{len(data)}"


def write_wheel(directory: Path, platform: Optional[str] = None, library: Optional[Tuple[str, bytes]] = None) -> Path:
    """Writes the wheel, pure (platform None) or for a platform with (file name, bytes) of its library."""
    tag = f"py3-none-{platform or 'any'}"
    dist_info = f"{NAME}-{version()}.dist-info"
    files: List[Tuple[str, bytes, int]] = [(name, (HERE / name).read_bytes(), 0o644) for name in PACKAGE_FILES]
    if library:
        files.append((f"talvane/{library[0]}", library[1], 0o755))
    wheel = ["Wheel-Version: 1.0", f"Generator: talvane_build {version()}",
             f"Root-Is-Purelib: {'true' if platform is None else 'false'}", f"Tag: {tag}"]
    files += [(f"{dist_info}/METADATA", metadata(platform).encode("utf-8"), 0o644),
              (f"{dist_info}/WHEEL", ("\n".join(wheel) + "\n").encode(), 0o644),
              (f"{dist_info}/LICENSE", licence_file().read_bytes(), 0o644)]
    record = [_record_line(name, data) for name, data, _ in files] + [f"{dist_info}/RECORD,,"]
    files.append((f"{dist_info}/RECORD", ("\n".join(record) + "\n").encode(), 0o644))

    directory.mkdir(parents=True, exist_ok=True)
    path = directory / f"{NAME}-{version()}-{tag}.whl"
    date = time.gmtime(_epoch())[:6]
    with zipfile.ZipFile(path, "w") as archive:
        for name, data, mode in files:
            info = zipfile.ZipInfo(name, date)
            info.external_attr = (0o100000 | mode) << 16
            info.compress_type = zipfile.ZIP_DEFLATED
            archive.writestr(info, data)
    return path


def write_sdist(directory: Path) -> Path:
    """Writes talvane-VERSION.tar.gz: the package, its tests, this builder, README, LICENSE and PKG-INFO."""
    top = f"{NAME}-{version()}"
    files: Dict[str, bytes] = {name: (HERE / name).read_bytes() for name in SDIST_FILES + PACKAGE_FILES}
    for test in sorted((HERE / "tests").glob("*.py")):
        files[f"tests/{test.name}"] = test.read_bytes()
    files["LICENSE"] = licence_file().read_bytes()
    files["PKG-INFO"] = metadata(None).encode("utf-8")

    directory.mkdir(parents=True, exist_ok=True)
    path = directory / f"{top}.tar.gz"
    buffer = io.BytesIO()
    with tarfile.open(fileobj=buffer, mode="w", format=tarfile.PAX_FORMAT) as archive:
        for name in sorted(files):
            info = tarfile.TarInfo(f"{top}/{name}")
            info.size, info.mode, info.mtime = len(files[name]), 0o644, _epoch()
            archive.addfile(info, io.BytesIO(files[name]))
    with open(path, "wb") as out, gzip.GzipFile(fileobj=out, mode="wb", mtime=_epoch(), filename="") as packed:
        packed.write(buffer.getvalue())
    return path


def library_wheel(source: Path, directory: Path, strip: Optional[str] = None) -> Path:
    """The wheel for one built library (or a build folder whose bin/ holds one)."""
    if source.is_dir():
        found = [source / "bin" / name for name in LIBRARY_FILES.values() if (source / "bin" / name).is_file()]
        if len(found) != 1:
            raise BuildError(f"{source}/bin holds {'no' if not found else 'more than one'} library "
                             f"({' or '.join(LIBRARY_FILES.values())})")
        source = found[0]
    if not source.is_file():
        raise BuildError(f"no library {source}")
    data = source.read_bytes()
    if strip:
        with tempfile.TemporaryDirectory() as scratch:
            stripped = Path(scratch, source.name)
            run = subprocess.run([strip, "-o", str(stripped), str(source)], capture_output=True, text=True)
            if run.returncode != 0:
                raise BuildError(f"{strip} could not strip {source}: {run.stderr.strip()}")
            data = stripped.read_bytes()
    platform, name = library_platform(data, str(source))
    return write_wheel(directory, platform, (name, data))


# --- the build backend (PEP 517) ---------------------------------------------

def get_requires_for_build_wheel(config_settings: Optional[Dict[str, Any]] = None) -> List[str]:
    return []


def get_requires_for_build_sdist(config_settings: Optional[Dict[str, Any]] = None) -> List[str]:
    return []


def build_wheel(wheel_directory: str, config_settings: Optional[Dict[str, Any]] = None,
                metadata_directory: Optional[str] = None) -> str:
    return write_wheel(Path(wheel_directory)).name


def build_sdist(sdist_directory: str, config_settings: Optional[Dict[str, Any]] = None) -> str:
    return write_sdist(Path(sdist_directory)).name


# --- the program ------------------------------------------------------------

def main(arguments: Optional[List[str]] = None) -> int:
    parser = argparse.ArgumentParser(description="Builds the talvane wheels (one for each library given) "
                                     "and the source archive.")
    parser.add_argument("libraries", nargs="*", type=Path, metavar="LIBRARY",
                        help="libtalvane.so.1, Talvane.dll, or a build folder whose bin/ holds one")
    parser.add_argument("--out", type=Path, default=Path("build/python"), help="where to write (build/python)")
    parser.add_argument("--strip", metavar="TOOL", help="strip each library with TOOL -o COPY FILE first")
    parser.add_argument("--no-sdist", action="store_true", help="make no source archive")
    options = parser.parse_args(arguments)
    try:
        written = [library_wheel(library, options.out, options.strip) for library in options.libraries]
        if not options.libraries:
            written.append(write_wheel(options.out))
        if not options.no_sdist:
            written.append(write_sdist(options.out))
    except (BuildError, OSError) as error:
        print(f"talvane_build: {error}", file=sys.stderr)
        return 1
    for path in written:
        print(path)
    return 0


if __name__ == "__main__":
    sys.exit(main())
