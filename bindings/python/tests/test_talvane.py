"""Tests of the talvane package against the native library it finds.

Run with the package importable and the library findable, for example:

    TALVANE_LIBRARY=build/release/bin/libtalvane.so.1 PYTHONPATH=<where talvane is> \\
        python3 -m unittest discover -s bindings/python/tests
"""

import ctypes
import os
import pathlib
import subprocess
import sys
import tempfile
import threading
import unittest

import talvane


def long_text(length):
    """A text of `length` letters whose every cut shows: no two lengths give one prefix pattern."""
    return bytes(65 + (i * 7 + length) % 26 for i in range(length))


FIRST = talvane.FIRST_CAPACITY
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

    def test_a_file_that_does_not_load_raises_oserror_naming_it(self):
        for path in [os.path.join(folder.name, "missing.txt"), folder.name]:
            with self.subTest(path=path):
                with self.assertRaises(OSError) as raised:
                    talvane.load(path)
                self.assertIn(repr(path), str(raised.exception))
                self.assertEqual(raised.exception.filename, path)

    def test_a_null_byte_in_the_path_is_refused(self):
        with self.assertRaises(ValueError):
            talvane.load(fixture() + "\0.txt")

    def test_a_library_that_does_not_load_is_named(self):
        missing = os.path.join(folder.name, "no-such-library.so")
        environment = dict(os.environ, TALVANE_LIBRARY=missing, PYTHONPATH=os.pathsep.join(sys.path))
        run = subprocess.run([sys.executable, "-c", f"import talvane; talvane.load({fixture()!r})"],
                             env=environment, capture_output=True, text=True)
        self.assertNotEqual(run.returncode, 0)
        self.assertIn("OSError", run.stderr)
        self.assertIn(repr(missing), run.stderr)


class Closing(unittest.TestCase):
    def test_close_twice_and_lookups_after_close(self):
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


class WatchedLibrary:
    """Passes calls on to the library. The first lookup waits, once inside, until go_on is set;
    each release notes how many lookups were running then."""

    def __init__(self, library):
        self._library = library
        self._lock = threading.Lock()
        self._running = 0
        self.inside = threading.Event()
        self.go_on = threading.Event()
        self.lookups_running_at_release = []

    def GetResourceString(self, *arguments):
        with self._lock:
            self._running += 1
        try:
            if not self.inside.is_set():
                self.inside.set()
                self.go_on.wait(10)
            return self._library.GetResourceString(*arguments)
        finally:
            with self._lock:
                self._running -= 1

    def ReleaseTalvane(self, handle):
        with self._lock:
            self.lookups_running_at_release.append(self._running)
        self._library.ReleaseTalvane(handle)


if __name__ == "__main__":
    unittest.main()
