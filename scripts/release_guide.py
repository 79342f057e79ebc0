"""The guide as the release archive carries it, made from docs/guide.md.

docs/guide.md is the one guide. Passages that only make sense in the source
tree (build/ paths, make targets, the test scripts) stand between the two
comments below, on lines of their own or within a paragraph; the archive's
copy leaves them out, so the text a Windows user reads names only what the
unpacked archive holds. guide.html is that copy turned into a page by pandoc,
its pictures beside it in guide-pictures/.
"""
import os
import re
import subprocess
import tempfile

SOURCE_TREE_START = "<!-- source tree -->"
SOURCE_TREE_END = "<!-- end source tree -->"
PICTURES = "guide-pictures"

# What only the source tree has: a guide that still names one of these after
# the source-tree passages are gone would send a user of the archive nowhere.
SOURCE_TREE_ONLY = re.compile(r"build/|examples/|tests/|bench/|scripts/|\bmake (demo|build|dist|test|windows)\b")

# A passage on lines of its own goes with its lines; one within a paragraph
# goes alone.
_BLOCK = re.compile(r"^" + re.escape(SOURCE_TREE_START) + r"\n.*?^" + re.escape(SOURCE_TREE_END) + r"\n",
                    re.DOTALL | re.MULTILINE)
_INLINE = re.compile(re.escape(SOURCE_TREE_START) + r".*?" + re.escape(SOURCE_TREE_END), re.DOTALL)


# pandoc's own page is a narrow column for prose; the guide's tables and
# command lines want the width of a screen, and a font a little smaller.
PAGE_STYLE = """<style>
  html { font-size: 16px; font-family: "Segoe UI", Tahoma, sans-serif; }
  body { max-width: 62em; }
  pre { overflow-x: auto; padding: 0.5em; background: #f4f4f4; }
  table { border-collapse: collapse; }
  th, td { border: 1px solid #ccc; padding: 0.2em 0.5em; vertical-align: top; }
  img { border: 1px solid #999; }
</style>
"""


class GuideError(Exception):
    pass


def archive_markdown(source):
    """docs/guide.md's text without its source-tree passages."""
    text = _INLINE.sub("", _BLOCK.sub("", source))
    if SOURCE_TREE_START in text or SOURCE_TREE_END in text:
        raise GuideError("docs/guide.md: a \"" + SOURCE_TREE_START + "\" passage is not closed, or closed twice")
    for number, line in enumerate(text.splitlines(), 1):
        found = SOURCE_TREE_ONLY.search(line)
        if found:
            raise GuideError("docs/guide.md: the archive's guide names \"" + found.group(0) +
                             "\", which only the source tree has (line " + str(number) +
                             " of the archive's copy): put it between \"" + SOURCE_TREE_START + "\" and \"" +
                             SOURCE_TREE_END + "\"")
    return text


def pictures_named(markdown):
    """The file names under guide-pictures/ that the text shows, in order."""
    return re.findall(r"\]\(" + PICTURES + r"/([^)\s]+)\)", markdown)


def html_page(markdown, version):
    """The page: pandoc's standalone HTML of the archive's markdown, its links to
    headings as on the source-tree host (GitHub's identifiers)."""
    with tempfile.NamedTemporaryFile("w", suffix=".html", encoding="utf-8") as style:
        style.write(PAGE_STYLE)
        style.flush()
        try:
            done = subprocess.run(["pandoc", "--from", "gfm", "--to", "html5", "--standalone",
                                   "--metadata", "pagetitle=rq installer " + version + ": the guide",
                                   "--metadata", "lang=en", "--include-in-header", style.name],
                                  input=markdown.encode("utf-8"), capture_output=True, check=False)
        except FileNotFoundError:
            done = None
    if done is None:
        raise GuideError("pandoc is not installed (Debian package pandoc; scripts/install-deps.sh --dist)")
    if done.returncode != 0:
        raise GuideError("pandoc failed: " + done.stderr.decode("utf-8", "replace").strip())
    return done.stdout


def archive_files(root, version):
    """(name in the archive, bytes) of the guide: guide.md, guide.html and the
    pictures they show."""
    with open(os.path.join(root, "docs", "guide.md"), encoding="utf-8") as f:
        markdown = archive_markdown(f.read())
    files = [("guide.md", markdown.encode("utf-8")), ("guide.html", html_page(markdown, version))]
    for name in sorted(set(pictures_named(markdown))):
        path = os.path.join(root, "docs", PICTURES, name)
        if not os.path.isfile(path):
            raise GuideError(path + " is missing: scripts/guide-pictures.sh takes the pictures")
        with open(path, "rb") as f:
            files.append((PICTURES + "/" + name, f.read()))
    return files
