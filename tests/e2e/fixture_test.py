#!/usr/bin/env python3
"""Checks that fixture.py lays installers out as the stub reads them: the
trailer leads back to block 1, the blocks follow each other up to the trailer,
and each broken variant is broken in the one way it claims."""

import os
import struct
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import fixture  # noqa: E402

STUB = b"MZ" + bytes(range(256)) * 3


def u32(data, at):
    return struct.unpack_from("<I", data, at)[0]


def read_blocks(image):
    """Reads the payload from the trailer alone; returns the four blocks' bytes."""
    start = len(image) - u32(image, len(image) - 4) - 4
    assert start >= 0, "payload starts before the file"
    blocks, at = [], start
    for _ in range(4):
        length = u32(image, at)
        blocks.append(image[at + 4:at + 4 + length])
        at += 4 + length
    assert at == len(image) - 4, "blocks do not end at the trailer"
    return start, blocks


def read_entries(archive):
    entries, at = [], 0
    while at < len(archive):
        unpacked, packed = u32(archive, at), u32(archive, at + 4)
        assert unpacked == packed, "entry is not stored"
        entries.append(archive[at + 8:at + 8 + packed])
        at += 8 + packed
    assert at == len(archive), "archive ends inside an entry"
    return entries


class FixtureLayout(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.addCleanup(self.dir.cleanup)

    def path(self, name, data=None):
        full = os.path.join(self.dir.name, name)
        if data is not None:
            with open(full, "wb") as out:
                out.write(data)
        return full

    def build(self, *options):
        stub = self.path("stub.exe", STUB)
        out = self.path("out.exe")
        subprocess.run([sys.executable, os.path.join(HERE, "fixture.py"), "--stub", stub, "--out", out,
                        *options], check=True)
        with open(out, "rb") as source:
            return source.read()

    def full_options(self):
        return ["--settings", self.path("settings.txt", b"[settings]\nLanguages = en de\n"),
                "--lang", self.path("en.lng", b"[header]\r\nLanguage = English\n"),
                "--lang", self.path("de.lng", b"[header]\nLanguage = Deutsch"),
                "--file", self.path("a.bin", b"\x00\n\r\xff"),
                "--file", self.path("empty.bin", b""),
                "--uninstaller", self.path("u.exe", b"MZ uninstaller")]

    def test_valid_payload_reads_back_entry_by_entry(self):
        image = self.build(*self.full_options())
        start, blocks = read_blocks(image)
        self.assertEqual(image[:start], STUB)
        self.assertEqual([read_entries(block) for block in blocks], [
            [b"[settings]\r\nLanguages = en de\r\n"],
            [b"[header]\r\nLanguage = English\r\n", b"[header]\r\nLanguage = Deutsch"],
            [b"\x00\n\r\xff", b""],
            [b"MZ uninstaller"],
        ])

    def test_bare_stub_is_the_stub_alone(self):
        self.assertEqual(self.build("--break", "bare", *self.full_options()), STUB)

    def test_trailer_before_start_only_changes_the_trailer(self):
        good = self.build(*self.full_options())
        bad = self.build("--break", "trailer-before-start", *self.full_options())
        self.assertEqual(bad[:-4], good[:-4])
        self.assertLess(len(bad) - u32(bad, len(bad) - 4) - 4, 0)

    def test_empty_settings_block_keeps_the_other_blocks(self):
        image = self.build("--break", "empty-settings", *self.full_options())
        start, blocks = read_blocks(image)
        self.assertEqual(image[:start], STUB)
        self.assertEqual(blocks[0], b"")
        self.assertEqual(read_entries(blocks[3]), [b"MZ uninstaller"])


if __name__ == "__main__":
    unittest.main()
