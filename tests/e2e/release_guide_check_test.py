#!/usr/bin/env python3
"""The release guide's two guards on small inputs: the archive's copy of the
guide leaves the source-tree passages out and refuses one left open or a
source-tree path outside them (scripts/release_guide.py), and the archive
check finds each kind of fault a user of the archive would meet
(release_guide_check.py). Run by tests/e2e/run.sh before the scenarios."""
import io
import os
import sys
import unittest
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "scripts"))
sys.path.insert(0, HERE)
import release_guide  # noqa: E402
import release_guide_check  # noqa: E402

PNG = b"\x89PNG\r\n\x1a\n" + b"\0" * 16
PAGE = """<html><head><title>t</title></head><body>
<h2 id="getting-started">Getting started</h2>
<p><a href="#getting-started">here</a> <a href="README.txt">readme</a>
<a href="https://example.com/x">web</a></p>
<img src="guide-pictures/a.png"><img src="guide-pictures/b.png"><img src="guide-pictures/c.png">
</body></html>"""
MARKDOWN = "# Guide\n\n## Getting started\n\n```\nmkinstaller.exe build sample -o s.exe\ns.exe\n```\n\n## Next\n"


def archive(changes=None):
    files = {"guide.html": PAGE.encode(), "guide.md": MARKDOWN.encode(), "README.txt": b"start here\r\n",
             "guide-pictures/a.png": PNG, "guide-pictures/b.png": PNG, "guide-pictures/c.png": PNG}
    for name, data in (changes or {}).items():
        if data is None:
            files.pop(name)
        else:
            files[name] = data
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w") as z:
        for name, data in files.items():
            z.writestr("rq-installer-9/" + name, data)
    buffer.seek(0)
    return buffer


class ArchiveMarkdown(unittest.TestCase):
    def test_passages_go_whole_lines_and_within_a_paragraph(self):
        source = ("Intro.\n<!-- source tree -->\nRun `make demo`.\n<!-- end source tree -->\n\n"
                  "The stub (beside the builder<!-- source tree -->, or\n`build/windows/stub.exe`"
                  "<!-- end source tree -->).\n")
        self.assertEqual(release_guide.archive_markdown(source), "Intro.\n\nThe stub (beside the builder).\n")

    def test_refusals(self):
        cases = {
            "open passage": "a <!-- source tree --> b\n",
            "close without open": "a <!-- end source tree --> b\n",
            "build path outside": "the stub is `build/windows/stub.exe`\n",
            "make target outside": "`make demo` runs it\n",
            "sample's source folder": "see `examples/hello`\n",
        }
        for name, source in cases.items():
            with self.subTest(name):
                with self.assertRaises(release_guide.GuideError):
                    release_guide.archive_markdown(source)


class ArchiveCheck(unittest.TestCase):
    def test_a_sound_archive_passes_and_gives_the_first_steps(self):
        problems, commands = release_guide_check.check(archive())
        self.assertEqual(problems, [])
        self.assertEqual(commands, "mkinstaller.exe build sample -o s.exe\ns.exe")

    def test_each_fault_is_named(self):
        cases = {
            "no page": ({"guide.html": None}, "no guide.html"),
            "missing picture": ({"guide-pictures/b.png": None}, "b.png (img), which is not in the archive"),
            "picture that is no PNG": ({"guide-pictures/c.png": b"GIF89a"}, "which is no PNG"),
            "heading that is not there": ({"guide.html": PAGE.replace('href="#getting-started"',
                                                                      'href="#gettingstarted"').encode()},
                                          "has no such heading"),
            "file outside the archive": ({"guide.html": PAGE.replace('href="README.txt"',
                                                                     'href="../README.md"').encode()},
                                         "../README.md, which is not in the archive"),
            "style sheet from the web": ({"guide.html": PAGE.replace(
                "</head>", '<link rel="stylesheet" href="https://example.com/s.css"></head>').encode()},
                "s.css (link), which is not in the archive"),
            "source path in the page": ({"guide.html": PAGE.replace("here", "<code>make demo</code>").encode()},
                                        "guide.html names make demo"),
            "source path in the text": ({"guide.md": (MARKDOWN + "see build/windows\n").encode()},
                                        "guide.md names build/"),
            "source path in the readme": ({"README.txt": b"cd examples/hello\r\n"}, "README.txt names examples/"),
        }
        for name, (changes, expected) in cases.items():
            with self.subTest(name):
                problems, _ = release_guide_check.check(archive(changes))
                self.assertTrue(any(expected in problem for problem in problems), problems)


if __name__ == "__main__":
    unittest.main()
