#!/usr/bin/python3
"""talvane compare and msgfmt --check, on the same texts, agree.

    /usr/bin/python3 printf_msgfmt.py TALVANE [--runner WINE]

For each pair of a base text and its translation below, compare's verdict
on the resource files (any finding about a placeholder) and msgfmt
--check's on their export (a fatal error at the unit) are the same. Where
they cannot be, because msgfmt reads printf as glibc does and knows none
of Microsoft's directives, the case says why, and the two must differ.
compare runs in its default dialect, Microsoft's, which is also how export
decides c-format. Needs GNU gettext's msgfmt; exits 0 with "SKIP:" without
it, 1 when a case fails.
"""
import argparse
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

# glibc's I flag (locale digits) is one that only a translation may have.
MSGID_I = "msgfmt takes the I for glibc's flag, which no msgid may have: the msgid is no format to it, it checks nothing"

# (base, translation, why msgfmt cannot agree; None where it must)
CASES = [
    # Directives that a runtime misreads.
    ("Progress: %d %%", "Progression : %d %", None),
    ("%zu elements", "%zéléments", None),
    ("Size %d %%", "Taille %d %", None),
    ("Done: 100%%", "Fertig: 100%", None),  # %% alone makes a format
    ("%d", "%d%!", None),
    ("%d", "%0$d", None),
    ("Done: 100%", "Fertig: 100 %", None),  # no directive in the base: no format, text
    # Placeholders that differ, and those that may.
    ("Save %s", "Enregistrer %s", None),
    ("%d done", "%d % fait", None),
    ("%s of %d", "%2$d sur %1$s", None),
    ("%s et %s", "%2$s et %s", None),
    ("%d %s", "%d", None),
    ("%d %s", "%2$s", None),
    ("%d", "%.*d", None),
    ("%d", "%%d", None),
    ("%s", "%1$s %1$s", None),
    ("%zu", "%tu", None),
    ("%f", "%lf", None),
    ("%Lf", "%f", None),
    ("%d", "%n", None),
    # Microsoft's directives, as far as msgfmt reads them alike.
    ("%I64d bytes", "%I64d octets", None),
    ("%I64d", "%lld", None),
    ("%I32u", "%u", None),
    ("%hs", "%s", None),
    ("%ls", "%S", None),
    ("%S", "%s", None),
    ("%C", "%lc", None),
    ("%C", "%c", None),
    ("%ws", "%ls", None),
    # Where it cannot.
    ("%I64d bytes", "octets", MSGID_I),
    ("%I64d bytes", "%d octets", MSGID_I),
    ("%Id", "%d", MSGID_I),
    ("%d", "%I64d", "msgfmt takes a translation's I for glibc's flag and 64 for a width: an int, not a long long"),
    ("%ws", "%s", "msgfmt knows no w: the msgid is no C format to it, so it checks nothing"),
    ("%d", "%'d", "the ' flag is POSIX's, which msgfmt knows; Microsoft's runtime has none"),
    ("%d %n", "%d %n", "Microsoft's runtime refuses %n unless the program allows it; glibc's reads it"),
    ("Size %d %", "Taille %d %",
     "msgfmt checks nothing against a msgid that is no valid format; compare warns in the base, errs in the translation"),
    ("%d %%", "%d % %", "C has %% alone, and leaves % % undefined; glibc prints a percent sign, and msgfmt takes it"),
    ("Save", "Sichern %s",
     "no directive in the base: export marks no c-format, so msgfmt checks nothing; compare reports the value that "
     "the translation takes and no host passes"),
]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("talvane")
    parser.add_argument("--runner", help="runs the program (a Windows build: Wine)")
    args = parser.parse_args()
    if shutil.which("msgfmt") is None:
        print("SKIP: msgfmt is not installed (gettext)")
        return 0
    tool = ([args.runner] if args.runner else []) + [os.path.abspath(args.talvane)]
    failures = 0
    with tempfile.TemporaryDirectory(prefix="talvane-printf-") as work:
        def write(name, texts):
            with open(os.path.join(work, name), "w", encoding="utf-8", newline="\n") as f:
                f.write("[T]\n" + "".join("%d=%s\n" % (i, text) for i, text in enumerate(texts, 1)))

        write("base.txt", [base for base, _, _ in CASES])
        write("fr.txt", [translation for _, translation, _ in CASES])

        compare = subprocess.run(tool + ["compare", "base.txt", "fr.txt", "--format", "json"], cwd=work,
                                 stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        if compare.returncode not in (0, 1):
            print("FAIL: compare exits %d: %s" % (compare.returncode, compare.stderr.decode(errors="replace")))
            return 1
        compare_fails = set()
        for line in compare.stdout.decode().splitlines():
            finding = json.loads(line)
            # the objects of how far the translation is have a "type"
            if "type" not in finding and "placeholder" in finding["code"]:
                compare_fails.add(finding["id"])

        export = subprocess.run(tool + ["export", "base.txt", "fr.txt", "-o", "fr.po"], cwd=work,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        if export.returncode != 0:
            print("FAIL: export exits %d: %s" % (export.returncode, export.stderr.decode(errors="replace")))
            return 1
        # A fatal error names its unit's msgstr line; a unit starts at its msgctxt.
        with open(os.path.join(work, "fr.po"), encoding="utf-8") as f:
            starts = [(number, int(m.group(1))) for number, line in enumerate(f, 1)
                      for m in [re.match(r'msgctxt "\[T\](\d+)"', line)] if m]
        msgfmt = subprocess.run(["msgfmt", "--check", "-o", os.devnull, "fr.po"], cwd=work,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        msgfmt_fails = set()
        for line in msgfmt.stderr.decode(errors="replace").splitlines():
            m = re.match(r"fr\.po:(\d+): (?!warning:)", line)
            if m:
                owners = [unit for start, unit in starts if start <= int(m.group(1))]
                if owners:
                    msgfmt_fails.add(owners[-1])

        for number, (base, translation, why) in enumerate(CASES, 1):
            said = {"compare": number in compare_fails, "msgfmt": number in msgfmt_fails}
            agree = said["compare"] == said["msgfmt"]
            if agree != (why is None):
                failures += 1
                print("FAIL: %r -> %r: compare %s, msgfmt %s%s" % (
                    base, translation, "fails" if said["compare"] else "passes",
                    "fails" if said["msgfmt"] else "passes",
                    "" if why is None else " (expected them to differ: %s)" % why))
    if failures:
        print("%d of %d cases failed" % (failures, len(CASES)))
        return 1
    print("compare and msgfmt --check: %d cases agree, %d differ as they must" % (
        sum(1 for c in CASES if c[2] is None), sum(1 for c in CASES if c[2] is not None)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
