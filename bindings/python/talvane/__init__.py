"""Numbered texts from a Talvane resource file, read by the native library.

    import talvane

    with talvane.load("texts.txt") as texts:
        texts.text("Menu", 1)            # 'Open'
        texts.get("Menu", 1)             # b'Open'
        texts.text("Menu", 99, "?")      # '?': no such entry

load() reads the file whole and returns a Table; a file that does not load
raises OSError (FileNotFoundError when it is missing), with the reason.

The package talks to the library's three C functions through ctypes and
finds the library (LIBRARY_NAME: libtalvane.so.1, or Talvane.dll on
Windows) at the first load(), in this order:

1. the file that the environment variable TALVANE_LIBRARY names;
2. a copy beside this file, in the talvane package folder (the wheels for
   Linux and Windows carry one);
3. the system's own search (LD_LIBRARY_PATH and the linker cache on Linux,
   PATH on Windows).

When none gives a Talvane library, load() raises LibraryError, saying
where it looked. The library must match the interpreter: a 64-bit Python
loads only the 64-bit Talvane.dll, a 32-bit Python only the 32-bit one.

Texts are bytes in the file; get() returns them as they are, text() decodes
them with the table's encoding (UTF-8 unless load() is told otherwise),
which also encodes section names given as str.
"""

from __future__ import annotations

import codecs
import ctypes
import ctypes.util
import errno
import operator
import os
import stat
import struct
import sys
import threading
from typing import TYPE_CHECKING, Any, NoReturn, Optional, TypeVar, Union, overload

if TYPE_CHECKING:
    PathArgument = Union[str, bytes, "os.PathLike[str]", "os.PathLike[bytes]"]
    Section = Union[str, bytes, bytearray, memoryview]

__all__ = ["LibraryError", "Table", "load"]
__version__ = "1.0.0.1"

LIBRARY_NAME = "Talvane.dll" if sys.platform == "win32" else "libtalvane.so.1"

# The first buffer of a lookup; most texts fit. A longer text comes back
# cut, and the lookup asks again with a buffer twice as large.
_FIRST_CAPACITY = 256
# Capacities are unsigned 32-bit numbers, and files are smaller than 4 GiB.
_LARGEST_CAPACITY = 0xFFFFFFFF
_LARGEST_ID = 0xFFFFFFFF
_LARGEST_FILE = 0xFFFFFFFF
_FUNCTIONS = ("InitTalvane", "GetResourceString", "ReleaseTalvane")
if sys.platform == "win32":
    _SYSTEM_SEARCH = "PATH, the program's folder and the system folders"
else:
    _SYSTEM_SEARCH = "LD_LIBRARY_PATH and the linker cache"

_Default = TypeVar("_Default")

_library = None  # type: Optional[ctypes.CDLL]
_library_lock = threading.Lock()


class LibraryError(Exception):
    """The native library cannot be used: it is not found, does not load, or is not Talvane.

    The message says which file, or where the library was looked for. It is
    no OSError, so that ``except OSError`` around load() takes only
    resource files that do not load.
    """


def _declare(library: ctypes.CDLL) -> ctypes.CDLL:
    missing = [name for name in _FUNCTIONS if not hasattr(library, name)]
    if missing:
        raise LibraryError(f"talvane: {library._name!r} is not the Talvane library: "
                           f"it has no {' and no '.join(missing)}")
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


def _wrong_size_hint() -> str:
    if sys.platform != "win32":
        return ""
    bits = struct.calcsize("P") * 8
    return f"; this Python is {bits}-bit and loads only the {bits}-bit {LIBRARY_NAME}"


def _open_named(path: str, how: str) -> ctypes.CDLL:
    # CDLL, not WinDLL: the exports are cdecl on 32-bit Windows too.
    try:
        return ctypes.CDLL(path)
    except OSError as error:
        raise LibraryError(f"talvane: {how} {path!r}, which does not load: {error}{_wrong_size_hint()}") from error


def _find_library() -> ctypes.CDLL:
    named = os.environ.get("TALVANE_LIBRARY")
    if named:
        return _open_named(named, "TALVANE_LIBRARY names")
    beside = os.path.join(os.path.dirname(os.path.abspath(__file__)), LIBRARY_NAME)
    if os.path.exists(beside):
        return _open_named(beside, "the library beside the package is")
    # A bare name makes Windows look only in the program's folder and the
    # system folders; find_library() also walks PATH.
    found = ctypes.util.find_library("Talvane") if sys.platform == "win32" else None
    try:
        return ctypes.CDLL(found or LIBRARY_NAME)
    except OSError as error:
        raise LibraryError(
            f"talvane: {LIBRARY_NAME} not found. Looked in: the environment variable TALVANE_LIBRARY (not set); "
            f"beside the package, {beside!r} (no such file); the system's search path ({_SYSTEM_SEARCH}): {error}. "
            f"Name the library in TALVANE_LIBRARY, put it beside the package, or install it where the system "
            f"finds libraries{_wrong_size_hint()}") from error


def _native() -> ctypes.CDLL:
    global _library
    with _library_lock:
        if _library is None:
            _library = _declare(_find_library())
        return _library


def _path_bytes(path: str | bytes) -> bytes:
    if isinstance(path, str):
        # The library opens the file with the system's byte (ANSI) file
        # functions, so on Windows the name goes in the ANSI code page.
        if sys.platform == "win32":
            try:
                path = path.encode("mbcs")
            except UnicodeEncodeError as error:
                raise OSError(errno.EINVAL, "talvane: the path cannot be written in this system's ANSI code page, "
                              "which is all the library can open", path) from error
        else:
            path = os.fsencode(path)
    if b"\0" in path:
        raise ValueError("talvane: embedded null byte in the path")
    return path


def _load_failure(path: str | bytes) -> OSError:
    # The library tells only that the file did not load; the system tells
    # why, as far as it can see. OSError picks the subclass from the
    # number (ENOENT: FileNotFoundError, EISDIR: IsADirectoryError, ...).
    def failure(number: int, reason: str) -> OSError:
        return OSError(number, f"talvane: cannot load the resource file: {reason}", path)

    try:
        info = os.stat(path)
    except OSError as error:
        return failure(error.errno, error.strerror)
    if stat.S_ISDIR(info.st_mode):
        return failure(errno.EISDIR, "it is a folder")
    if not stat.S_ISREG(info.st_mode):
        return failure(errno.EINVAL, "it is not a regular file")
    if info.st_size > _LARGEST_FILE:
        return failure(errno.EFBIG, "it is 4 GiB or more")
    try:
        with open(path, "rb"):
            pass
    except OSError as error:
        return failure(error.errno, error.strerror)
    return failure(errno.EIO, "a read error, a file that changed size while it was read, a file that another "
                   "program holds open for writing (Windows), or memory running out")


def load(path: PathArgument, encoding: str = "utf-8", errors: str = "strict") -> Table:
    """Load a resource file whole and return a Table of its texts.

    path may be str, bytes or a path object. encoding (and errors, as for
    str.encode) is how section names given as str are written and how
    text() reads the texts: the encoding the file was saved in.

    Raises OSError, with the reason and the path, when the file does not
    load: FileNotFoundError when it is missing, PermissionError when it may
    not be read, IsADirectoryError for a folder; a file that is not
    regular, or is 4 GiB or more, or fails to read, is an OSError too.
    Raises LibraryError when the native library cannot be found or used,
    LookupError for an unknown encoding, ValueError for a path with a null
    byte.
    """
    codecs.lookup(encoding)  # an unknown encoding fails here, not at the first lookup
    shown = os.fspath(path)
    name = _path_bytes(shown)
    library = _native()
    handle = library.InitTalvane(name)
    if not handle:
        raise _load_failure(shown)
    table = Table()
    table._open(library, handle, shown, encoding, errors)
    return table


class Table:
    """The texts of one loaded resource file, made by load().

    Lookups may run on several threads at once. close() may come from any
    thread: lookups already running finish first, as the library requires,
    and later ones raise ValueError. A table cannot be copied or pickled
    (TypeError): load the file again instead.
    """

    # A Table() made directly, not by load(), holds no texts: it is closed
    # from the start.
    _library = None  # type: Any
    _handle = None  # type: Optional[int]
    _lock = threading.Lock()
    _running = 0  # lookups in the library now
    _closed = True
    _path = None  # type: Union[str, bytes, None]
    _encoding = "utf-8"
    _errors = "strict"

    def _open(self, library: Any, handle: int, path: str | bytes, encoding: str, errors: str) -> None:
        self._library = library
        self._handle = handle
        self._lock = threading.Lock()
        self._running = 0
        self._closed = False
        self._path = path
        self._encoding = encoding
        self._errors = errors

    @property
    def path(self) -> str | bytes | None:
        """The path the table was loaded from, as load() was given it (a path object as str)."""
        return self._path

    @property
    def encoding(self) -> str:
        """The encoding of section names given as str and of the texts that text() decodes."""
        return self._encoding

    @property
    def errors(self) -> str:
        """How text() and section names given as str treat what the encoding cannot hold, as for str.encode."""
        return self._errors

    @property
    def closed(self) -> bool:
        """True once close() has been called (lookups then raise ValueError)."""
        return self._closed

    @overload
    def get(self, section: Section, id: int) -> bytes | None: ...
    @overload
    def get(self, section: Section, id: int, default: _Default) -> bytes | _Default: ...

    def get(self, section: Section, id: int, default: Any = None) -> Any:
        """The text filed under (section, id) as bytes, or default when there is none.

        section is str (written in the table's encoding) or bytes-like; A-Z
        match a-z, and spaces around it do not count. id is 0 to 2**32-1.
        Raises ValueError when the table is closed.
        """
        key = self._section_bytes(section)
        id = operator.index(id)
        if not 0 <= id <= _LARGEST_ID:
            raise ValueError(f"talvane: id {id} is outside 0..{_LARGEST_ID}")
        handle = self._enter()
        try:
            capacity = _FIRST_CAPACITY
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

    @overload
    def text(self, section: Section, id: int) -> str | None: ...
    @overload
    def text(self, section: Section, id: int, default: _Default) -> str | _Default: ...

    def text(self, section: Section, id: int, default: Any = None) -> Any:
        """The text filed under (section, id), decoded with the table's encoding, or default.

        Raises UnicodeDecodeError (with errors="strict") for a text that
        is not in that encoding, ValueError when the table is closed.
        """
        found = self.get(section, id)
        if found is None:
            return default
        return found.decode(self._encoding, self._errors)

    def close(self) -> None:
        """Give the texts back to the library. Closing again does nothing."""
        with self._lock:
            if self._closed:
                return
            self._closed = True
            if self._running:
                return  # the last lookup still running releases the handle
            handle, self._handle = self._handle, None
        self._library.ReleaseTalvane(handle)

    def __enter__(self) -> Table:
        """The table itself, closed when the with block ends; ValueError if it is closed already."""
        if self._closed:
            raise ValueError(f"talvane: the table of {self._path!r} is closed")
        return self

    def __exit__(self, *exception: object) -> None:
        """Closes the table."""
        self.close()

    def __del__(self) -> None:
        self.close()

    def __reduce_ex__(self, protocol: Any) -> NoReturn:
        # A copy would share the handle, and its release would free the
        # table a second time: copy, deepcopy and pickle all come here.
        raise TypeError("cannot pickle or copy 'talvane.Table' object: its texts belong to the library "
                        "in this process; load() the file again")

    def __repr__(self) -> str:
        state = "closed" if self._closed else "open"
        return f"<talvane.Table {self._path!r} {state}>"

    def _section_bytes(self, section: Section) -> bytes:
        if isinstance(section, str):
            key = section.encode(self._encoding, self._errors)
        elif isinstance(section, (bytes, bytearray, memoryview)):
            key = bytes(section)
        else:
            raise TypeError(f"talvane: a section name is str or bytes, not {type(section).__name__}")
        if b"\0" in key:
            raise ValueError("talvane: embedded null byte in the section name")
        return key

    # The library must not release a handle while a lookup on it runs:
    # lookups count themselves in and out, and the last one out after
    # close() releases.
    def _enter(self) -> Optional[int]:
        with self._lock:
            if self._closed:
                raise ValueError(f"talvane: the table of {self._path!r} is closed")
            self._running += 1
            return self._handle

    def _leave(self) -> None:
        with self._lock:
            self._running -= 1
            if self._running or not self._closed:
                return
            handle, self._handle = self._handle, None
        self._library.ReleaseTalvane(handle)
