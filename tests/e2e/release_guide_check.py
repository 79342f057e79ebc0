#!/usr/bin/env python3
"""Checks the guide in a release archive the way a user of the unpacked
archive meets it, with no source tree at hand:

- guide.html, guide.md and README.txt are there;
- every link and picture of guide.html resolves inside the archive: a
  "#heading" to an id of the page, a file name to a file of the archive (its
  "#heading" to an id there), a picture to a PNG file; nothing is loaded from
  elsewhere (no style sheet, script or picture from the web);
- none of the three names what only the source tree has (build/, make demo,
  examples/, ...).

Then it prints the commands of the guide's "Getting started" as a user would
type them into a command prompt, one a line, for the scenario to run.

Usage: release_guide_check.py ARCHIVE.zip
"""
import html.parser
import posixpath
import re
import sys
import urllib.parse
import zipfile

SOURCE_TREE_ONLY = re.compile(r"build/|build\\(native|windows|dist)|examples/|tests/|bench/|"
                              r"\bmake (demo|build|dist|test|windows)\b")


class Page(html.parser.HTMLParser):
    """The ids, links and loaded resources of one HTML page."""

    def __init__(self):
        super().__init__()
        self.ids, self.links, self.loads = set(), [], []

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        if attrs.get("id"):
            self.ids.add(attrs["id"])
        if tag == "a" and attrs.get("name"):
            self.ids.add(attrs["name"])
        if tag == "a" and attrs.get("href") is not None:
            self.links.append(attrs["href"])
        for key in ("src", "data"):
            if attrs.get(key) is not None:
                self.loads.append((tag, attrs[key]))
        if tag == "link" and attrs.get("href") is not None:
            self.loads.append((tag, attrs["href"]))


def page_of(data):
    page = Page()
    page.feed(data.decode("utf-8"))
    return page


def check(archive_path):
    problems = []
    with zipfile.ZipFile(archive_path) as archive:
        names = set(archive.namelist())
        tops = {name.split("/", 1)[0] for name in names}
        if len(tops) != 1:
            return ["the archive has more than one top folder: " + ", ".join(sorted(tops))], ""
        top = tops.pop()
        read = {}
        for name in ("guide.html", "guide.md", "README.txt"):
            if top + "/" + name not in names:
                problems.append("the archive has no " + name)
            else:
                read[name] = archive.read(top + "/" + name)
        if problems:
            return problems, ""

        pages = {"guide.html": page_of(read["guide.html"])}

        def resolve(base, reference):
            """The archive's name of a relative reference from page BASE, or None
            when it leaves the archive's folder."""
            path = posixpath.normpath(posixpath.join(posixpath.dirname(base), urllib.parse.unquote(reference)))
            return None if path.startswith("../") or path == ".." else path

        page = pages["guide.html"]
        for link in page.links:
            parts = urllib.parse.urlsplit(link)
            if parts.scheme in ("http", "https", "mailto"):
                continue  # a page on the web, followed only when the user wants it
            if parts.scheme or parts.netloc:
                problems.append("guide.html links to " + link + ", which is not in the archive")
                continue
            target = "guide.html" if not parts.path else resolve("guide.html", parts.path)
            if target is None or top + "/" + target not in names:
                problems.append("guide.html links to " + link + ", which is not in the archive")
                continue
            if parts.fragment:
                if target.endswith(".html") and target not in pages:
                    pages[target] = page_of(archive.read(top + "/" + target))
                if target in pages and parts.fragment not in pages[target].ids:
                    problems.append("guide.html links to " + link + ", but " + target + " has no such heading")
        pictures = 0
        for tag, reference in page.loads:
            parts = urllib.parse.urlsplit(reference)
            target = None if parts.scheme or parts.netloc else resolve("guide.html", parts.path)
            if target is None or top + "/" + target not in names:
                problems.append("guide.html loads " + reference + " (" + tag + "), which is not in the archive")
                continue
            if tag == "img":
                pictures += 1
                if not archive.read(top + "/" + target).startswith(b"\x89PNG\r\n\x1a\n"):
                    problems.append("guide.html shows " + reference + ", which is no PNG picture")
        if pictures < 3:
            problems.append("guide.html shows " + str(pictures) + " pictures, not the three windows")

        for name, data in read.items():
            text = re.sub(r"<[^>]*>", "", data.decode("utf-8")) if name.endswith(".html") else data.decode("utf-8")
            for number, line in enumerate(text.splitlines(), 1):
                found = SOURCE_TREE_ONLY.search(line)
                if found:
                    problems.append(name + " names " + found.group(0) + ", which only the source tree has: " +
                                    line.strip())

        return problems, getting_started_commands(read["guide.md"].decode("utf-8"))


def getting_started_commands(markdown):
    """The lines of the code blocks under "## Getting started" that a user
    types: those that start the builder, copy a file, or start a setup."""
    section = markdown.split("\n## Getting started\n", 1)[-1].split("\n## ", 1)[0]
    commands = []
    for block in re.findall(r"^```\n(.*?)^```$", section, re.DOTALL | re.MULTILINE):
        for line in block.splitlines():
            if re.match(r"(mkinstaller\.exe|copy) ", line) or re.fullmatch(r"[\w-]+\.exe", line):
                commands.append(line)
    return "\n".join(commands)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__.strip().splitlines()[-1])
    problems, commands = check(sys.argv[1])
    if problems:
        for problem in problems:
            print("release_guide_check: " + problem, file=sys.stderr)
        sys.exit(1)
    print(commands)


if __name__ == "__main__":
    main()
