#!/usr/bin/python3
"""talvane export and import, checked with the translators' own tools.

    /usr/bin/python3 translation_roundtrip.py TALVANE [--seed N] [--files N]

Needs GNU gettext (msgfmt, msgmerge), polib and translate-toolkit
(xliff2po, po2xliff), as Debian packages them: run it with Debian's interpreter,
which sees python3-polib. Each check names what failed and exits 1.

What it shows, on random resource files in every line shape the library
reads (LF, CR LF, CR and mixes, no final line end, dead duplicates, entries
before the first header, a byte-order mark, remarks with "=", ids such as
007, " 5" and -1, notes above entries):
  - every export is a PO file that msgfmt --check accepts and polib reads
    with one unit per entry of the table (dump), obsolete units apart;
  - msgfmt --check-format rejects a translation that dropped a %s;
  - export, then import of the untranslated template, gives the file back
    byte for byte, and so does importing the file's own export;
  - the file's pseudo-translation (talvane pseudo), exported as its
    translation, passes msgfmt --check and imports back byte for byte;
  - texts edited with polib (quotes, backslashes, tabs, spaces at either
    end, "=", non-ASCII), merged by msgmerge into a new template, come
    back: the library loads exactly the edited texts (talvane dump);
  - xliff2po turns each XLIFF export into the same pairs as the PO export,
    an XLIFF edited with ElementTree imports as expected, and po2xliff's
    XLIFF of a PO imports as the PO does;
  - placeholders are <ph> elements that a CAT tool's target keeps, the
    translations are not fuzzy to xliff2po, and the guide's routes through
    po2xliff and from a CAT tool's XLIFF to a PO work;
  - the same for a CP1252 file, with --encoding CP1252;
  - a PO that msgconv turns into CP932, Big5 or GBK imports as in UTF-8;
  - every refusal exits 2, names the right line, and writes nothing
    (an existing output file is left as it was).
"""
import argparse
import json
import os
import random
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET
from urllib.parse import unquote_plus

try:
    import polib
except ImportError:
    polib = None

XLIFF_NS = "urn:oasis:names:tc:xliff:document:1.2"
failures = []


def fail(message):
    failures.append(message)
    print("FAIL: " + message, file=sys.stderr)


def run(args, **kwargs):
    return subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE, **kwargs)


class Tool:
    def __init__(self, command, work):
        self.command = command  # the program, after its runner (Wine) if any
        self.work = work

    def __call__(self, *args):
        return run(self.command + list(args), cwd=self.work)

    def ok(self, *args):
        """Its standard output. A warning (exit 1: a remark exported, a
        placeholder that differs) is no failure; an error is."""
        result = self(*args)
        if result.returncode not in (0, 1) or b": error:" in result.stderr:
            raise SystemExit("talvane %s exited with %d: %s" % (" ".join(args), result.returncode,
                                                                 result.stderr.decode(errors="replace")))
        return result.stdout

    def dump_of(self, *args):
        """The table of what `talvane ARGS` writes to standard output."""
        name = "dump-of.txt"
        with open(os.path.join(self.work, name), "wb") as f:
            f.write(self.ok(*args))
        return self.dump(name)

    def dump(self, name, encoding="utf-8"):
        """The table as (section, id, text) in file order, texts decoded.
        The dump shows bytes that are valid UTF-8 as characters, and the
        exact bytes (_hex) of any other string."""
        def decoded(entry, member):
            hex_member = member + "_hex"
            raw = bytes.fromhex(entry[hex_member]) if hex_member in entry else entry[member].encode("utf-8")
            return raw.decode(encoding)
        entries = json.loads(self.ok("dump", name, "--format", "json"))
        return [(decoded(e, "section"), e["id"], decoded(e, "text")) for e in entries]


# ---- Random resource files -------------------------------------------

WORDS = ["Open", "Save", "Quit", "file", "the", "of", "Menu", "Are you sure?", "(y/n)", "100%%"]
ODD = ['"', "\\", "\t", "=", " ", "é", "€", "Ü", "%s", "%d", "a=b", "[x]", ";", "#"]


def random_text(rng, alphabet_extra):
    parts = []
    for _ in range(rng.randint(0, 6)):
        parts.append(rng.choice(WORDS if rng.random() < 0.6 else ODD + alphabet_extra))
    text = " ".join(parts) if rng.random() < 0.5 else "".join(parts)
    if rng.random() < 0.05:
        text = "long " * 30 + text  # wrapped by msgmerge
    return text


def random_resource(rng, alphabet_extra=(), bom=True):
    """A random resource file, as text (line ends in it)."""
    alphabet_extra = list(alphabet_extra)
    sections = ["Menu", "Messages", "menu", "Other Section", "a=b", ""]
    lines = []
    if rng.random() < 0.3:
        lines.append("Text before the first header")
        lines.append("1=entry before the first header")
    ids = ["1", "2", "3", "007", " 5", "-1", "10", "4294967295", "12", "2"]
    for _ in range(rng.randint(1, 4)):
        lines.append("  [%s]  " % rng.choice(sections) if rng.random() < 0.2 else "[%s]" % rng.choice(sections))
        for _ in range(rng.randint(0, 7)):
            roll = rng.random()
            if roll < 0.1:
                lines.append("A note for the translator")
            elif roll < 0.15:
                lines.append("")
            elif roll < 0.18:
                lines.append("   ")
            elif roll < 0.22:
                lines.append("; remark=with an equals sign")
            else:
                lines.append("%s=%s" % (rng.choice(ids), random_text(rng, alphabet_extra)))
    text = ""
    for line in lines:
        text += line + rng.choice(["\n", "\n", "\r\n", "\r"])
    if rng.random() < 0.3:
        text = text.rstrip("\r\n")
    if rng.random() < 0.1 and bom:
        text = "\ufeff" + text  # hides the first header
    return text


# ---- The checks ------------------------------------------------------

def check_po(tool, po_name, expected_units, what):
    """msgfmt --check accepts it; polib reads the expected count of units."""
    result = run(["msgfmt", "--check", "-o", os.devnull, po_name], cwd=tool.work)
    if result.returncode != 0:
        fail("%s: msgfmt --check rejects %s: %s" % (what, po_name, result.stderr.decode(errors="replace")))
    po = polib.pofile(os.path.join(tool.work, po_name))
    live = [e for e in po if not e.obsolete]
    if len(live) != expected_units:
        fail("%s: polib reads %d units from %s, expected %d" % (what, len(live), po_name, expected_units))
    return po


def edited(text):
    """A translation of `text` that keeps its placeholders and adds every
    character PO escapes or trims."""
    return ' «"q" \\ back\ttab = é» ' + text + " "


def check_file(tool, rng, index, encoding=None):
    py_encoding = encoding.lower() if encoding else "utf-8"
    enc = ["--encoding", encoding] if encoding else []
    extra = ["Œ", "ß", "ä"] if encoding else ["Ω", "日本"]
    base_text = random_resource(rng, extra, bom=encoding is None)
    what = "file %d%s" % (index, " (%s)" % encoding if encoding else "")
    base = "base%d.txt" % index
    raw = base_text.encode(py_encoding) if encoding else base_text.encode("utf-8")
    with open(os.path.join(tool.work, base), "wb") as f:
        f.write(raw)
    table = tool.dump(base, py_encoding)

    # The template: valid PO, one unit per entry; imported, the file as it was.
    pot = "base%d.pot" % index
    tool.ok("export", base, "-o", pot, *enc)
    check_po(tool, pot, len(table), what + " template")
    back = tool.ok("import", base, pot, *enc)
    if back != raw:
        fail("%s: export and import of the template does not give the file back byte for byte" % what)
    # Its own export as a translation: the same again.
    own = "own%d.po" % index
    tool.ok("export", base, base, "-o", own, *enc)
    if tool.ok("import", base, own, *enc) != raw:
        fail("%s: importing the file's own export does not give it back byte for byte" % what)
    # Its pseudo-translation, exported as its translation: msgfmt --check
    # finds every c-format unit's placeholders matching, and the import
    # gives the pseudo file back byte for byte.
    pseudo = "pseudo%d.txt" % index
    tool.ok("pseudo", base, "-o", pseudo, *enc)
    pseudo_po = "pseudo%d.po" % index
    tool.ok("export", base, pseudo, "-o", pseudo_po, *enc)
    check_po(tool, pseudo_po, len(table), what + " pseudo-translation")
    with open(os.path.join(tool.work, pseudo), "rb") as f:
        pseudo_raw = f.read()
    if tool.ok("import", base, pseudo_po, *enc) != pseudo_raw:
        fail("%s: the pseudo-translation, exported and imported, does not come back byte for byte" % what)

    # Edit with polib, then msgmerge against a new template (the same
    # base), then import: the library loads the edited texts.
    po = polib.pofile(os.path.join(tool.work, pot))
    want = {}
    for entry in po:
        if rng.random() < 0.7:
            entry.msgstr = edited(entry.msgid)
            want[entry.msgctxt] = entry.msgstr
    fr = "fr%d.po" % index
    po.save(os.path.join(tool.work, fr))
    merged = "merged%d.po" % index
    result = run(["msgmerge", "--quiet", "--force-po", "-o", merged, fr, pot], cwd=tool.work)
    if result.returncode != 0:
        fail("%s: msgmerge failed: %s" % (what, result.stderr.decode(errors="replace")))
        return
    check_po(tool, merged, len(table), what + " merged")
    out = "out%d.txt" % index
    tool.ok("import", base, merged, "-o", out, *enc)
    expected = []
    for (section, id_, text), unit in zip(table, po):
        expected.append((section, id_, want.get(unit.msgctxt, text)))
    got = tool.dump(out, py_encoding)
    if got != expected:
        fail("%s: after polib and msgmerge, the library loads %r, expected %r" % (what, got, expected))

    # po2xliff drops the msgctxt and keeps the "#:" lines: its XLIFF 1.1
    # imports as the PO it was made from.
    via_po2xliff = "po2xliff%d.xlf" % index
    result = run(["po2xliff", "--progress=none", merged, via_po2xliff], cwd=tool.work)
    if result.returncode != 0:
        fail("%s: po2xliff failed: %s" % (what, result.stderr.decode(errors="replace")))
    elif (os.path.exists(os.path.join(tool.work, via_po2xliff))  # none: nothing to write
          and tool.ok("import", base, via_po2xliff, *enc) != open(os.path.join(tool.work, out), "rb").read()):
        fail("%s: po2xliff's XLIFF does not import as the PO it was made from" % what)

    # XLIFF: xliff2po gives the same pairs as the PO export.
    xlf = "fr%d.xlf" % index
    tool.ok("export", base, out, "-o", xlf, *enc)
    po_of_out = "fr%d-again.po" % index
    tool.ok("export", base, out, "-o", po_of_out, *enc)
    result = run(["xliff2po", "--progress=none", xlf, "xliff2po%d.po" % index], cwd=tool.work)
    if result.returncode != 0:
        fail("%s: xliff2po failed: %s" % (what, result.stderr.decode(errors="replace")))
    else:
        # xliff2po names each unit by its id in a "#:" comment, quoted as
        # in a URL's query ("=" as %3D, a space as +), which polib cuts at
        # spaces (and at a last ":") into occurrences.
        converted = os.path.join(tool.work, "xliff2po%d.po" % index)
        units = polib.pofile(converted) if os.path.exists(converted) else []  # none: nothing to write
        from_xliff = {(unquote_plus(" ".join(name + (":" + line if line else "") for name, line in e.occurrences)),
                       e.msgid, e.msgstr)
                      for e in units}
        from_po = {(e.msgctxt, e.msgid, e.msgstr) for e in polib.pofile(os.path.join(tool.work, po_of_out))}
        if from_xliff != from_po:
            fail("%s: xliff2po's pairs differ from the PO export's: only XLIFF %r, only PO %r"
                 % (what, from_xliff - from_po, from_po - from_xliff))

    # XLIFF edited with ElementTree: every unit gets a new target.
    ET.register_namespace("", XLIFF_NS)
    tree = ET.parse(os.path.join(tool.work, xlf))
    want = {}
    for unit in tree.iter("{%s}trans-unit" % XLIFF_NS):
        # The source's placeholders are <ph> elements, their text inside.
        source = "".join(unit.find("{%s}source" % XLIFF_NS).itertext())
        target = unit.find("{%s}target" % XLIFF_NS)
        if target is None:
            target = ET.Element("{%s}target" % XLIFF_NS)
            unit.insert(1, target)
        for child in list(target):
            target.remove(child)
        target.text = "<%s> & \"x\"" % source
        target.set("state", "translated")
        want[unit.get("resname")] = target.text
    edited_xlf = "edited%d.xlf" % index
    tree.write(os.path.join(tool.work, edited_xlf), encoding="UTF-8", xml_declaration=True)
    out_x = "outx%d.txt" % index
    tool.ok("import", base, edited_xlf, "-o", out_x, *enc)
    expected = [(s, i, want[u.msgctxt]) for (s, i, _), u in zip(table, po)]
    got = tool.dump(out_x, py_encoding)
    if got != expected:
        fail("%s: after ElementTree, the library loads %r, expected %r" % (what, got, expected))


def check_cat_tools(tool):
    """XLIFF as a CAT tool sees it: each placeholder a <ph> with its text
    inside, which a target that keeps the tags brings back; the states a
    CAT tool writes; translate-toolkit's converters both ways."""
    files = {"cat.txt": "[Menu]\n1=Open %s\n2=Save %1$s as %2$d, 100%%\n3=Close\n[Other]\n1=Open %s\n",
             "cat-fr.txt": "[Menu]\n1=Ouvrir %s\n2=%2$d fois %1$s, 100%%\n3=\n"}
    for name, text in files.items():
        with open(os.path.join(tool.work, name), "w") as f:
            f.write(text)
    tool.ok("export", "cat.txt", "cat-fr.txt", "-o", "cat.xlf")
    tree = ET.parse(os.path.join(tool.work, "cat.xlf"))
    units = {u.get("resname"): u for u in tree.iter("{%s}trans-unit" % XLIFF_NS)}
    ph = lambda element: [(p.get("id"), p.text) for p in element.iter("{%s}ph" % XLIFF_NS)]
    source = units["[Menu]2"].find("{%s}source" % XLIFF_NS)
    target = units["[Menu]2"].find("{%s}target" % XLIFF_NS)
    if ph(source) != [("1", "%1$s"), ("2", "%2$d")] or ph(target) != [("2", "%2$d"), ("1", "%1$s")]:
        fail("the placeholders of [Menu]2 are not <ph> elements with their ids: %r, %r" % (ph(source), ph(target)))
    if "".join(source.itertext()) != "Save %1$s as %2$d, 100%%":
        fail("the source of [Menu]2 does not read as its text: %r" % "".join(source.itertext()))
    # Exported and imported unchanged: the translation, byte for byte; the
    # empty translation of [Menu]3 too.
    if tool.ok("import", "cat.txt", "cat.xlf") != files["cat-fr.txt"].encode() + b"[Other]\n1=Open %s\n":
        fail("the XLIFF export with <ph> does not import as the translation it was made from")
    # A CAT tool's target: the source's tags moved into the new text.
    ET.register_namespace("", XLIFF_NS)
    unit = units["[Other]1"]
    new = ET.Element("{%s}target" % XLIFF_NS, state="translated")
    new.text = "Ouvrir "
    new.append(ET.fromstring('<ph xmlns="%s" id="1">%%s</ph>' % XLIFF_NS))
    new[0].tail = " ici"
    unit.insert(1, new)
    tree.write(os.path.join(tool.work, "cat-edited.xlf"), encoding="UTF-8", xml_declaration=True)
    if tool.dump_of("import", "cat.txt", "cat-edited.xlf")[-1] != ("Other", 1, "Ouvrir %s ici"):
        fail("a target holding the source's <ph> does not import as its text")

    # xliff2po: the translations are not fuzzy (approved="yes").
    result = run(["xliff2po", "--progress=none", "cat.xlf", "cat-x.po"], cwd=tool.work)
    if result.returncode != 0:
        fail("xliff2po failed: %s" % result.stderr.decode(errors="replace"))
    else:
        fuzzy = [e.msgid for e in polib.pofile(os.path.join(tool.work, "cat-x.po")) if "fuzzy" in e.flags]
        if fuzzy:
            fail("xliff2po marks translated units of the export fuzzy: %r" % fuzzy)
    # The route from a CAT tool's XLIFF to a PO: import it, export the PO.
    tool.ok("import", "cat.txt", "cat-edited.xlf", "-o", "cat-edited.txt")
    tool.ok("export", "cat.txt", "cat-edited.txt", "-o", "cat-edited.po")
    got = {e.msgctxt: e.msgstr for e in polib.pofile(os.path.join(tool.work, "cat-edited.po"))}
    if got.get("[Other]1") != "Ouvrir %s ici" or got.get("[Menu]2") != "%2$d fois %1$s, 100%%":
        fail("import then export does not give the CAT tool's XLIFF as a PO: %r" % got)

    # po2xliff: a fuzzy unit becomes needs-translation, which is no
    # translation, even with --fuzzy; the others import by their "#:" line,
    # the two "Open %s" each in its own section.
    tool.ok("export", "cat.txt", "cat-fr.txt", "-o", "cat.po")
    po = polib.pofile(os.path.join(tool.work, "cat.po"))
    po[0].flags.append("fuzzy")
    po[3].msgstr = "Ouvrir %s autre"
    po.save(os.path.join(tool.work, "cat-fuzzy.po"))
    result = run(["po2xliff", "--progress=none", "cat-fuzzy.po", "cat-tt.xlf"], cwd=tool.work)
    if result.returncode != 0:
        fail("po2xliff failed: %s" % result.stderr.decode(errors="replace"))
        return
    want = [("Menu", 1, "Open %s"), ("Menu", 2, "%2$d fois %1$s, 100%%"), ("Menu", 3, "Close"),
            ("Other", 1, "Ouvrir %s autre")]
    got = tool.dump_of("import", "cat.txt", "cat-tt.xlf", "--fuzzy")
    if got != want:
        fail("po2xliff's XLIFF imports as %r, expected %r" % (got, want))


def check_format_checked(tool):
    with open(os.path.join(tool.work, "fmt.txt"), "w") as f:
        f.write("[Menu]\n1=Save %s as %d\n")
    tool.ok("export", "fmt.txt", "-o", "fmt.po")
    po = polib.pofile(os.path.join(tool.work, "fmt.po"))
    if "c-format" not in po[0].flags:
        fail("a text with printf placeholders is not marked c-format")
    po[0].msgstr = "Enregistrer sous %d"
    po.save(os.path.join(tool.work, "fmt-bad.po"))
    if run(["msgfmt", "--check-format", "-o", os.devnull, "fmt-bad.po"], cwd=tool.work).returncode == 0:
        fail("msgfmt --check-format accepts a translation that dropped a %s")
    po[0].msgstr = "Enregistrer %s sous %d"
    po.save(os.path.join(tool.work, "fmt-good.po"))
    if run(["msgfmt", "--check-format", "-o", os.devnull, "fmt-good.po"], cwd=tool.work).returncode != 0:
        fail("msgfmt --check-format rejects a good translation")


def check_previous(tool):
    """--previous: a changed base text is fuzzy, with the old text as #| msgid."""
    files = {"old.txt": "[Menu]\n1=Open\n2=Save\n", "new.txt": "[Menu]\n1=Open\n2=Save all\n",
             "de.txt": "[Menu]\n1=Öffnen\n2=Speichern\n[menu]\n9=Drucken %s\n"}
    for name, text in files.items():
        with open(os.path.join(tool.work, name), "w") as f:
            f.write(text)
    tool.ok("export", "new.txt", "de.txt", "--previous", "old.txt", "-o", "prev.po")
    check_po(tool, "prev.po", 2, "--previous")
    po = polib.pofile(os.path.join(tool.work, "prev.po"))
    if "fuzzy" in po[0].flags or "fuzzy" not in po[1].flags or po[1].previous_msgid != "Save":
        fail("--previous: expected only [Menu]2 fuzzy with #| msgid \"Save\"")
    obsolete = [(e.msgctxt, e.msgstr) for e in po.obsolete_entries()]
    if obsolete != [("[menu]9", "Drucken %s")]:
        fail("an entry only the translation has is not kept as obsolete: %r" % obsolete)
    if tool.ok("import", "new.txt", "prev.po") != b"[Menu]\n1=\xc3\x96ffnen\n2=Save all\n":
        fail("--previous: a fuzzy unit is imported without --fuzzy")
    if tool.ok("import", "new.txt", "prev.po", "--fuzzy") != b"[Menu]\n1=\xc3\x96ffnen\n2=Speichern\n":
        fail("--fuzzy: a fuzzy unit is not imported")


def check_new_template(tool):
    """A translation merged by msgmerge into the template of a newer base:
    kept where the text is the same, fuzzy where it changed (taken with
    --fuzzy only), none where it is new, obsolete where it went."""
    files = {"v1.txt": "[Menu]\n1=Open\n2=Save the file\n3=Quit\n",
             "v2.txt": "[Menu]\n1=Open\n2=Save the files\n4=Print\n"}
    for name, text in files.items():
        with open(os.path.join(tool.work, name), "w") as f:
            f.write(text)
    tool.ok("export", "v1.txt", "-o", "v1.pot")
    po = polib.pofile(os.path.join(tool.work, "v1.pot"))
    for entry, text in zip(po, ["Ouvrir", "Enregistrer le fichier", "Quitter"]):
        entry.msgstr = text
    po.save(os.path.join(tool.work, "v1-fr.po"))
    tool.ok("export", "v2.txt", "-o", "v2.pot")
    result = run(["msgmerge", "--quiet", "--previous", "-o", "v2-fr.po", "v1-fr.po", "v2.pot"], cwd=tool.work)
    if result.returncode != 0:
        fail("msgmerge into a new template failed: %s" % result.stderr.decode(errors="replace"))
        return
    check_po(tool, "v2-fr.po", 3, "msgmerge into a new template")
    tool.ok("import", "v2.txt", "v2-fr.po", "-o", "v2-fr.txt")
    if tool.dump("v2-fr.txt") != [("Menu", 1, "Ouvrir"), ("Menu", 2, "Save the files"), ("Menu", 4, "Print")]:
        fail("msgmerge into a new template: the import gives %r" % tool.dump("v2-fr.txt"))
    tool.ok("import", "v2.txt", "v2-fr.po", "--fuzzy", "-o", "v2-fr.txt")
    if tool.dump("v2-fr.txt")[1] != ("Menu", 2, "Enregistrer le fichier"):
        fail("msgmerge into a new template: --fuzzy does not take the fuzzy unit")


ESCAPES = ['\\a\\b\\f\\t\\v', '\\\\ \\" \' ?', '\\101\\0102\\7', '\\x41\\x4a4b\\x7e',
           'wrapped " "over" " lines', '\\303\\251 \\xc3\\xa9']


# Characters whose second byte in the charset is 0x5C, the byte of "\\".
SECOND_BYTE_5C = {"CP932": "表予ソ能十構申ゾ", "BIG5": "許功蓋", "GBK": "昞乗"}


def check_charsets(tool, rng):
    """A PO that msgconv turns into CP932, Big5 or GBK imports as the
    UTF-8 one does: its characters with a second byte 0x5C, beside
    quotes and backslashes, are read by the charset, never as escapes."""
    with open(os.path.join(tool.work, "cjk.txt"), "w") as f:
        f.write("[Menu]\n" + "".join("%d=Text %d\n" % (i, i) for i in range(1, 31)))
    tool.ok("export", "cjk.txt", "-o", "cjk.pot")
    for charset, letters in SECOND_BYTE_5C.items():
        po = polib.pofile(os.path.join(tool.work, "cjk.pot"))
        for entry in po:
            entry.msgstr = "".join(rng.choice(list(letters) + ['"', "\\", "x41", "n", " "]) for _ in range(12))
        po.save(os.path.join(tool.work, "cjk-utf8.po"))
        converted = "cjk-%s.po" % charset
        result = run(["msgconv", "--to-code=" + charset, "-o", converted, "cjk-utf8.po"], cwd=tool.work)
        if result.returncode != 0:
            fail("msgconv to %s failed: %s" % (charset, result.stderr.decode(errors="replace")))
            continue
        wanted = tool.ok("import", "cjk.txt", "cjk-utf8.po")
        if tool.ok("import", "cjk.txt", converted) != wanted:
            fail("a PO in %s imports otherwise than the same PO in UTF-8" % charset)


def check_escapes(tool):
    """The import reads every escape as gettext does: each translation, as
    msgfmt compiles it, is what the library loads after the import."""
    base = "[Menu]\n" + "".join("%d=text %d\n" % (i, i) for i in range(len(ESCAPES)))
    with open(os.path.join(tool.work, "esc.txt"), "w") as f:
        f.write(base)
    po = 'msgid ""\nmsgstr "Content-Type: text/plain; charset=UTF-8\\n"\n'
    for i, escaped in enumerate(ESCAPES):
        po += '\nmsgctxt "[Menu]%d"\nmsgid "text %d"\nmsgstr "%s"\n' % (i, i, escaped)
    with open(os.path.join(tool.work, "esc.po"), "w") as f:
        f.write(po)
    result = run(["msgfmt", "-o", "esc.mo", "esc.po"], cwd=tool.work)
    if result.returncode != 0:
        fail("msgfmt does not compile the escapes: %s" % result.stderr.decode(errors="replace"))
        return
    compiled = {e.msgctxt: e.msgstr for e in polib.mofile(os.path.join(tool.work, "esc.mo"))}
    tool.ok("import", "esc.txt", "esc.po", "-o", "esc-out.txt")
    for section, id_, text in tool.dump("esc-out.txt"):
        if compiled["[Menu]%d" % id_] != text:
            fail("escape %r: gettext reads %r, the import %r" % (ESCAPES[id_], compiled["[Menu]%d" % id_], text))


REFUSALS = [
    # name, base (bytes), translation file name, its bytes, extra args, expected location in stderr
    ("line break", b"[Menu]\n1=Open\n", "lb.po",
     b'msgctxt "[Menu]1"\nmsgid "Open"\nmsgstr "Ouv\\nrir"\n', [], "lb.po:3:"),
    ("carriage return", b"[Menu]\n1=Open\n", "cr.po",
     b'msgctxt "[Menu]1"\nmsgid "Open"\nmsgstr ""\n"Ouv\\r"\n', [], "cr.po:3:"),
    ("NUL", b"[Menu]\n1=Open\n", "zero.po",
     b'\n\nmsgctxt "[Menu]1"\nmsgid "Open"\nmsgstr "a\\000b"\n', [], "zero.po:5:"),
    ("plural forms", b"[Menu]\n1=Open\n", "plural.po",
     b'msgctxt "[Menu]1"\nmsgid "Open"\nmsgid_plural "Opens"\nmsgstr[0] "x"\n', [], "plural.po:3:"),
    ("unclosed string", b"[Menu]\n1=Open\n", "open.po",
     b'msgctxt "[Menu]1"\r\nmsgid "Open"\r\nmsgstr "x\r\n', [], "open.po:3:"),
    ("not in CP1252", b"[Menu]\n1=Open\n", "omega.po",
     'msgctxt "[Menu]1"\nmsgid "Open"\nmsgstr "Ω"\n'.encode(), ["--encoding", "CP1252"], "omega.po:3:"),
    ("a header look-alike", b"[Menu]\n[x=Open\n", "hdr.po",
     b'msgctxt "[Menu]0"\nmsgid "Open"\nmsgstr "y]"\n', [], "hdr.po:3:"),
    ("two units for one entry", b"[Menu]\n1=Open\n", "twice.po",
     b'msgctxt "[Menu]1"\nmsgid "Open"\nmsgstr "a"\n\nmsgctxt "[menu]1"\nmsgid "Open"\nmsgstr "b"\n', [],
     "twice.po:5:"),
    ("an x element", b"[Menu]\n1=Open\n", "x.xlf",
     ('<?xml version="1.0"?>\n<xliff version="1.2" xmlns="%s"><file original="b" source-language="en" '
      'datatype="plaintext"><body>\n<trans-unit id="[Menu]1"><source>Open</source>\n'
      '<target>Ouv<x id="1"/>rir</target></trans-unit></body></file></xliff>\n' % XLIFF_NS).encode(), [], "x.xlf:4:"),
    ("malformed XML", b"[Menu]\n1=Open\n", "bad.xlf",
     b'<?xml version="1.0"?>\n<xliff version="1.2">\n<file>\n</xliff>\n', [], "bad.xlf:4:"),
    ("a base that is not UTF-8", b"[Menu]\n1=Open\n2=Caf\xe9\n", "ok.po",
     b'msgctxt "[Menu]1"\nmsgid "Open"\nmsgstr "a"\n', [], "base.txt:3:6:"),
    ("CP1252's undefined byte", b"[Menu]\n1=Open\n\n2=\x81\n", "ok.po",
     b'msgctxt "[Menu]1"\nmsgid "Open"\nmsgstr "a"\n', ["--encoding", "CP1252"], "base.txt:4:3:"),
]

EXPORT_REFUSALS = [
    ("a control character in XLIFF", b"[Menu]\n1=Open\n2=bell\x07\n", ["--format", "xliff"], "base.txt:3:7:"),
    ("a base that is not UTF-8", b"[Menu]\n\n\n1=Caf\xe9\n", [], "base.txt:4:6:"),
]


def check_refusals(tool):
    for name, base, file_name, content, extra, where in REFUSALS:
        with open(os.path.join(tool.work, "base.txt"), "wb") as f:
            f.write(base)
        with open(os.path.join(tool.work, file_name), "wb") as f:
            f.write(content)
        for existing in (None, b"kept\n"):
            target = os.path.join(tool.work, "refused.txt")
            if os.path.exists(target):
                os.remove(target)
            if existing is not None:
                with open(target, "wb") as f:
                    f.write(existing)
            result = tool("import", "base.txt", file_name, "-o", "refused.txt", *extra)
            err = result.stderr.decode(errors="replace")
            if result.returncode != 2:
                fail("refusal (%s): import exits with %d, not 2: %s" % (name, result.returncode, err))
            if where not in err:
                fail("refusal (%s): the error does not name %s: %s" % (name, where, err))
            now = open(target, "rb").read() if os.path.exists(target) else None
            if now != existing:
                fail("refusal (%s): the output file was %s" % (name, "written" if existing is None else "changed"))
            leftovers = [n for n in os.listdir(tool.work) if n.startswith("refused.txt.")]
            if leftovers:
                fail("refusal (%s): a temporary file is left: %s" % (name, leftovers))
            stdout = tool("import", "base.txt", file_name, *extra).stdout
            if stdout:
                fail("refusal (%s): something was written to standard output" % name)
    for name, base, extra, where in EXPORT_REFUSALS:
        with open(os.path.join(tool.work, "base.txt"), "wb") as f:
            f.write(base)
        target = os.path.join(tool.work, "refused.out")
        if os.path.exists(target):
            os.remove(target)
        result = tool("export", "base.txt", "-o", "refused.out", *extra)
        err = result.stderr.decode(errors="replace")
        if result.returncode != 2 or where not in err or os.path.exists(target):
            fail("export refusal (%s): exit %d, file %s, stderr %s"
                 % (name, result.returncode, "written" if os.path.exists(target) else "not written", err))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("talvane")
    parser.add_argument("--seed", type=int, default=20261225)
    parser.add_argument("--files", type=int, default=40)
    parser.add_argument("--keep", help="work in this folder, and keep it")
    parser.add_argument("--runner", help="runs the program (a Windows build: Wine)")
    args = parser.parse_args()
    if polib is None:
        print("SKIP: polib is not installed (python3-polib; run this with /usr/bin/python3)")
        return 0
    for program in ("msgfmt", "msgmerge", "xliff2po", "po2xliff"):
        if shutil.which(program) is None:
            print("SKIP: %s is not installed (gettext, translate-toolkit)" % program)
            return 0
    rng = random.Random(args.seed)
    if args.keep:
        os.makedirs(args.keep, exist_ok=True)
    with tempfile.TemporaryDirectory(prefix="talvane-translation-") as temporary:
        work = os.path.abspath(args.keep) if args.keep else temporary
        tool = Tool(([args.runner] if args.runner else []) + [os.path.abspath(args.talvane)], work)
        check_format_checked(tool)
        check_cat_tools(tool)
        check_previous(tool)
        check_new_template(tool)
        check_escapes(tool)
        check_charsets(tool, rng)
        for i in range(args.files):
            check_file(tool, rng, i)
        for i in range(args.files // 2):
            check_file(tool, rng, 1000 + i, "CP1252")
        check_refusals(tool)
    if failures:
        print("%d checks failed" % len(failures), file=sys.stderr)
        return 1
    print("translation round trip: %d UTF-8 and %d CP1252 files, %d refusals: all passed"
          % (args.files, args.files // 2, len(REFUSALS) + len(EXPORT_REFUSALS)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
