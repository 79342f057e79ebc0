#!/usr/bin/env python3
"""Writes the boundary seeds of the decoder targets: pack streams whose tokens
stand on both sides of every threshold of the token table (the offsets and
lengths where a token kind's reach or the long-match bonus changes), so that
one mutation of a seed crosses a threshold. Each stream goes to
seeds/pack_decoder as it is and to seeds/pack_reader as a one-entry archive.

    tests/fuzz/make_boundary_seeds.py      (rewrites the boundary_* seeds)
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
INITIAL_OFFSET_BITS = 8


def bonus(offset):
    """The length a long match adds to its gamma length, by its offset."""
    return (4 if offset < 128 else 0) + (offset >= 0x27F) + (offset >= 0x37FF) + (offset >= 0x10000)


def checksum(data):
    """The stream's checksum: 32-bit words, the last four bytes overlapping."""
    if len(data) < 4:
        return 0
    total, at, last = 0, 0, False
    while not last:
        if at + 4 > len(data):
            if at == len(data):
                break
            at, last = len(data) - 4, True
        word = struct.unpack_from("<I", data, at)[0]
        total = (total + word) & 0xFFFFFFFF
        total ^= (((word << 1) | (word >> 31)) + 1) & 0xFFFFFFFF
        at += 4
    return total


class Stream:
    """Tokens as the table spells them, beside the bytes they stand for."""

    def __init__(self):
        self.bits = []
        self.out = bytearray()
        self.last_offset = 1
        self.offset_bits = INITIAL_OFFSET_BITS
        self.base = 0

    def put(self, value, count):
        self.bits += [(value >> i) & 1 for i in range(count - 1, -1, -1)]

    def gamma(self, value):
        top = value.bit_length() - 1
        for i in range(top - 1, -1, -1):
            self.put((value >> i) & 1, 1)
            self.put(1 if i > 0 else 0, 1)

    def copy(self, distance, length):
        assert 1 <= distance <= len(self.out)
        for _ in range(length):
            self.out.append(self.out[-distance])

    def literal_format(self, width, base=0):
        self.put(0b0010000, 7)
        self.put(0, 1)
        self.put(1 if width == 8 else 0, 1)
        if width == 7:
            self.put(base, 8)
        self.width, self.base = width, (0 if width == 8 else base)

    def literals(self, data):
        for byte in data:
            self.put(1, 1)
            self.put((byte - self.base) & 0xFF, self.width)
            self.out.append(byte)

    def short_match(self, offset, length):  # offset 1..127, length 2..5
        self.put(0, 3)
        self.put(offset, 7)
        self.put(length - 2, 2)
        self.last_offset = offset
        self.copy(offset, length)

    def long_match(self, distance, gamma_length):
        self.put(0b01, 2)
        self.gamma((distance >> self.offset_bits) + 3)
        self.put(distance & ((1 << self.offset_bits) - 1), self.offset_bits)
        self.gamma(gamma_length)
        self.last_offset = distance
        self.copy(distance, gamma_length + bonus(distance))

    def repeat(self, gamma_length):
        self.put(0b01, 2)
        self.gamma(2)
        self.gamma(gamma_length)
        self.copy(self.last_offset, gamma_length)

    def near_copy(self, distance):  # 1..14
        self.put(0b001, 3)
        self.put(distance + 1, 4)
        self.copy(distance, 1)

    def zero(self):
        self.put(0b001, 3)
        self.put(1, 4)
        self.out.append(0)

    def offset_width(self, width):
        field = 1 if width < 16 else 2 if width < 32 else 3
        self.put(0, 3)
        self.put(0, 7)
        self.put(field, 2)
        self.put(width, field + 3)
        self.offset_bits = width

    def raw_run(self, data):  # a multiple of 256 bytes
        self.put(0b0010000, 7)
        self.put(1, 1)
        for i, byte in enumerate(data):
            self.put(byte, 8)
            if i % 256 == 255:
                self.put(1 if i + 1 < len(data) else 0, 1)
        self.out += data

    def stream(self):
        self.put(0, 12)  # the end marker
        bits = self.bits + [0] * (-len(self.bits) % 32)
        words = b"".join(struct.pack("<I", int("".join(map(str, bits[i:i + 32])), 2))
                         for i in range(0, len(bits), 32))
        return b"JC" + struct.pack("<II", len(self.out), checksum(bytes(self.out))) + words


def history(s, size):
    """`size` bytes that a match can reach into, made of few tokens: 31
    different literals, then a long repeat of them."""
    s.literal_format(8)
    s.literals(bytes((i * 37 + 11) & 0xFF for i in range(31)))
    if size > 31:
        s.long_match(31, max(2, size - 31 - bonus(31)))


def long_match_at(distance):
    s = Stream()
    history(s, distance + 8)
    if distance >= 1 << s.offset_bits:
        s.offset_width(max(INITIAL_OFFSET_BITS, distance.bit_length() - 1))
    s.long_match(distance, 2)
    s.repeat(3)  # the repeat takes the long match's offset, with no bonus
    return s


def short_matches():
    s = Stream()
    history(s, 140)
    for offset, length in ((1, 2), (1, 5), (127, 2), (127, 5), (126, 4)):
        s.short_match(offset, length)
    return s


def near_copies_and_zeros():
    s = Stream()
    s.literal_format(7, 0x40)
    s.literals(b"@ABCDEFGHIJKLMNO\x7f\xbf")  # base + 0 and base + 127 among them
    for distance in (1, 2, 13, 14):
        s.near_copy(distance)
    s.zero()
    s.literal_format(8)
    s.literals(b"\x00\xff")
    return s


def raw_runs():
    s = Stream()
    s.raw_run(bytes((i * 7) & 0xFF for i in range(256)))
    s.raw_run(bytes((i * 13 + 1) & 0xFF for i in range(512)))
    s.literal_format(8)
    s.literals(b"z")
    s.long_match(700, 33)  # a long copy from well behind, longer than 32
    return s


def offset_widths():
    s = Stream()
    history(s, 300)
    for width in (1, 15, 16):
        s.offset_width(width)
        s.long_match(129, 2)
    return s


SEEDS = {
    "boundary_short_matches": short_matches,
    "boundary_near_copies": near_copies_and_zeros,
    "boundary_raw_runs": raw_runs,
    "boundary_offset_widths": offset_widths,
}
# Both sides of each offset where the long-match bonus steps.
for threshold in (128, 0x27F, 0x37FF, 0x10000):
    for distance in (threshold - 1, threshold):
        SEEDS[f"boundary_long_match_{distance}"] = (lambda d: lambda: long_match_at(d))(distance)


def main():
    for name, make in SEEDS.items():
        stream = make().stream()
        with open(os.path.join(HERE, "seeds/pack_decoder", name), "wb") as handle:
            handle.write(stream)
        unpacked = struct.unpack_from("<I", stream, 2)[0]
        assert unpacked != len(stream), "an entry of equal sizes would read as stored"
        with open(os.path.join(HERE, "seeds/pack_reader", name), "wb") as handle:
            handle.write(struct.pack("<II", unpacked, len(stream)) + stream)


if __name__ == "__main__":
    main()
