"""Numbered texts from a Talvane resource file, read by the native library.

    import talvane

    with talvane.load("texts.txt") as texts:
        texts.text("Menu", 1)            # 'Open'
        texts.get("Menu", 1)             # b'Open'
        texts.text("Menu", 99, "?")      # '?': no such entry

The package talks to the library's three C functions through ctypes and
finds the library (libtalvane.so.1, or Talvane.dll on Windows) at the first
load(), in this order:

1. the file that the environment variable TALVANE_LIBRARY names;
2. a copy beside this file, in the talvane package folder;
3. the system's own search (LD_LIBRARY_PATH and the linker cache on Linux,
   PATH on Windows).

The library must match the interpreter: a 64-bit Python loads only the
64-bit Talvane.dll, a 32-bit Python only the 32-bit one.

Texts are bytes in the file; get() returns them as they are, text() decodes
them with the table's encoding (UTF-8 unless load() is told otherwise),
which also encodes section names given as str.
"""

import codecs
import ctypes
import ctypes.util
import operator
import os
import struct
import sys
import threading

__all__ = ["Table", "load"]
__version__ = "1.0.0.1"

if sys.platform == "win32":
    LIBRARY_NAME = "Talvane.dll"
else:
    LIBRARY_NAME = "libtalvane.so.1"

# The first buffer of a lookup; most texts fit. A longer text comes back
# cut, and the lookup asks again with a buffer twice as large.
FIRST_CAPACITY = 256
# Capacities are unsigned 32-bit numbers, and files are smaller than 4 GiB.
_LARGEST_CAPACITY = 0xFFFFFFFF
_LARGEST_ID = 0xFFFFFFFF

_library = None
_library_lock = threading.Lock()


def _declare(library):
    # Every argument and result is declared: left to ctypes' defaults, the
    # handle would come back as a C int and lose its upper half on 64-bit
    # systems.
    library.InitTalvane.argtypes = [ctypes.c_char_p]
    library.InitTalvane.restype = ctypes.c_void_p
    library.GetResourceString.argtypes = [
        ctypes.c_void_p,   # handle
        ctypes.c_char_p,   # section
        ctypes.c_uint32,   # id
        ctypes.c_char_p,   # buffer
        ctypes.c_uint32,   # capacity
        ctypes.c_char_p,   # default_text
    ]
    library.GetResourceString.restype = ctypes.c_int32
    library.ReleaseTalvane.argtypes = [ctypes.c_void_p]
    library.ReleaseTalvane.restype = None
    return library


def _wrong_size_hint():
    if sys.platform != "win32":
        return ""
    bits = struct.calcsize("P") * 8
    return f"; this Python is {bits}-bit and loads only the {bits}-bit {LIBRARY_NAME}"


def _find_library():
    # CDLL, not WinDLL: the exports are cdecl on 32-bit Windows too.
    named = os.environ.get("TALVANE_LIBRARY")
    if named:
        try:
            return ctypes.CDLL(named)
        except OSError as error:
            raise OSError(f"talvane: TALVANE_LIBRARY names {named!r}, which does not load: "
                          f"{error}{_wrong_size_hint()}") from error
    beside = os.path.join(os.path.dirname(os.path.abspath(__file__)), LIBRARY_NAME)
    if os.path.exists(beside):
        try:
            return ctypes.CDLL(beside)
        except OSError as error:
            raise OSError(f"talvane: {beside!r} does not load: {error}{_wrong_size_hint()}") from error
    # A bare name makes Windows look only in the program's folder and the
    # system folders; find_library() also walks PATH.
    found = ctypes.util.find_library("Talvane") if sys.platform == "win32" else None
    try:
        return ctypes.CDLL(found or LIBRARY_NAME)
    except OSError as error:
        raise OSError(f"talvane: {LIBRARY_NAME} not found: name it in TALVANE_LIBRARY, put it beside "
                      f"the talvane package, or install it where the system finds libraries ({error})"
                      f"{_wrong_size_hint()}") from error


def _native():
    global _library
    with _library_lock:
        if _library is None:
            _library = _declare(_find_library())
        return _library


def _path_bytes(path):
    path = os.fspath(path)
    if isinstance(path, str):
        # The library opens the file with the system's byte (ANSI) file
        # functions, so on Windows the name goes in the ANSI code page.
        if sys.platform == "win32":
            try:
                path = path.encode("mbcs")
            except UnicodeEncodeError as error:
                raise OSError(f"talvane: the path {path!r} cannot be written in this system's ANSI code page, "
                              "which is all the library can open") from error
        else:
            path = os.fsencode(path)
    if b"\0" in path:
        raise ValueError("talvane: embedded null byte in the path")
    return path


def load(path, encoding="utf-8", errors="strict"):
    """Load a resource file whole and return a Table of its texts.

    path may be str, bytes or a path object. encoding (and errors, as for
    str.encode) is how section names given as str are written and how
    text() reads the texts: the encoding the file was saved in.

    Raises OSError, naming the path, when the file does not load: it is
    missing, cannot be read, is not a regular file, or is 4 GiB or more
    (the library does not tell which). Raises OSError also when the native
    library cannot be found.
    """
    codecs.lookup(encoding)  # an unknown encoding fails here, not at the first lookup
    name = _path_bytes(path)
    library = _native()
    handle = library.InitTalvane(name)
    if not handle:
        shown = os.fspath(path)
        error = OSError(f"talvane: cannot load the resource file {shown!r} (missing, unreadable, "
                        "not a regular file, or 4 GiB or more)")
        error.filename = shown
        raise error
    return Table(library, handle, os.fspath(path), encoding, errors)


class Table:
    """The texts of one loaded resource file. Made by load().

    Lookups may run on several threads at once. close() may come from any
    thread: lookups already running finish first, as the library requires,
    and later ones raise ValueError.
    """

    def __init__(self, library, handle, path, encoding="utf-8", errors="strict"):
        self._library = library
        self._handle = handle
        self._lock = threading.Lock()
        self._running = 0       # lookups in the library now
        self._closed = False
        self.path = path
        self.encoding = encoding
        self.errors = errors

    def get(self, section, id, default=None):
        """The text filed under (section, id) as bytes, or default when there is none.

        section is str (written in the table's encoding) or bytes; A-Z
        match a-z, and spaces around it do not count. id is 0 to 2**32-1.
        """
        key = self._section_bytes(section)
        id = operator.index(id)
        if not 0 <= id <= _LARGEST_ID:
            raise ValueError(f"talvane: id {id} is outside 0..{_LARGEST_ID}")
        handle = self._enter()
        try:
            capacity = FIRST_CAPACITY
            while True:
                buffer = ctypes.create_string_buffer(capacity)
                if not self._library.GetResourceString(handle, key, id, buffer, capacity, None):
                    return default
                # The copy ends at its NUL. Texts hold no NUL, so a copy
                # short of capacity-1 bytes is whole; a full one may have
                # been cut.
                text = buffer.value
                if len(text) < capacity - 1 or capacity == _LARGEST_CAPACITY:
                    return text
                capacity = min(capacity * 2, _LARGEST_CAPACITY)
        finally:
            self._leave()

    def text(self, section, id, default=None):
        """The text filed under (section, id), decoded with the table's encoding, or default."""
        found = self.get(section, id)
        if found is None:
            return default
        return found.decode(self.encoding, self.errors)

    def close(self):
        """Give the texts back to the library. Closing again does nothing."""
        with self._lock:
            if self._closed:
                return
            self._closed = True
            if self._running:
                return  # the last lookup still running releases the handle
            handle, self._handle = self._handle, None
        self._library.ReleaseTalvane(handle)

    @property
    def closed(self):
        return self._closed

    def __enter__(self):
        return self

    def __exit__(self, *exception):
        self.close()

    def __del__(self):
        if getattr(self, "_lock", None) is not None:
            self.close()

    def __repr__(self):
        state = "closed" if self._closed else "open"
        return f"<talvane.Table {self.path!r} {state}>"

    def _section_bytes(self, section):
        if isinstance(section, str):
            section = section.encode(self.encoding, self.errors)
        elif isinstance(section, (bytes, bytearray, memoryview)):
            section = bytes(section)
        else:
            raise TypeError(f"talvane: a section name is str or bytes, not {type(section).__name__}")
        if b"\0" in section:
            raise ValueError("talvane: embedded null byte in the section name")
        return section

    # The library must not release a handle while a lookup on it runs:
    # lookups count themselves in and out, and the last one out after
    # close() releases.
    def _enter(self):
        with self._lock:
            if self._closed:
                raise ValueError(f"talvane: the table of {self.path!r} is closed")
            self._running += 1
            return self._handle

    def _leave(self):
        with self._lock:
            self._running -= 1
            if self._running or not self._closed:
                return
            handle, self._handle = self._handle, None
        self._library.ReleaseTalvane(handle)
