#!/usr/bin/env python3
"""talvane status and compare, as a manager's CI reads them.

  status_page.py TALVANE FIXTURES json   the JSON of status and compare is
      valid, one object a line; each language's counts add up to the base's
      entries, the summary is the sum of the languages, every percent is
      the one its counts give, and compare's per-language problems are as
      many as the findings it wrote about that translation
  status_page.py TALVANE FIXTURES page   the HTML page stands alone (no
      script, no style or image from outside), and headless Chromium
      renders it: a screenshot shows each language's bar, its translated
      part as long as its percent says, and the page's text names every
      language and percent

The page test prints "SKIP: ..." and passes where Chromium is missing.
Only the standard library: the screenshot is read with zlib.
"""
import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

TRANSLATIONS = ["de.txt", "fr.txt", "de.po", "it.xlf"]
# The page's colours (tools/report/status_page.cpp).
TRANSLATED = (0x2E, 0x7D, 0x32)
FUZZY = (0xF9, 0xA8, 0x25)
UNTRANSLATED = (0xCF, 0xD8, 0xDC)
BAR_WIDTH = 200


def run(tool, fixtures, *args, expect=(0, 1)):
    done = subprocess.run([tool, *args], cwd=fixtures, capture_output=True)
    if done.returncode not in expect:
        sys.exit(f"talvane {' '.join(args)}: exit {done.returncode}\n{done.stderr.decode(errors='replace')}")
    return done.stdout.decode("utf-8")


def json_lines(text):
    objects = []
    for number, line in enumerate(text.splitlines(), 1):
        try:
            objects.append(json.loads(line))
        except json.JSONDecodeError as error:
            sys.exit(f"line {number} is not JSON ({error}): {line}")
    return objects


COUNTS = ["entries", "translated", "fuzzy", "untranslated", "obsolete", "errors", "warnings", "notes",
          "problems"]


def percent(part, whole):
    return 100.0 if whole == 0 else (part * 1000 // whole) / 10


def check_progress(objects, files):
    failures = []
    languages = [o for o in objects if o.get("type") == "language"]
    summaries = [o for o in objects if o.get("type") == "summary"]
    if [o["file"] for o in languages] != files:
        failures.append(f"languages {[o['file'] for o in languages]}, expected {files}")
    if len(summaries) != 1 or objects[-1] is not summaries[0]:
        failures.append("not one summary, last")
        return failures
    summary = summaries[0]
    for o in languages:
        if o["translated"] + o["fuzzy"] + o["untranslated"] != o["entries"]:
            failures.append(f"{o['file']}: translated + fuzzy + untranslated != entries: {o}")
        if o["errors"] + o["warnings"] + o["notes"] != o["problems"]:
            failures.append(f"{o['file']}: errors + warnings + notes != problems: {o}")
        if o["percent"] != percent(o["translated"], o["entries"]):
            failures.append(f"{o['file']}: percent {o['percent']} of {o['translated']}/{o['entries']}")
        if o["base"] != summary["base"]:
            failures.append(f"{o['file']}: base {o['base']}, summary's {summary['base']}")
    for count in COUNTS:
        total = sum(o[count] for o in languages)
        if summary[count] != total:
            failures.append(f"summary {count} {summary[count]}, the languages' sum {total}")
    if summary["languages"] != len(languages):
        failures.append(f"summary languages {summary['languages']}, {len(languages)} objects")
    if summary["percent"] != percent(summary["translated"], summary["entries"]):
        failures.append(f"summary percent {summary['percent']}")
    return failures


def test_json(tool, fixtures):
    failures = []
    status = json_lines(run(tool, fixtures, "status", "base.txt", *TRANSLATIONS, "--format", "json",
                            "--max-bytes", "12"))
    failures += check_progress(status, TRANSLATIONS)
    if not any(o["fuzzy"] for o in status) or not any(o["obsolete"] for o in status):
        failures.append("the fixtures should show fuzzy and obsolete entries")

    resources = [f for f in TRANSLATIONS if f.endswith(".txt")]
    compare = json_lines(run(tool, fixtures, "compare", "base.txt", *resources, "--format", "json",
                             "--max-bytes", "12"))
    failures += check_progress(compare, resources)
    findings = [o for o in compare if "type" not in o]
    for o in compare:
        if o.get("type") != "language":
            continue
        mine = [f for f in findings if f.get("translation") == o["file"]]
        for severity, count in (("error", "errors"), ("warning", "warnings"), ("note", "notes")):
            found = sum(1 for f in mine if f["severity"] == severity)
            if found != o[count]:
                failures.append(f"compare {o['file']}: {o[count]} {count}, {found} written")
        # status counts the same translation as compare does
        same = [s for s in status if s.get("file") == o["file"]]
        if same != [o]:
            failures.append(f"status and compare differ on {o['file']}: {same} and {o}")
    # only the base's own broken directives are about no translation
    if any("translation" not in f and f["code"] != "base-placeholder-invalid" for f in findings):
        failures.append("a finding of compare without its translation")
    return failures


def read_png(path):
    """(width, height, rows of (r, g, b) tuples) of an 8-bit RGB or RGBA PNG."""
    with open(path, "rb") as file:
        data = file.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG")
    at, chunks, header = 8, [], None
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            chunks.append(body)
        at += 12 + length
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (2, 6) or interlace:
        raise ValueError(f"PNG of depth {depth}, colour type {colour}, interlace {interlace}")
    channels = 3 if colour == 2 else 4
    raw = zlib.decompress(b"".join(chunks))
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 0xFF
        rows.append([tuple(line[x * channels:x * channels + 3]) for x in range(width)])
        previous = line
    return width, height, rows


def bars_in(rows):
    """Each bar, top to bottom: (translated pixels, bar pixels) in its middle row."""
    bars, inside = [], False
    for y, row in enumerate(rows):
        has_bar = any(p in (TRANSLATED, UNTRANSLATED) for p in row)
        if has_bar and not inside:
            start = y
        if not has_bar and inside:
            middle = rows[(start + y) // 2]
            bars.append((sum(p == TRANSLATED for p in middle),
                         sum(p in (TRANSLATED, FUZZY, UNTRANSLATED) for p in middle)))
        inside = has_bar
    return bars


def test_page(tool, fixtures):
    failures = []
    work = tempfile.mkdtemp(prefix="talvane-status-")
    try:
        page = os.path.join(work, "status.html")
        run(tool, fixtures, "status", "base.txt", *TRANSLATIONS, "--format", "html", "-o", page, expect=(0,))
        with open(page, encoding="utf-8") as file:
            html = file.read()
        for outside in ("<script", "<link", "src=", "url(", "@import", "http:", "https:"):
            if outside in html:
                failures.append(f"the page is not self-contained: it holds {outside!r}")
        status = json_lines(run(tool, fixtures, "status", "base.txt", *TRANSLATIONS, "--format", "json"))
        languages = [o for o in status if o["type"] == "language"]

        chromium = shutil.which("chromium") or shutil.which("chromium-browser")
        if chromium is None:
            print("SKIP: no chromium to render the page (apt-get install chromium)")
            return failures
        browser = [chromium, "--headless", "--no-sandbox", "--disable-gpu", "--hide-scrollbars",
                   "--force-device-scale-factor=1", "--window-size=1000,800",
                   f"--user-data-dir={os.path.join(work, 'profile')}"]
        shot = os.path.join(work, "status.png")
        subprocess.run([*browser, f"--screenshot={shot}", "file://" + page], capture_output=True, timeout=120,
                       check=True)
        dom = subprocess.run([*browser, "--dump-dom", "file://" + page], capture_output=True, timeout=120,
                             check=True).stdout.decode("utf-8")

        width, height, rows = read_png(shot)
        if (width, height) != (1000, 800):
            failures.append(f"screenshot of {width}x{height}")
        bars = bars_in(rows)
        # A bar per language, then the total's.
        expected = languages + [status[-1]]
        if len(bars) != len(expected):
            failures.append(f"{len(bars)} bars in the screenshot, {len(expected)} expected")
        for (translated, whole), o in zip(bars, expected):
            if abs(whole - BAR_WIDTH) > 2:
                failures.append(f"a bar {whole} pixels wide, not {BAR_WIDTH}")
            want = BAR_WIDTH * o["translated"] / max(o["entries"], 1)
            if abs(translated - want) > 2:
                failures.append(f"{o.get('file', 'total')}: {translated} pixels translated, {want:.0f} expected")
        for o in languages:
            for text in (f">{o['language']}<", f">{o['file']}<", f">{o['percent']:.1f}%<"):
                if text not in dom:
                    failures.append(f"the rendered page lacks {text}")
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return failures


def main():
    if len(sys.argv) != 4 or sys.argv[3] not in ("json", "page"):
        sys.exit(__doc__)
    tool, fixtures, which = os.path.abspath(sys.argv[1]), sys.argv[2], sys.argv[3]
    failures = (test_json if which == "json" else test_page)(tool, fixtures)
    for failure in failures:
        print("FAIL:", failure)
    if failures:
        sys.exit(1)
    print(f"status {which}: passed")


if __name__ == "__main__":
    main()
