#!/usr/bin/python3
"""Writes tools/text/code_page_tables.cpp: what each code page of --encoding holds.

    /usr/bin/python3 tools/text/make_code_page_tables.py > tools/text/code_page_tables.cpp

The tables come from the system's iconv (glibc's), read through ctypes, and
from what this script says Windows does otherwise, which was found by
setting every byte and every character of each code page through iconv and
through MultiByteToWideChar / WideCharToMultiByte (Wine 8) side by side.
Both builds of the tool use the same tables, so that they accept the same
bytes and characters and write the same bytes for them:

- A single-byte code page is one table: the character of each byte 0x80 to
  0xFF (0x00 to 0x7F are ASCII in all of them), or none. A byte is a
  character only where iconv and Windows read it as the same one: the bytes
  that Windows leaves undefined (CP1252's 0x81), those that one of them
  lacks (CP1255's 0xCA, ISO-8859-7's euro at 0xA4) or reads as another
  character (ISO-8859-7's 0xA1), and user-defined characters (the Private
  Use Area), are none. The tool converts these code pages itself: iconv
  would compose a letter and a mark that the file holds apart.
- A character that such a code page holds only as a letter and combining
  marks (CP1258's U+1EBF, CP1255's U+FB2A) is written as them, as Windows
  spells Vietnamese and Hebrew in these code pages: its canonical
  decomposition, which is the same text. Read back, it stays apart.
- The double-byte code pages (CP932, CP936, CP949, CP950) are converted by
  the system, which reads every pair alike on both (checked), save the
  user-defined characters and CP932's 0x80, which the tool refuses. Where a
  character has two spellings, both write the same one, except four of
  CP950's box drawings, for which the table names Windows's.
"""

import ctypes
import sys
import unicodedata

libc = ctypes.CDLL(None, use_errno=True)
libc.iconv_open.restype = ctypes.c_void_p
libc.iconv_open.argtypes = [ctypes.c_char_p, ctypes.c_char_p]
libc.iconv.restype = ctypes.c_size_t
libc.iconv.argtypes = [ctypes.c_void_p] + [ctypes.c_void_p] * 4
FAILED = ctypes.c_size_t(-1).value

# (the name the tool and iconv use, Windows's number)
SINGLE_BYTE = [
    ("CP874", 874), ("CP1250", 1250), ("CP1251", 1251), ("CP1252", 1252), ("CP1253", 1253),
    ("CP1254", 1254), ("CP1255", 1255), ("CP1256", 1256), ("CP1257", 1257), ("CP1258", 1258),
    ("ISO-8859-1", 28591), ("ISO-8859-2", 28592), ("ISO-8859-3", 28593), ("ISO-8859-4", 28594),
    ("ISO-8859-5", 28595), ("ISO-8859-6", 28596), ("ISO-8859-7", 28597), ("ISO-8859-8", 28598),
    ("ISO-8859-9", 28599), ("ISO-8859-13", 28603), ("ISO-8859-15", 28605), ("KOI8-R", 20866),
    ("KOI8-U", 21866), ("US-ASCII", 20127),
]
DOUBLE_BYTE = [("CP932", 932), ("CP936", 936), ("CP949", 949), ("CP950", 950)]

# Bytes that iconv reads as a character and Windows as another or as none.
WINDOWS_READS_OTHERWISE = {
    "ISO-8859-7": {0xA1: "U+02BD", 0xA2: "U+02BC", 0xA4: "none", 0xA5: "none", 0xAA: "none"},
    "ISO-8859-8": {0xAF: "U+203E", 0xFD: "none", 0xFE: "none"},
    "KOI8-U": {0xAE: "U+045E", 0xBE: "U+040E"},
}
# Characters that a double-byte code page holds twice, which Windows writes
# otherwise than iconv: the character and Windows's bytes.
WINDOWS_WRITES = {
    "CP950": {0x2550: 0xF9F9, 0x255E: 0xF9E9, 0x2561: 0xF9EB, 0x256A: 0xF9EA},
}


def convert(cd, data):
    libc.iconv(cd, None, None, None, None)
    source = ctypes.create_string_buffer(data, len(data))
    target = ctypes.create_string_buffer(64)
    source_at = ctypes.c_void_p(ctypes.addressof(source))
    source_left = ctypes.c_size_t(len(data))
    target_at = ctypes.c_void_p(ctypes.addressof(target))
    target_left = ctypes.c_size_t(64)
    if libc.iconv(cd, ctypes.byref(source_at), ctypes.byref(source_left), ctypes.byref(target_at),
                  ctypes.byref(target_left)) == FAILED or source_left.value:
        return None
    libc.iconv(cd, None, None, ctypes.byref(target_at), ctypes.byref(target_left))
    return target.raw[:64 - target_left.value]


def open_pair(name):
    decode = libc.iconv_open(b"UTF-32BE", name.encode())
    encode = libc.iconv_open(name.encode(), b"UTF-32BE")
    if decode in (None, FAILED) or encode in (None, FAILED):
        sys.exit("iconv knows no %s" % name)
    return decode, encode


def is_user_defined(code):
    return 0xE000 <= code <= 0xF8FF


def single_byte_table(name):
    decode, encode = open_pair(name)
    for byte in range(0x80):
        if convert(decode, bytes([byte])) != byte.to_bytes(4, "big"):
            sys.exit("%s: byte 0x%02X is not ASCII" % (name, byte))
    high = []
    for byte in range(0x80, 0x100):
        read = convert(decode, bytes([byte]))
        code = int.from_bytes(read, "big") if read is not None and len(read) == 4 else 0
        if byte in WINDOWS_READS_OTHERWISE.get(name, {}) or is_user_defined(code):
            code = 0
        if name.startswith("CP") and 0x80 <= code <= 0x9F:
            code = 0  # Windows passes an undefined byte through as a C1 control
        high.append(code)
    held = {code: bytes([0x80 + i]) for i, code in enumerate(high) if code}
    held.update({code: bytes([code]) for code in range(0x80)})
    apart = []
    for code in range(0x80, 0x10000):
        if code in held or 0xD800 <= code < 0xE000:
            continue
        written = convert(encode, code.to_bytes(4, "big"))
        if written is None or len(written) < 2:
            continue
        letters = ""
        for byte in written:
            character = [c for c, b in held.items() if b == bytes([byte])]
            if not character:
                break
            letters += chr(character[0])
        else:
            if unicodedata.normalize("NFD", chr(code)) == unicodedata.normalize("NFD", letters):
                apart.append((code, written))
    return high, apart


def c_bytes(data):
    return '"' + "".join("\\x%02X" % b for b in data) + '"'


def main():
    out = []
    out.append("// Generated by tools/text/make_code_page_tables.py from iconv's tables and what")
    out.append("// Windows reads otherwise (see the script); regenerate rather than edit:")
    out.append("//   /usr/bin/python3 tools/text/make_code_page_tables.py > tools/text/code_page_tables.cpp")
    out.append("// Unicode %s." % unicodedata.unidata_version)
    out.append('#include "text/code_pages.h"')
    out.append("")
    out.append("namespace talvane_cli {")
    out.append("// Laid out as the script writes it, one row of a table a line.")
    out.append("// clang-format off")
    out.append("namespace {")
    out.append("")
    entries = []
    for name, number in SINGLE_BYTE:
        high, apart = single_byte_table(name)
        ident = "k" + "".join(part.capitalize() for part in name.replace("-", " ").split())
        out.append("constexpr std::uint16_t %sHigh[128] = {" % ident)
        for row in range(0, 128, 8):
            out.append("    " + ", ".join("0x%04X" % c for c in high[row:row + 8]) + ",")
        out.append("};")
        apart_ident = "nullptr"
        if apart:
            apart_ident = ident + "Apart"
            out.append("constexpr SpeltApart %s[] = {" % apart_ident)
            for code, written in apart:
                out.append("    {0x%04X, %s}," % (code, c_bytes(written)))
            out.append("};")
        entries.append('    {"%s", %d, %sHigh, %s, %d, nullptr, 0},' % (name, number, ident, apart_ident, len(apart)))
        out.append("")
    for name, number in DOUBLE_BYTE:
        decode, _ = open_pair(name)
        preferred = WINDOWS_WRITES.get(name, {})
        ident = "k" + name.capitalize()
        preferred_ident = "nullptr"
        if preferred:
            preferred_ident = ident + "Preferred"
            out.append("constexpr PreferredSpelling %s[] = {" % preferred_ident)
            for code, written in sorted(preferred.items()):
                if convert(decode, written.to_bytes(2, "big")) != code.to_bytes(4, "big"):
                    sys.exit("%s: 0x%04X is not U+%04X" % (name, written, code))
                out.append("    {0x%04X, 0x%04X}," % (code, written))
            out.append("};")
            out.append("")
        entries.append('    {"%s", %d, nullptr, nullptr, 0, %s, %d},' % (name, number, preferred_ident, len(preferred)))
    out.append("}  // namespace")
    out.append("")
    out.append("const CodePage kCodePages[] = {")
    out.extend(entries)
    out.append("};")
    out.append("const std::size_t kCodePageCount = sizeof kCodePages / sizeof kCodePages[0];")
    out.append("// clang-format on")
    out.append("")
    out.append("}  // namespace talvane_cli")
    print("\n".join(out))


if __name__ == "__main__":
    main()
