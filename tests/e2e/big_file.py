#!/usr/bin/env python3
"""Writes SIZE bytes of compressible but not trivial data: lines of records
drawn by a fixed pseudo-random sequence from a pool of a few thousand distinct
lines, each with a running number, so that every run gives the same bytes.
Usage: big_file.py OUT SIZE_MIB [SEED]"""
import random
import sys

out, mib = sys.argv[1], int(sys.argv[2])
size = mib << 20
rng = random.Random(int(sys.argv[3]) if len(sys.argv) > 3 else 12)
words = ["alpha", "bravo", "delta", "gamma", "kilo", "lima", "omega", "sigma", "tango", "zulu",
         "north", "south", "east", "west", "red", "green", "blue", "grey", "open", "close"]
pool = [" ".join(rng.choice(words) for _ in range(rng.randint(12, 30))) + f" {rng.randint(0, 99999):05d}"
        for _ in range(1024)]
with open(out, "wb") as f:
    written, n = 0, 0
    while written < size:
        lines = rng.choices(pool, k=20000)
        chunk = "".join(f"{line} {(n + i) & 0xFF}\n" for i, line in enumerate(lines)).encode()
        n += len(lines)
        chunk = chunk[: size - written]
        f.write(chunk)
        written += len(chunk)
