"""Tests of talvane_build.py, the builder of the package's wheels and source archive.

They build into temporary folders, from the source folder beside this one
(or an unpacked source archive), with libraries made up of the few bytes
that the builder reads; CI also builds and installs the wheel of the real
library (.ci/steps/bindings.sh).
"""

import base64
import csv
import hashlib
import importlib.util
import io
import os
import pathlib
import subprocess
import sys
import tarfile
import tempfile
import unittest
import zipfile

SOURCE = pathlib.Path(__file__).resolve().parent.parent
found = importlib.util.spec_from_file_location("talvane_build", SOURCE / "talvane_build.py")
build = importlib.util.module_from_spec(found)
found.loader.exec_module(build)

VERSION = build.version()
EXPORTS = b"\0InitTalvane\0GetResourceString\0ReleaseTalvane\0"


def elf(elf_class, machine, exports=EXPORTS):
    return b"\x7fELF" + bytes([elf_class, 1, 1]) + bytes(9) + b"\x03\x00" + machine.to_bytes(2, "little") + exports


def pe(machine, exports=EXPORTS):
    return b"MZ" + bytes(0x3A) + (0x40).to_bytes(4, "little") + b"PE\0\0" + machine.to_bytes(2, "little") + exports


# (what the library is, its bytes, the platform tag, its name in the package)
LIBRARIES = [
    ("Linux x86-64", elf(2, 0x3E), "linux_x86_64", "libtalvane.so.1"),
    ("32-bit Windows", pe(0x014C), "win32", "Talvane.dll"),
    ("64-bit Windows", pe(0x8664), "win_amd64", "Talvane.dll"),
]


def source_snapshot():
    return sorted((str(path.relative_to(SOURCE)), path.stat().st_mtime_ns)
                  for path in SOURCE.rglob("*") if "__pycache__" not in path.parts)


class Wheels(unittest.TestCase):
    def setUp(self):
        folder = tempfile.TemporaryDirectory()
        self.addCleanup(folder.cleanup)
        self.out = pathlib.Path(folder.name)
        self.before = source_snapshot()

    def tearDown(self):
        self.assertEqual(source_snapshot(), self.before, "building changed the source folder")

    def library_file(self, data, name="libtalvane.so.1.0.0.1"):
        path = self.out / "lib" / name
        path.parent.mkdir(exist_ok=True)
        path.write_bytes(data)
        return path

    def check_wheel(self, path, tag, library=None):
        """The wheel's name, files, hashes and metadata; returns its METADATA."""
        self.assertEqual(path.name, f"talvane-{VERSION}-{tag}.whl")
        dist_info = f"talvane-{VERSION}.dist-info"
        with zipfile.ZipFile(path) as wheel:
            names = wheel.namelist()
            expected = ["talvane/__init__.py", "talvane/py.typed"] + ([f"talvane/{library[0]}"] if library else [])
            expected += [f"{dist_info}/{name}" for name in ("METADATA", "WHEEL", "LICENSE", "RECORD")]
            self.assertEqual(names, expected)
            self.assertEqual(wheel.read("talvane/__init__.py"), (SOURCE / "talvane/__init__.py").read_bytes())
            if library:
                self.assertEqual(wheel.read(f"talvane/{library[0]}"), library[1])
            record = list(csv.reader(io.StringIO(wheel.read(f"{dist_info}/RECORD").decode())))
            self.assertEqual([row[0] for row in record], names)
            for name, digest, size in record[:-1]:
                data = wheel.read(name)
                self.assertEqual(digest, "sha256=" + base64.urlsafe_b64encode(
                    hashlib.sha256(data).digest()).rstrip(b"=").decode(), name)
                self.assertEqual(int(size), len(data), name)
            self.assertEqual(record[-1], [f"{dist_info}/RECORD", "", ""])
            fields = dict(line.split(": ", 1) for line in wheel.read(f"{dist_info}/WHEEL").decode().splitlines())
            self.assertEqual(fields["Tag"], tag)
            self.assertEqual(fields["Root-Is-Purelib"], "true" if library is None else "false")
            self.assertEqual(wheel.read(f"{dist_info}/LICENSE"), build.licence_file().read_bytes())
            return wheel.read(f"{dist_info}/METADATA").decode()

    def check_metadata(self, text):
        head, _, description = text.partition("\n\n")
        fields = [line.split(": ", 1) for line in head.splitlines()]
        for field in [["Name", "talvane"], ["Version", VERSION], ["License", "MIT"],
                      ["Classifier", "License :: OSI Approved :: MIT License"],
                      ["Author", "The Talvane developers"], ["Description-Content-Type", "text/markdown"]]:
            self.assertIn(field, fields)
        self.assertEqual(description, (SOURCE / "README.md").read_text("utf-8"))

    def test_a_wheel_for_each_platform_carries_its_library(self):
        for what, data, tag, name in LIBRARIES:
            with self.subTest(library=what):
                path = build.library_wheel(self.library_file(data), self.out / tag)
                self.check_metadata(self.check_wheel(path, f"py3-none-{tag}", (name, data)))
                # A build folder gives the library in its bin/; a second build, the same bytes.
                (self.out / "build" / "bin").mkdir(parents=True, exist_ok=True)
                (self.out / "build" / "bin" / name).write_bytes(data)
                again = build.library_wheel(self.out / "build", self.out / "again")
                self.assertEqual(again.read_bytes(), path.read_bytes())
                (self.out / "build" / "bin" / name).unlink()

    def test_the_pure_wheel_from_the_build_backend(self):
        name = build.build_wheel(str(self.out))
        self.check_metadata(self.check_wheel(self.out / name, "py3-none-any"))
        self.assertEqual(build.get_requires_for_build_wheel(), [])

    def test_what_is_not_a_talvane_library_is_refused(self):
        for what, data, words in [
            ("text", b"[Menu]\n1=Open\n", "neither an ELF"),
            ("ELF for another processor", elf(2, 0x28), "processor"),
            ("a DLL whose header is missing", b"MZ" + bytes(0x3A) + (0x40).to_bytes(4, "little") + b"NE", "PE header"),
            ("a library without the exports", elf(2, 0x3E, b"\0InitTalvane\0"), "GetResourceString"),
        ]:
            with self.subTest(library=what):
                path = self.library_file(data)
                with self.assertRaises(build.BuildError) as raised:
                    build.library_wheel(path, self.out)
                self.assertIn(words, str(raised.exception))
                self.assertIn(str(path), str(raised.exception))
        self.assertEqual(list(self.out.glob("*.whl")), [])

    def test_the_program_writes_the_wheels_and_the_source_archive(self):
        libraries = [str(self.library_file(data, tag)) for _, data, tag, _ in LIBRARIES]
        run = subprocess.run([sys.executable, str(SOURCE / "talvane_build.py"), "--out", str(self.out / "dist")]
                             + libraries, capture_output=True, text=True)
        self.assertEqual(run.returncode, 0, run.stderr)
        names = sorted(pathlib.Path(line).name for line in run.stdout.splitlines())
        self.assertEqual(names, sorted([f"talvane-{VERSION}-py3-none-{tag}.whl" for _, _, tag, _ in LIBRARIES]
                                       + [f"talvane-{VERSION}.tar.gz"]))
        self.assertEqual(sorted(path.name for path in (self.out / "dist").iterdir()), names)
        run = subprocess.run([sys.executable, str(SOURCE / "talvane_build.py"), "--out", str(self.out / "no"),
                              str(self.out / "missing.so")], capture_output=True, text=True)
        self.assertEqual((run.returncode, run.stdout), (1, ""))
        self.assertIn("missing.so", run.stderr)


class SourceArchive(unittest.TestCase):
    def test_the_source_archive_holds_the_package_and_builds_it_again(self):
        with tempfile.TemporaryDirectory() as out:
            out = pathlib.Path(out)
            name = build.build_sdist(str(out))
            self.assertEqual(name, f"talvane-{VERSION}.tar.gz")
            top = f"talvane-{VERSION}"
            with tarfile.open(out / name) as archive:
                names = archive.getnames()
                for expected in ["PKG-INFO", "LICENSE", "README.md", "pyproject.toml", "talvane_build.py",
                                 "talvane/__init__.py", "talvane/py.typed", "tests/test_talvane.py",
                                 "tests/test_build.py"]:
                    self.assertIn(f"{top}/{expected}", names)
                self.assertTrue(all(name.startswith(f"{top}/") for name in names), names)
                pkg_info = archive.extractfile(f"{top}/PKG-INFO").read().decode()
                self.assertIn("License: MIT\n", pkg_info)
                self.assertIn(f"Version: {VERSION}\n", pkg_info)
                archive.extractall(out / "unpacked")
            self.assertEqual(build.build_sdist(str(out / "again")), name)
            self.assertEqual((out / "again" / name).read_bytes(), (out / name).read_bytes())
            # The unpacked archive is a source folder of its own: its LICENSE is its own.
            run = subprocess.run([sys.executable, "-c", "import sys, talvane_build; print(talvane_build.build_wheel(sys.argv[1]))",
                                  str(out / "wheel")], cwd=out / "unpacked" / top, capture_output=True, text=True)
            self.assertEqual(run.returncode, 0, run.stderr)
            self.assertEqual(run.stdout.strip(), f"talvane-{VERSION}-py3-none-any.whl")


if __name__ == "__main__":
    unittest.main()
