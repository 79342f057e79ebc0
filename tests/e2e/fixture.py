#!/usr/bin/env python3
"""Writes small installer files for the end-to-end tests, byte by byte.

An installer is the stub followed by its payload: four blocks, each a 32-bit
little-endian length and a pack archive, then a 4-byte trailer holding the
payload's length (16 plus the four block lengths). Every archive entry here is
stored: unpacked size, packed size (the same), the bytes.

The block contents, in order:
  1  --settings FILE       the settings file (one entry)
  2  --lang FILE ...       one language file per entry, in the order given
  3  --file FILE ...        the application files, in the order of [files]
  4  --uninstaller FILE    the uninstaller (one entry)
Settings and language files are written with CR LF line ends, as shipped
installers carry them; other files go in byte for byte. A block without
entries is an empty archive and so has length 0.

--break makes one of the malformed installers that the stub must survive:
  bare                  nothing appended to the stub
  trailer-before-start  the trailer puts the payload before the file's start
  empty-settings        block 1 has length 0, the rest is intact

The real builder (mkinstaller) makes complete projects; this script stays for
the malformed cases and for payloads a test wants to spell out exactly.
"""

import argparse
import struct
import sys

BREAKS = ("bare", "trailer-before-start", "empty-settings")


def le32(value):
    return struct.pack("<I", value)


def stored_entry(data):
    return le32(len(data)) + le32(len(data)) + data


def pack_archive(entries):
    return b"".join(stored_entry(data) for data in entries)


def payload(blocks):
    """The four blocks with their length fields, then the trailer."""
    body = b"".join(le32(len(block)) + block for block in blocks)
    return body + le32(len(body))


def installer(stub, blocks, broken=None):
    if broken == "bare":
        return stub
    if broken == "empty-settings":
        blocks = [b""] + list(blocks[1:])
    image = stub + payload(blocks)
    if broken == "trailer-before-start":
        # Any trailer larger than the file puts the payload's start before byte 0.
        image = image[:-4] + le32(len(image) + 1)
    return image


def crlf(text):
    lines = text.replace(b"\r\n", b"\n").split(b"\n")
    return b"\r\n".join(lines)


def read(path, text=False):
    with open(path, "rb") as source:
        data = source.read()
    return crlf(data) if text else data


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--stub", required=True, help="the stub executable")
    parser.add_argument("--out", required=True, help="the installer to write")
    parser.add_argument("--settings", help="block 1: settings file")
    parser.add_argument("--lang", action="append", default=[], help="block 2: a language file")
    parser.add_argument("--file", action="append", default=[], help="block 3: an application file")
    parser.add_argument("--uninstaller", help="block 4: the uninstaller")
    parser.add_argument("--break", dest="broken", choices=BREAKS, help="write a malformed installer")
    args = parser.parse_args(argv)

    blocks = [
        pack_archive([read(args.settings, text=True)] if args.settings else []),
        pack_archive([read(path, text=True) for path in args.lang]),
        pack_archive([read(path) for path in args.file]),
        pack_archive([read(args.uninstaller)] if args.uninstaller else []),
    ]
    with open(args.out, "wb") as out:
        out.write(installer(read(args.stub), blocks, args.broken))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
