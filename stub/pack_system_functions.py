#!/usr/bin/env python3
"""Packs the system functions' table (system_functions.sh) as tight as it is laid out.

The assembler gives every section of a COFF object 16-byte alignment and pads
its size to that, so each 8-byte slot took 16 bytes, and each name and jump
took its length rounded up to 16: more than an import of the usual way. The
padding lies at the end of each section, so here each section of the table is
cut to what it holds and aligned to what that needs (a slot to 8, a wide DLL
name to 2, a function's name and a jump to 1). Nothing else in the object
moves.

  stub/pack_system_functions.py OBJECT
"""
import struct
import sys

ALIGN_MASK = 0x00F00000
ALIGN_1, ALIGN_2, ALIGN_8 = 0x00100000, 0x00200000, 0x00400000
JUMP = b"\xff\x25"  # jmp *slot(%rip), 6 bytes with its displacement


def needed(name, data):
    """The bytes the section holds and the alignment they need; None for other sections."""
    if name in (".data$rqsys_a", ".data$rqsys_c"):
        return 0, ALIGN_8
    if name.startswith(".data$rqsys_b"):
        return 8, ALIGN_8
    if name.startswith(".rdata$rqsys_name_"):
        return data.index(b"\0") + 1, ALIGN_1
    if name.startswith(".rdata$rqsys_dll"):
        end = next(i for i in range(0, len(data), 2) if data[i:i + 2] == b"\0\0")
        return end + 2, ALIGN_2
    if name.startswith(".text$rqsys_"):
        if not data.startswith(JUMP):
            raise SystemExit(f"pack_system_functions: {name} holds no jump")
        return 6, ALIGN_1
    return None


def symbol_name(image, at, strings_at):
    if image[at:at + 4] == b"\0\0\0\0":
        start = strings_at + struct.unpack_from("<I", image, at + 4)[0]
        return image[start:image.index(b"\0", start)].decode()
    return image[at:at + 8].rstrip(b"\0").decode()


def main():
    path = sys.argv[1]
    image = bytearray(open(path, "rb").read())
    count, _, symbols_at, symbol_count, optional = struct.unpack_from("<HIIIH", image, 2)
    strings_at = symbols_at + 18 * symbol_count
    headers_at = 20 + optional
    sizes = {}  # by section number (from 1)
    names = {}
    for i in range(count):
        header = headers_at + 40 * i
        name = image[header:header + 8].rstrip(b"\0").decode()
        if name.startswith("/"):
            start = strings_at + int(name[1:])
            name = image[start:image.index(b"\0", start)].decode()
        size, raw_at, relocations_at, _, relocation_count = struct.unpack_from("<IIIIH", image, header + 16)
        flags = struct.unpack_from("<I", image, header + 36)[0]
        packed = needed(name, bytes(image[raw_at:raw_at + size]))
        if packed is None:
            continue
        new_size, align = packed
        if new_size > size:
            raise SystemExit(f"pack_system_functions: {name} holds {size} bytes, fewer than {new_size}")
        for r in range(relocation_count):
            offset = struct.unpack_from("<I", image, relocations_at + 10 * r)[0]
            if offset + 4 > new_size:
                raise SystemExit(f"pack_system_functions: {name} has a relocation past its {new_size} bytes")
        struct.pack_into("<I", image, header + 16, new_size)
        struct.pack_into("<I", image, header + 36, (flags & ~ALIGN_MASK) | align)
        sizes[i + 1] = new_size
        names[i + 1] = name
    # A section's symbol carries its length in its auxiliary record.
    index = 0
    while index < symbol_count:
        at = symbols_at + 18 * index
        section, _, storage, aux = struct.unpack_from("<hHBB", image, at + 12)
        if storage == 3 and aux == 1 and section in sizes and symbol_name(image, at, strings_at) == names[section]:
            struct.pack_into("<I", image, at + 18, sizes[section])
        index += 1 + aux
    open(path, "wb").write(image)


if __name__ == "__main__":
    main()
