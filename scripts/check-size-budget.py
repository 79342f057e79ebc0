#!/usr/bin/env python3
"""The shipped programs against their size budgets (stub/size_budget.txt).

    scripts/check-size-budget.py [WINDOWS_BUILD_DIR]        check (default build/windows)
    scripts/check-size-budget.py --set [WINDOWS_BUILD_DIR]  write today's sizes as the budgets

Every setup carries both programs, so a program that grows past its budget
fails the check, which says which sections grew since the budget was set. A
growth that is wanted raises the budget with --set, in the same commit. A
program that is not built yet is skipped (exit code 77).
"""
import os
import struct
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUDGETS = os.path.join(ROOT, "stub", "size_budget.txt")
PROGRAMS = ("stub.exe", "uninstaller.exe")
SKIPPED = 77


def sections(path):
    """The file's size and its parts: "headers" and each section's bytes in
    memory (its virtual size, which moves byte by byte; the file pads each
    section to 512 bytes)."""
    with open(path, "rb") as f:
        data = f.read()
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    if data[pe:pe + 4] != b"PE\0\0":
        raise ValueError(f"{path}: not a PE file")
    count, = struct.unpack_from("<H", data, pe + 6)
    optional_size, = struct.unpack_from("<H", data, pe + 20)
    headers_size, = struct.unpack_from("<I", data, pe + 24 + 60)
    parts = [("headers", headers_size)]
    table = pe + 24 + optional_size
    for i in range(count):
        name = data[table + 40 * i:table + 40 * i + 8].rstrip(b"\0").decode("ascii", "replace")
        virtual_size, = struct.unpack_from("<I", data, table + 40 * i + 8)
        parts.append((name, virtual_size))
    return len(data), parts


def read_budgets():
    budgets = {}
    with open(BUDGETS, encoding="utf-8") as f:
        for line in f:
            line = line.split("#", 1)[0].split()
            if not line:
                continue
            program, budget, *parts = line
            budgets[program] = (int(budget), [(p.split("=")[0], int(p.split("=")[1])) for p in parts])
    return budgets


def write_budgets(measured):
    with open(BUDGETS, encoding="utf-8") as f:
        comments = [line for line in f if line.startswith("#")]
    with open(BUDGETS, "w", encoding="utf-8") as f:
        f.writelines(comments)
        for program in PROGRAMS:
            size, parts = measured[program]
            f.write(f"{program} {size} " + " ".join(f"{n}={s}" for n, s in parts) + "\n")


def growth_table(before, after):
    """Each part's bytes when the budget was set and now, largest growth first."""
    was = dict(before)
    now = dict(after)
    names = [n for n, _ in after] + [n for n, _ in before if n not in now]
    rows = sorted(names, key=lambda n: -(now.get(n, 0) - was.get(n, 0)))
    lines = [f"    {'part':<10} {'then':>8} {'now':>8} {'change':>8}"]
    for n in rows:
        change = now.get(n, 0) - was.get(n, 0)
        lines.append(f"    {n:<10} {was.get(n, 0):>8,} {now.get(n, 0):>8,} {change:>+8,}")
    return "\n".join(lines)


def main(argv):
    setting = "--set" in argv
    argv = [a for a in argv if a != "--set"]
    build = argv[0] if argv else os.path.join(ROOT, "build", "windows")
    paths = {p: os.path.join(build, p) for p in PROGRAMS}
    missing = [p for p, path in paths.items() if not os.path.isfile(path)]
    if missing:
        print(f"size budget: {', '.join(missing)} not built in {build}: skipped (make windows)")
        return SKIPPED
    measured = {p: sections(path) for p, path in paths.items()}
    if setting:
        write_budgets(measured)
        for p in PROGRAMS:
            print(f"size budget: {p} set to {measured[p][0]:,} bytes in {os.path.relpath(BUDGETS, ROOT)}")
        return 0

    budgets = read_budgets()
    failed = False
    for p in PROGRAMS:
        size, parts = measured[p]
        budget, then = budgets[p]
        if size > budget:
            failed = True
            print(f"size budget: {p} is {size:,} bytes, {size - budget:,} over its budget of {budget:,} "
                  f"({os.path.relpath(BUDGETS, ROOT)}). Its parts when the budget was set and now "
                  f"(bytes in memory; the file pads each section to 512):")
            print(growth_table(then, parts))
        else:
            print(f"size budget: {p} {size:,} bytes, budget {budget:,}")
    if failed:
        print("Shrink it back, or raise the budget in the same commit if the growth is wanted: "
              "scripts/check-size-budget.py --set")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
