#!/usr/bin/env bash
# Runs every fuzz target for a bounded time, each from its seed corpus.
# Usage: scripts/run-fuzzers.sh SECONDS_PER_TARGET
set -euo pipefail
seconds=${1:-20}
root=$(cd "$(dirname "$0")/.." && pwd)
status=0
for target in "$root"/build/fuzz/tests/fuzz/*_fuzz; do
  [ -x "$target" ] || continue
  name=$(basename "$target")
  corpus="$root/build/fuzz/corpus/$name"
  mkdir -p "$corpus"
  seeds="$root/tests/fuzz/seeds/${name%_fuzz}"
  [ -d "$seeds" ] || seeds=""
  echo "fuzzing $name for ${seconds}s"
  if ! "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=0 \
        -artifact_prefix="$root/build/fuzz/$name-" \
        "$corpus" $seeds >"$root/build/fuzz/$name.log" 2>&1; then
    echo "FAILED: $name (log: build/fuzz/$name.log)"; tail -40 "$root/build/fuzz/$name.log"; status=1
  fi
done
exit $status
