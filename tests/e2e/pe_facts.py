#!/usr/bin/env python3
"""Facts about a Windows program for the end-to-end checks, read without the
builder's code:

  pe_facts.py version RESOURCE.bin   the texts and the fixed file version of a
                                     version resource (as wrestool --raw writes
                                     it), one "key=value" a line
  pe_facts.py checksum PROGRAM.exe   "stored=XXXXXXXX computed=XXXXXXXX": the PE
                                     header's checksum field and the checksum of
                                     the file's bytes
"""
import struct
import sys


def version_nodes(data, at, end, path, out):
    """Walks the version tree: each node is its length, value length, kind, a
    zero-ended UTF-16 key, its value and its children, on 4-byte boundaries."""
    while at + 6 <= end:
        length, value_length, kind = struct.unpack_from("<HHH", data, at)
        if length == 0:
            break
        node_end = at + length
        key_end = at + 6
        while data[key_end:key_end + 2] != b"\0\0":
            key_end += 2
        key = data[at + 6:key_end].decode("utf-16-le")
        value_at = (key_end + 2 + 3) & ~3
        size = value_length * 2 if kind == 1 else value_length
        value = data[value_at:value_at + size]
        if key == "VS_VERSION_INFO":
            ms, ls = struct.unpack_from("<II", value, 8)
            out.append(f"fixed={ms >> 16}.{ms & 0xFFFF}.{ls >> 16}.{ls & 0xFFFF}")
        elif len(path) >= 2 and path[-2] == "StringFileInfo":
            out.append(f"{key}={value.decode('utf-16-le').rstrip(chr(0))}")
        children_at = (value_at + size + 3) & ~3
        version_nodes(data, children_at, node_end, path + [key], out)
        at = (node_end + 3) & ~3


def checksum(data):
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    field = pe + 4 + 20 + 64
    total = 0
    for i in range(0, len(data) - 1, 2):
        if field <= i < field + 4:
            continue
        total += data[i] | data[i + 1] << 8
        total = (total & 0xFFFF) + (total >> 16)
    if len(data) % 2:
        total += data[-1]
        total = (total & 0xFFFF) + (total >> 16)
    total = (total & 0xFFFF) + (total >> 16)
    return struct.unpack_from("<I", data, field)[0], total + len(data)


def main():
    command, path = sys.argv[1], sys.argv[2]
    with open(path, "rb") as f:
        data = f.read()
    if command == "version":
        out = []
        version_nodes(data, 0, len(data), [], out)
        print("\n".join(out))
    elif command == "checksum":
        stored, computed = checksum(data)
        print(f"stored={stored:08X} computed={computed:08X}")
    else:
        sys.exit(f"unknown command {command}")


if __name__ == "__main__":
    main()
