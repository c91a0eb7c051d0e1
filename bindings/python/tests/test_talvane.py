"""Tests of the talvane package against the native library it finds.

Run with the package importable and the library findable, for example:

    TALVANE_LIBRARY=build/release/bin/libtalvane.so.1 PYTHONPATH=<where talvane is> \\
        python3 -m unittest discover -s bindings/python/tests
"""

import copy
import ctypes
import ctypes.util
import errno
import json
import os
import pathlib
import pickle
import pydoc
import shutil
import subprocess
import sys
import tempfile
import threading
import unittest

import talvane


def long_text(length):
    """A text of `length` letters whose every cut shows: no two lengths give one prefix pattern."""
    return bytes(65 + (i * 7 + length) % 26 for i in range(length))


FIRST = talvane._FIRST_CAPACITY
# Around each point where the copy of a text fills its buffer exactly.
LONG_LENGTHS = [0, 1, FIRST - 2, FIRST - 1, FIRST, FIRST + 1, 2 * FIRST - 1, 2 * FIRST, 4 * FIRST + 3, 100_000]

FIXTURE = b"".join([
    b"[Menu]\n1=Open\n2=Save as...\n",
    b"[Messages]\r\n10=Are you sure? (y/n)\r\n",
    "[Ação]\n1=Canção\n".encode("utf-8"),
    b"[]\n5=filed under the empty name\n",
    b"[Long]\n",
    b"".join(b"%d=%s\n" % (length, long_text(length)) for length in LONG_LENGTHS),
])

# (section, id, text) found in FIXTURE.
FOUND = [
    ("Menu", 1, b"Open"),
    ("  MENU ", 2, b"Save as..."),
    (b"messages", 10, b"Are you sure? (y/n)"),
    ("Ação", 1, "Canção".encode("utf-8")),
    ("", 5, b"filed under the empty name"),
    ("Long", 100_000, long_text(100_000)),
]

folder = None


def setUpModule():
    global folder
    folder = tempfile.TemporaryDirectory()
    pathlib.Path(folder.name, "texts.txt").write_bytes(FIXTURE)
    pathlib.Path(folder.name, "latin-1.txt").write_bytes("[Ação]\n1=Canção\n".encode("latin-1"))


def tearDownModule():
    folder.cleanup()


def fixture(name="texts.txt"):
    return os.path.join(folder.name, name)


# A child interpreter that imports talvane from the folder in argv[1], runs
# `code` (with `path` from argv[2]), and prints the outcome as JSON: what it
# printed itself, or the exception it raised.
CHILD = """
import json, sys
sys.path.insert(0, sys.argv[1])
import talvane
path = sys.argv[2]
try:
    exec(sys.argv[3])
    print(json.dumps(None))
except Exception as error:
    print(json.dumps({"type": type(error).__module__ + "." + type(error).__qualname__,
                      "oserror": isinstance(error, OSError), "message": str(error)}))
"""


def run_child(code, package_folder=None, **environment):
    """Runs `code` in a fresh interpreter; environment values of None remove a variable."""
    package_folder = package_folder or os.path.dirname(os.path.dirname(os.path.abspath(talvane.__file__)))
    env = dict(os.environ)
    for name, value in environment.items():
        env.pop(name, None) if value is None else env.__setitem__(name, value)
    return subprocess.run([sys.executable, "-c", CHILD, package_folder, fixture(), code],
                          env=env, capture_output=True, text=True, timeout=60)


def child_outcome(test, run):
    test.assertEqual(run.returncode, 0, run.stderr)
    return json.loads(run.stdout.splitlines()[-1])


class Lookups(unittest.TestCase):
    def setUp(self):
        self.table = talvane.load(fixture())
        self.addCleanup(self.table.close)

    def test_found_texts_come_back_as_bytes(self):
        for section, id, expected in FOUND:
            with self.subTest(section=section, id=id):
                self.assertEqual(self.table.get(section, id), expected)
                self.assertEqual(self.table.get(section, id, b"?"), expected)

    def test_text_decodes_with_the_encoding(self):
        self.assertEqual(self.table.text("Menu", 1), "Open")
        self.assertEqual(self.table.text("Ação", 1), "Canção")
        self.assertEqual(self.table.text(" ação ", 1), "Canção")  # A and a match,
        self.assertEqual(self.table.text("AÇÃO", 1, "?"), "?")    # but Ç and ç do not

    def test_a_missing_entry_gives_the_default_as_it_is(self):
        marker = object()
        for section, id in [("Menu", 3), ("Menu", 0), ("Nowhere", 1), ("Long", 2), ("Menu", 0xFFFFFFFF)]:
            with self.subTest(section=section, id=id):
                self.assertIsNone(self.table.get(section, id))
                self.assertIs(self.table.get(section, id, marker), marker)
                self.assertIsNone(self.table.text(section, id))
                self.assertEqual(self.table.text(section, id, "?"), "?")

    def test_long_texts_come_whole(self):
        for length in LONG_LENGTHS:
            with self.subTest(length=length):
                self.assertEqual(self.table.get("Long", length), long_text(length))

    def test_the_library_cuts_a_copy_to_the_buffer(self):
        # What get() relies on: the copy is cut to capacity-1 bytes and a
        # NUL, the result still says "found", and nothing after is touched.
        library = talvane._native()
        buffer = ctypes.create_string_buffer(b"#" * 11)
        found = library.GetResourceString(self.table._handle, b"Messages", 10, buffer, 8, b"?")
        self.assertEqual(found, 1)
        self.assertEqual(buffer.raw, b"Are you\0###\0")
        found = library.GetResourceString(self.table._handle, b"Messages", 11, buffer, 3, b"none")
        self.assertEqual(found, 0)
        self.assertEqual(buffer.raw, b"no\0 you\0###\0")

    def test_the_functions_are_declared_as_the_header_has_them(self):
        # Left undeclared, the handle would come back as a C int, cut to 32
        # bits on a 64-bit system. Lookups would not always show it: where
        # the heap lies below 4 GiB the cut handle still works.
        library = talvane._native()
        c = ctypes
        self.assertEqual((library.InitTalvane.restype, library.InitTalvane.argtypes), (c.c_void_p, [c.c_char_p]))
        self.assertEqual((library.GetResourceString.restype, library.GetResourceString.argtypes),
                         (c.c_int32, [c.c_void_p, c.c_char_p, c.c_uint32, c.c_char_p, c.c_uint32, c.c_char_p]))
        self.assertEqual((library.ReleaseTalvane.restype, library.ReleaseTalvane.argtypes), (None, [c.c_void_p]))

    def test_sections_as_bytes_like_objects(self):
        for section in [b"Menu", bytearray(b"Menu"), memoryview(b"Menu"), memoryview(b"xMenux")[1:5]]:
            with self.subTest(section=section):
                self.assertEqual(self.table.get(section, 1), b"Open")
                self.assertEqual(self.table.text(section, 1), "Open")

    def test_bad_arguments_are_refused(self):
        for section, id, error in [
            (1, 1, TypeError),
            (None, 1, TypeError),
            ("Me\0nu", 1, ValueError),
            ("Menu", -1, ValueError),
            ("Menu", 1 << 32, ValueError),
            ("Menu", 1.0, TypeError),
        ]:
            with self.subTest(section=section, id=id):
                with self.assertRaises(error):
                    self.table.get(section, id)


class Encodings(unittest.TestCase):
    def test_str_sections_are_written_in_the_table_encoding(self):
        with talvane.load(fixture("latin-1.txt"), encoding="latin-1") as table:
            self.assertEqual(table.encoding, "latin-1")
            self.assertEqual(table.text("Ação", 1), "Canção")
            self.assertEqual(table.get("Ação", 1), b"Can\xe7\xe3o")
        with talvane.load(fixture("latin-1.txt")) as table:
            self.assertIsNone(table.get("Ação", 1))  # the UTF-8 name is other bytes
            self.assertEqual(table.get(b"A\xe7\xe3o", 1), b"Can\xe7\xe3o")
            with self.assertRaises(UnicodeDecodeError):
                table.text(b"A\xe7\xe3o", 1)

    def test_decoding_errors_follow_the_errors_argument(self):
        with talvane.load(fixture("latin-1.txt"), errors="replace") as table:
            self.assertEqual(table.text(b"A\xe7\xe3o", 1), "Can\ufffd\ufffdo")

    def test_an_unknown_encoding_fails_at_load(self):
        with self.assertRaises(LookupError):
            talvane.load(fixture(), encoding="no-such-encoding")


class Loading(unittest.TestCase):
    def test_paths_of_every_kind_load(self):
        for path in [fixture(), pathlib.Path(fixture()), os.fsencode(fixture())]:
            with self.subTest(path=path), talvane.load(path) as table:
                self.assertEqual(table.get("Menu", 1), b"Open")

    def test_a_file_that_does_not_load_raises_oserror_with_its_reason(self):
        # The message is what a traceback prints after the class name; a
        # missing file is a FileNotFoundError, as open() raises.
        missing = os.path.join(folder.name, "missing.txt")
        cases = [
            (missing, FileNotFoundError, errno.ENOENT, os.strerror(errno.ENOENT)),
            (folder.name, IsADirectoryError, errno.EISDIR, "a folder"),
        ]
        if os.name == "posix":
            huge = os.path.join(folder.name, "4-GiB.txt")
            with open(huge, "wb") as file:
                file.truncate(1 << 32)  # sparse: no disk is used
            self.addCleanup(os.remove, huge)
            cases += [
                (os.path.join(fixture(), "below-a-file.txt"), NotADirectoryError, errno.ENOTDIR, None),
                (os.devnull, OSError, None, "not a regular file"),
                (huge, OSError, errno.EFBIG, "4 GiB or more"),
            ]
        for path, kind, number, words in cases:
            with self.subTest(path=path):
                with self.assertRaises(kind) as raised:
                    talvane.load(path)
                error = raised.exception
                self.assertEqual(error.filename, path)
                if number is not None:
                    self.assertEqual(error.errno, number)
                self.assertIn(repr(path), str(error))
                self.assertIn(words or os.strerror(number), str(error))
                self.assertNotIn("None", str(error))
        with self.assertRaises(FileNotFoundError) as raised:
            talvane.load(pathlib.Path(missing))
        self.assertEqual(raised.exception.filename, missing)

    def test_a_null_byte_in_the_path_is_refused(self):
        with self.assertRaises(ValueError):
            talvane.load(fixture() + "\0.txt")



class FindingTheLibrary(unittest.TestCase):
    """Each case in a fresh interpreter: the library is found once, at the first load()."""

    def assertLibraryError(self, outcome, *words):
        self.assertIsNotNone(outcome, "the table loaded")
        self.assertEqual(outcome["type"], "talvane.LibraryError")
        self.assertFalse(outcome["oserror"], "except OSError would take it for a file that does not load")
        for word in words:
            self.assertIn(word, outcome["message"])

    def test_a_named_library_that_does_not_load_is_named(self):
        missing = os.path.join(folder.name, "no-such-library.so")
        outcome = child_outcome(self, run_child("talvane.load(path)", TALVANE_LIBRARY=missing))
        self.assertLibraryError(outcome, "TALVANE_LIBRARY", repr(missing))

    def test_a_library_that_is_not_talvane_is_named_with_what_it_lacks(self):
        other = ctypes.util.find_library("c") or "kernel32.dll"
        outcome = child_outcome(self, run_child("talvane.load(path)", TALVANE_LIBRARY=other))
        self.assertLibraryError(outcome, repr(other), "InitTalvane", "not the Talvane library")

    def test_a_library_not_found_tells_where_it_was_looked_for(self):
        # The package without a library beside it, and nothing on the search path.
        with tempfile.TemporaryDirectory() as packages:
            package = os.path.join(packages, "talvane")
            shutil.copytree(os.path.dirname(talvane.__file__), package,
                            ignore=shutil.ignore_patterns(talvane.LIBRARY_NAME, "__pycache__"))
            outcome = child_outcome(self, run_child("talvane.load(path)", packages, TALVANE_LIBRARY=None,
                                                    LD_LIBRARY_PATH=None, PATH=os.defpath))
        if outcome is None:
            self.skipTest(f"this system finds a {talvane.LIBRARY_NAME} of its own")
        self.assertLibraryError(outcome, talvane.LIBRARY_NAME, "TALVANE_LIBRARY", os.path.join(package, talvane.LIBRARY_NAME),
                                "search path")


class Closing(unittest.TestCase):
    def test_close_twice_and_lookups_after_close(self):
        with self.assertRaises(ValueError):  # one made directly holds nothing
            talvane.Table().get("Menu", 1)
        table = talvane.load(fixture())
        self.assertFalse(table.closed)
        table.close()
        table.close()
        self.assertTrue(table.closed)
        with self.assertRaises(ValueError):
            table.get("Menu", 1)
        with self.assertRaises(ValueError):
            table.text("Menu", 1, "?")

    def test_with_closes(self):
        with talvane.load(fixture()) as table:
            self.assertEqual(table.get("Menu", 1), b"Open")
        self.assertTrue(table.closed)
        table.close()
        with self.assertRaises(ValueError):  # as a closed file does
            with table:
                pass

    def test_a_table_refuses_to_be_copied_or_pickled(self):
        # A copy would share the handle: once the original is released, a
        # lookup on the copy would read freed memory, and the copy's own
        # release would free it twice. In a child, which such a fault kills.
        code = """
import copy, pickle
table = talvane.load(path)
ways = {"copy": copy.copy, "deepcopy": copy.deepcopy}
ways.update({f"pickle {n}": lambda t, n=n: pickle.dumps(t, n) for n in range(pickle.HIGHEST_PROTOCOL + 1)})
refused = {}
for name, way in ways.items():
    try:
        made = way(table)
    except TypeError as error:
        refused[name] = str(error)
        continue
    table.close()
    print(name, "made", made, "then found", made.text("Menu", 1), flush=True)
    made.close()
print(json.dumps(refused))
table.close()
"""
        run = run_child(code)
        self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
        refused = json.loads(run.stdout.splitlines()[0])
        self.assertEqual(len(refused), pickle.HIGHEST_PROTOCOL + 3, run.stdout)
        for name, message in refused.items():
            with self.subTest(way=name):
                self.assertIn("talvane.Table", message)


class Threads(unittest.TestCase):
    THREADS = 8

    def test_lookups_from_several_threads_at_once(self):
        wrong = []
        start = threading.Barrier(self.THREADS)

        def look_up(table, offset):
            start.wait()
            for round in range(200):
                section, id, expected = FOUND[(round + offset) % len(FOUND)]
                if table.get(section, id) != expected or table.get("Menu", 9) is not None:
                    wrong.append((section, id))

        with talvane.load(fixture()) as table:
            threads = [threading.Thread(target=look_up, args=(table, n)) for n in range(self.THREADS)]
            for thread in threads:
                thread.start()
            for thread in threads:
                thread.join()
        self.assertEqual(wrong, [])

    def test_close_while_a_lookup_runs(self):
        # The library must not release a handle while a lookup on it runs:
        # close() leaves the release to the lookup still running, and later
        # lookups raise ValueError. Here a lookup is held inside the
        # library while the table is closed.
        table = talvane.load(fixture())
        watch = WatchedLibrary(table._library)
        table._library = watch
        results = []
        lookup = threading.Thread(target=lambda: results.append(table.get("Menu", 1)))
        lookup.start()
        self.assertTrue(watch.inside.wait(10))
        table.close()
        self.assertTrue(table.closed)
        self.assertEqual(watch.lookups_running_at_release, [])
        with self.assertRaises(ValueError):
            table.get("Menu", 1)
        watch.go_on.set()
        lookup.join()
        self.assertEqual(results, [b"Open"])
        self.assertEqual(watch.lookups_running_at_release, [0])
        table.close()
        self.assertEqual(watch.lookups_running_at_release, [0])

    def test_close_while_two_lookups_run_releases_once(self):
        # The last lookup out releases, not each one that leaves after close().
        table = talvane.load(fixture())
        watch = WatchedLibrary(table._library, hold=2)
        table._library = watch
        results = []
        lookups = [threading.Thread(target=lambda: results.append(table.get("Menu", 1))) for _ in range(2)]
        for lookup in lookups:
            lookup.start()
        self.assertTrue(watch.inside.wait(10))
        table.close()
        self.assertEqual(watch.lookups_running_at_release, [])
        watch.go_on.set()
        for lookup in lookups:
            lookup.join()
        self.assertEqual(results, [b"Open", b"Open"])
        self.assertEqual(watch.lookups_running_at_release, [0])


class WatchedLibrary:
    """Passes calls on to the library. The first `hold` lookups wait inside until go_on is set
    (inside is set once all of them are in); each release notes how many lookups were running then."""

    def __init__(self, library, hold=1):
        self._library = library
        self._lock = threading.Lock()
        self._running = 0
        self._to_hold = hold
        self.inside = threading.Event()
        self.go_on = threading.Event()
        self.lookups_running_at_release = []

    def GetResourceString(self, *arguments):
        with self._lock:
            self._running += 1
            held = self._to_hold > 0
            if held:
                self._to_hold -= 1
                if not self._to_hold:
                    self.inside.set()
        try:
            if held:
                self.go_on.wait(10)
            return self._library.GetResourceString(*arguments)
        finally:
            with self._lock:
                self._running -= 1

    def ReleaseTalvane(self, handle):
        with self._lock:
            self.lookups_running_at_release.append(self._running)
        self._library.ReleaseTalvane(handle)


class Documentation(unittest.TestCase):
    def test_every_public_name_has_a_docstring(self):
        names = [(name, getattr(talvane, name)) for name in talvane.__all__]
        names += [(f"Table.{name}", value) for name, value in vars(talvane.Table).items()
                  if not name.startswith("_") or name in ("__enter__", "__exit__")]
        for name, value in names:
            with self.subTest(name=name):
                self.assertTrue(callable(value) or isinstance(value, property), name)
                self.assertTrue((value.__doc__ or "").strip(), f"{name} has no docstring")

    def test_help_shows_load_and_no_constructor_of_handles(self):
        # No "Table(library, handle, ...)" under the class: a table comes from load().
        shown = pydoc.render_doc(talvane, renderer=pydoc.plaintext)
        self.assertIn("\n    load(path", shown)
        self.assertNotRegex(shown, r"\|  Table\(")
        self.assertNotIn("__init__", shown[shown.index("class Table"):shown.index("FUNCTIONS")])

    def test_the_package_says_it_has_type_hints(self):
        self.assertTrue(pathlib.Path(talvane.__file__).with_name("py.typed").is_file())
        self.assertIn("return", talvane.load.__annotations__)
        self.assertIn("return", talvane.Table.get.__annotations__)


if __name__ == "__main__":
    unittest.main()
