#!/usr/bin/env bash
# The stub's install time and peak memory under Wine for two payloads: one
# 200 MiB file (tests/e2e/big_file.py) and five Wine DLLs (about 32 MB), each
# installed RQ_BENCH_RUNS times (default 3). Usage: bench/stub_install.sh
# [LEVEL_BIG [LEVEL_DLLS]] (defaults 1 and 6). Needs make native windows.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
work=$root/build/bench-stub
runs=${RQ_BENCH_RUNS:-3}
rm -rf "$work"
mkdir -p "$work"
dlls=/usr/lib/x86_64-linux-gnu/wine/x86_64-windows

project() {  # NAME: a copy of the large_file project with an empty files/
  cp -r "$root/tests/e2e/projects/large_file" "$work/$1"
  mkdir -p "$work/$1/files"
}
project big
python3 "$root/tests/e2e/big_file.py" "$work/big/files/data.bin" 200
project dlls
for dll in msi kernelbase ole32 actxprxy user32; do cp "$dlls/$dll.dll" "$work/dlls/files/"; done
sed -i 's/^ExecutableFileName = .*/ExecutableFileName = msi.dll/' "$work/dlls/settings.txt"

run_one() {  # PROJECT LEVEL
  RQ_BENCH_PROJECT=$work/$1 RQ_BENCH_LEVEL=$2 RQ_BENCH_RUNS=$runs RQ_E2E_OUT=$work/e2e \
    E2E_TIMEOUT=120 "$root/tests/e2e/run.sh" "$root/bench/stub_install_scenario.sh" >&2 ||
    { echo "stub_install: the run of $1 failed" >&2; exit 1; }
  grep -h '^RESULT' "$work/e2e/scenarios/stub_install_scenario/log"
}
export RQ_E2E_REUSE_PREFIX=${RQ_E2E_REUSE_PREFIX:-}
run_one big "${1:-1}"
RQ_E2E_REUSE_PREFIX=1 run_one dlls "${2:-6}"
