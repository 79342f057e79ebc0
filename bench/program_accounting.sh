#!/usr/bin/env bash
# Every byte of stub.exe and uninstaller.exe, with totals that add up to each
# file's size: the headers, each section and its padding; .text by the
# directory and the file it came from (by each function's home, and by the
# line each byte was compiled from, inlined code where it was written), the
# standard library, the runtime helpers; .rdata's texts, tables, vtables and
# names; .data, .bss; .idata per DLL; .rsrc per resource type; .reloc; what
# the two programs share.
#
# The build's sources are built again in its configuration with -g (a few
# seconds: the objects are LTO bytecode, the link makes the code), and each
# program linked with a link map; stripped, each must be the build's program
# byte for byte but for the time stamp and the checksum, else the accounting
# stops. Exits 1 as well when an account does not add up. JOBS (default 6)
# sets the build's parallel jobs.
#
# Usage: bench/program_accounting.sh [WINDOWS_BUILD_DIR [COUNT]]  (default build/windows, 40;
#        COUNT is the number of largest functions listed, 0 for all)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build/windows}" && pwd)
count=${2:-40}
dwarfdump=$(command -v llvm-dwarfdump || ls /usr/lib/llvm-*/bin/llvm-dwarfdump 2>/dev/null | tail -n 1 || true)
if [ -z "$dwarfdump" ]; then
  echo "program_accounting: llvm-dwarfdump is missing (Debian package llvm)" >&2
  exit 2
fi
scratch=$(mktemp -d /tmp/rq-program-accounting-XXXXXX)
trap 'rm -rf "$scratch"' EXIT

# The same sources built again with debug information (the objects carry LTO
# bytecode: with -g the functions inlined keep their names and places), in the
# build's configuration; the programs' code must come out the same.
cache() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }
sources=$(cache CMAKE_HOME_DIRECTORY)
debug_build=$scratch/build
cmake -S "$sources" -B "$debug_build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$(cache CMAKE_TOOLCHAIN_FILE)" \
  -DCMAKE_BUILD_TYPE="$(cache CMAKE_BUILD_TYPE)" -DCMAKE_CXX_FLAGS="$(cache CMAKE_CXX_FLAGS) -g" \
  -DCMAKE_C_FLAGS="$(cache CMAKE_C_FLAGS) -g" >"$scratch/configure.log" 2>&1 ||
  { cat "$scratch/configure.log" >&2; exit 1; }
cmake --build "$debug_build" -j "${JOBS:-6}" --target stub uninstaller >"$scratch/build.log" 2>&1 ||
  { tail -n 30 "$scratch/build.log" >&2; exit 1; }

for program in stub uninstaller; do
  link=$(cd "$debug_build" && ninja -t commands "$program.exe" | tail -n 1)
  link=${link// -s / -Wl,-Map=$scratch/$program.map }
  link=${link// -o $program.exe / -o $scratch/$program.debug.exe }
  link=$(sed -E "s#--out-implib,[^ ]*#--out-implib,$scratch/$program.dll.a#" <<<"$link")
  (cd "$debug_build" && bash -c "$link")
  cp "$build/$program.exe" "$scratch/$program.exe"
  x86_64-w64-mingw32-strip -o "$scratch/$program.stripped.exe" "$scratch/$program.debug.exe"
  # The PE header's time stamp and checksum are the only bytes allowed to differ.
  pe=$(python3 -c "import struct,sys; print(struct.unpack_from('<I', open(sys.argv[1],'rb').read(), 0x3C)[0])" "$scratch/$program.exe")
  stamp=$((pe + 8)) checksum=$((pe + 24 + 64))
  if [ "$(stat -c %s "$scratch/$program.stripped.exe")" != "$(stat -c %s "$scratch/$program.exe")" ] ||
     { cmp -l "$scratch/$program.stripped.exe" "$scratch/$program.exe" || true; } |
       awk -v s="$stamp" -v c="$checksum" '{o = $1 - 1} !((o >= s && o < s + 4) || (o >= c && o < c + 4)) {bad = 1} END {exit !bad}'; then
    echo "program_accounting: $program.exe built again with -g from $sources is not $build/$program.exe" \
      "(sources changed since the build? rebuild it)" >&2
    exit 1
  fi
  x86_64-w64-mingw32-nm -n -C --defined-only "$scratch/$program.debug.exe" >"$scratch/$program.symbols"
  x86_64-w64-mingw32-objdump -d --no-show-raw-insn -j .text "$scratch/$program.debug.exe" >"$scratch/$program.asm"
  "$dwarfdump" --debug-info "$scratch/$program.debug.exe" >"$scratch/$program.info"
  "$dwarfdump" --debug-line "$scratch/$program.debug.exe" >"$scratch/$program.line"
done
python3 "$root/bench/program_accounting.py" "$scratch" "$sources" "$count"
