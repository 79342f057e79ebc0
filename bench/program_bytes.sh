#!/usr/bin/env bash
# Where the bytes of stub.exe and uninstaller.exe go: each program linked
# again as the Windows build links it but without stripping its symbols, then
# its sections (bytes in memory and in the file) and its largest functions and
# data, with the totals of the standard library's string, vector and sort code
# and of each backend class.
#
# Usage: bench/program_bytes.sh [WINDOWS_BUILD_DIR [COUNT]]  (default build/windows, 40)
# Every byte of both, with totals that add up: bench/program_accounting.sh.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build/windows}" && pwd)
count=${2:-40}
scratch=$(mktemp -d /tmp/rq-program-bytes-XXXXXX)
trap 'rm -rf "$scratch"' EXIT

for program in stub uninstaller; do
  # The build's own link line, with the symbols kept and the output elsewhere.
  link=$(cd "$build" && ninja -t commands "$program.exe" | tail -n 1)
  link=${link// -s / }
  link=${link// -o $program.exe / -o $scratch/$program.exe }
  link=$(sed -E "s#--out-implib,[^ ]*#--out-implib,$scratch/$program.dll.a#" <<<"$link")
  (cd "$build" && bash -c "$link")
  x86_64-w64-mingw32-strip -o "$scratch/$program.stripped.exe" "$scratch/$program.exe"
  if [ "$(stat -c %s "$scratch/$program.stripped.exe")" != "$(stat -c %s "$build/$program.exe")" ]; then
    echo "note: $program.exe linked again has another size than the build's once stripped" >&2
  fi
  x86_64-w64-mingw32-nm --size-sort -S -C "$scratch/$program.exe" >"$scratch/$program.symbols"
  python3 - "$program" "$scratch/$program.stripped.exe" "$scratch/$program.symbols" "$count" <<'PY'
import re
import struct
import sys

program, image, symbols, count = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
data = open(image, "rb").read()
pe = struct.unpack_from("<I", data, 0x3C)[0]
sections, optional = struct.unpack_from("<H", data, pe + 6)[0], struct.unpack_from("<H", data, pe + 20)[0]
headers = struct.unpack_from("<I", data, pe + 24 + 60)[0]
print(f"{program}.exe: {len(data):,} bytes")
print(f"  {'section':<8} {'in memory':>10} {'in file':>8}")
print(f"  {'headers':<8} {headers:>10,} {headers:>8,}")
table = pe + 24 + optional
for i in range(sections):
    name = data[table + 40 * i:table + 40 * i + 8].rstrip(b"\0").decode()
    memory, _, raw = struct.unpack_from("<III", data, table + 40 * i + 8)
    print(f"  {name:<8} {memory:>10,} {raw:>8,}")

rows = []
for line in open(symbols):
    parts = line.split(None, 3)
    if len(parts) == 4 and parts[2] in "tTrRdDbB":
        rows.append((int(parts[1], 16), parts[2], parts[3].strip()))
rows.sort(reverse=True)


def qualified(name):
    """The function's name without its return type and parameters."""
    depth = 0
    start = 0
    for i, c in enumerate(name):
        if c in "<":
            depth += 1
        elif c in ">":
            depth -= 1
        elif c == " " and depth == 0:
            start = i + 1
        elif c == "(" and depth == 0 and i > 0 and not name[start:i].endswith("operator"):
            return name[start:i]
    return name[start:]


def group(name):
    q = qualified(name)
    if q.startswith("std::__cxx11::basic_string<char16_t") or q.startswith("std::operator") and "char16_t" in name:
        return "standard library: u16string"
    if q.startswith("std::vector"):
        return "standard library: vector"
    if q.startswith("std::") or q.startswith("__gnu_cxx::"):
        return "standard library: sort, merge and the rest"
    m = re.match(r"rq::(Win32\w+)::", q)
    if m:
        return "backend: " + m.group(1)
    return None


totals = {}
for size, kind, name in rows:
    g = group(name)
    if g and kind in "tT":
        totals[g] = totals.get(g, 0) + size
code = sum(s for s, k, _ in rows if k in "tT")
print(f"  code in functions: {code:,} bytes, of which")
for g, s in sorted(totals.items(), key=lambda x: -x[1]):
    print(f"    {s:>7,}  {g}")
print(f"  the {count} largest functions and data:")
for size, kind, name in rows[:count]:
    print(f"    {size:>7,}  {'code' if kind in 'tT' else 'data'}  {name[:100]}")
PY
done
