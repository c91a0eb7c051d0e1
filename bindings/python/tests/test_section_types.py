"""Section names in every form of bytes a caller may hold: bytes, bytearray
and memoryview (a slice of a larger buffer, too) are one name, as str is.

Run as test_talvane.py is run (its docstring says how).
"""

import os
import tempfile
import unittest

import talvane


class SectionTypes(unittest.TestCase):
    def setUp(self):
        folder = tempfile.TemporaryDirectory()
        self.addCleanup(folder.cleanup)
        path = os.path.join(folder.name, "texts.txt")
        with open(path, "wb") as out:
            out.write(b"[Menu]\n1=Open\n")
        self.table = talvane.load(path)
        self.addCleanup(self.table.close)

    def test_every_form_of_bytes_names_the_section(self):
        for name in ["Menu", b"Menu", bytearray(b"menu"), memoryview(b"MENU"), memoryview(b"[Menu]")[1:5]]:
            with self.subTest(name=name):
                self.assertEqual(self.table.get(name, 1), b"Open")
                self.assertEqual(self.table.text(name, 1), "Open")
                self.assertIsNone(self.table.get(name, 2))


if __name__ == "__main__":
    unittest.main()
