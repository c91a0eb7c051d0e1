#!/usr/bin/env python3
"""Checks that every relative link of every Markdown document in a package
resolves inside that package.

    check_links.py PACKAGE...

A PACKAGE is a folder (an install prefix, an unpacked package), a .zip, a
.tar.gz, a .deb, or a Markdown file (checked where it lies, as in the
source tree). .deb files given together are each checked with those of
them that it depends on: a document of libtalvane-dev may link to one of
libtalvane1, never to one of talvane-tools.

A link resolves when the file or folder it names exists in the package,
without leaving it, and the heading its #anchor names (GitHub's rule: the
heading's words in lower case, spaces as hyphens, punctuation dropped) is
in the page. Links in code blocks and code spans are not links. Each
broken link is printed as FILE:LINE; the exit status is 1 if there is one,
2 if a package cannot be read. Needs only Python 3 (and dpkg-deb for .deb).
"""
import os
import re
import subprocess
import sys
import tarfile
import tempfile
import urllib.parse
import zipfile

FENCE = re.compile(r"^ {0,3}(`{3,}|~{3,})")
CODE_SPAN = re.compile(r"(`+)(?:(?!\1).)+?\1")
INLINE = re.compile(r"!?\[(?:[^\]\\]|\\.)*\]\(\s*(<[^>\n]*>|[^\s)]+)(?:\s+(?:\"[^\"]*\"|'[^']*'))?\s*\)")
REFERENCE = re.compile(r"^ {0,3}\[[^\]]+\]:\s*(<[^>\n]*>|\S+)")
ATX = re.compile(r"^ {0,3}#{1,6}\s+(.*?)\s*#*\s*$")
SETEXT = re.compile(r"^ {0,3}(=+|-+)\s*$")
HTML_ANCHOR = re.compile(r"<a\s+(?:name|id)=\"([^\"]+)\"", re.IGNORECASE)
SCHEME = re.compile(r"^[A-Za-z][A-Za-z0-9+.-]*:")


def prose_lines(text):
    """(number, line) of each line outside fenced code blocks, code spans blanked."""
    fence = None
    for number, line in enumerate(text.splitlines(), 1):
        match = FENCE.match(line)
        if fence:
            if match and match.group(1)[0] == fence[0] and len(match.group(1)) >= len(fence):
                fence = None
            continue
        if match:
            fence = match.group(1)
            continue
        yield number, CODE_SPAN.sub(lambda m: " " * len(m.group(0)), line)


def slug(heading):
    heading = re.sub(r"!?\[([^\]]*)\]\([^)]*\)", r"\1", heading)  # a link's words
    heading = re.sub(r"<[^>]+>", "", heading).lower()
    return re.sub(r"[^\w\- ]", "", heading).replace(" ", "-")


def anchors(path, cache={}):
    if path not in cache:
        with open(path, encoding="utf-8") as page:
            text = page.read()
        found, seen, previous = set(), {}, None
        for number, line in prose_lines(text):
            for name in HTML_ANCHOR.findall(line):
                found.add(name)
            match = ATX.match(line)
            heading = match.group(1) if match else None
            if heading is None and previous and previous.strip() and SETEXT.match(line):
                heading = previous.strip()
            previous = line
            if heading is None:
                continue
            base = slug(heading)
            count = seen.get(base, 0)
            seen[base] = count + 1
            found.add(base if count == 0 else f"{base}-{count}")
        cache[path] = found
    return cache[path]


def links(text):
    for number, line in prose_lines(text):
        for match in INLINE.finditer(line):
            yield number, match.group(1).strip("<>")
        match = REFERENCE.match(line)
        if match:
            yield number, match.group(1).strip("<>")


def check_page(page, root, shown):
    """The broken links of one page, as messages; and how many were checked."""
    with open(page, encoding="utf-8") as file:
        text = file.read()
    broken, checked = [], 0
    for number, target in links(text):
        if SCHEME.match(target) or target.startswith("//"):
            continue  # a URL
        checked += 1
        where = f"{shown}:{number}: '{target}'"
        path, _, anchor = target.partition("#")
        path = urllib.parse.unquote(path)
        if path.startswith("/"):
            broken.append(f"{where} is an absolute path, which no installed copy can hold")
            continue
        resolved = os.path.normpath(os.path.join(os.path.dirname(page), path)) if path else page
        if root is not None and os.path.commonpath([root, resolved]) != root:
            broken.append(f"{where} leads out of the package")
        elif not os.path.exists(resolved):
            broken.append(f"{where} names {os.path.relpath(resolved, root or '.')}, which is not there")
        elif anchor and resolved.endswith(".md") and anchor not in anchors(resolved):
            broken.append(f"{where}: {os.path.basename(resolved)} has no heading for #{anchor}")
    return broken, checked


def check_tree(root, label, only=None):
    """Every Markdown page under root (or, with only, under those folders)."""
    broken, pages, checked = [], 0, 0
    for folder, _, files in sorted(os.walk(root)):
        for name in sorted(files):
            page = os.path.join(folder, name)
            if not name.endswith(".md") or (only is not None and page not in only):
                continue
            pages += 1
            found, count = check_page(page, root, f"{label}:{os.path.relpath(page, root)}")
            broken += found
            checked += count
    return broken, pages, checked


def deb_field(deb, field):
    return subprocess.run(["dpkg-deb", "-f", deb, field], check=True, capture_output=True, text=True).stdout.strip()


def unpack(archive, into):
    if archive.endswith(".zip"):
        with zipfile.ZipFile(archive) as package:
            package.extractall(into)
    elif archive.endswith(".deb"):
        subprocess.run(["dpkg-deb", "-x", archive, into], check=True)
    else:
        with tarfile.open(archive) as package:
            try:
                package.extractall(into, filter="data")
            except TypeError:  # a Python without extraction filters
                package.extractall(into)


def main(arguments):
    if not arguments:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    debs = {}
    for argument in arguments:
        if argument.endswith(".deb"):
            debs[deb_field(argument, "Package")] = argument
    broken, pages, checked = [], 0, 0
    with tempfile.TemporaryDirectory() as scratch:
        for index, argument in enumerate(arguments):
            label = os.path.basename(argument.rstrip("/")) or argument
            if argument.endswith(".md") and os.path.isfile(argument):
                found, count = check_page(argument, None, argument)
                result = (found, 1, count)
            elif os.path.isdir(argument):
                result = check_tree(os.path.abspath(argument), label)
            else:
                root = os.path.join(scratch, str(index))
                unpack(argument, root)
                only = None
                if argument.endswith(".deb"):
                    # The package's own pages, with those it depends on beside them.
                    own = os.path.join(scratch, f"{index}-own")
                    unpack(argument, own)
                    only = {os.path.join(root, os.path.relpath(os.path.join(folder, name), own))
                            for folder, _, files in os.walk(own) for name in files}
                    depends = re.findall(r"(?:^|,)\s*([a-z0-9][a-z0-9+.-]*)", deb_field(argument, "Depends"))
                    for package in depends:
                        if package in debs:
                            unpack(debs[package], root)
                result = check_tree(root, label, only)
            broken += result[0]
            pages += result[1]
            checked += result[2]
    for message in broken:
        print(message, file=sys.stderr)
    if broken:
        print(f"check_links: {len(broken)} of {checked} relative links in {pages} document(s) do not resolve",
              file=sys.stderr)
        return 1
    print(f"check_links: {checked} relative links in {pages} document(s), all resolve")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
