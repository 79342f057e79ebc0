#!/usr/bin/env bash
# Runs every fuzz target for a bounded time, each from its seed corpus and the
# corpus kept in build/fuzz/corpus, and ends with a table of the executions and
# the coverage (edges reached, features) of each target.
# Usage: scripts/run-fuzzers.sh SECONDS_PER_TARGET [TARGET...]
# PARALLEL=N runs up to N targets at a time (default 1); FUZZ_BUILD names
# another fuzz build tree than build/fuzz (logs and corpora go there too). A file
# tests/fuzz/NAME.options adds libFuzzer flags for the target NAME_fuzz.
set -euo pipefail
seconds=${1:-20}
shift || true
root=$(cd "$(dirname "$0")/.." && pwd)
parallel=${PARALLEL:-1}
out=${FUZZ_BUILD:-$root/build/fuzz}

targets=()
if [ $# -gt 0 ]; then
  for name in "$@"; do targets+=("$out/tests/fuzz/${name%_fuzz}_fuzz"); done
else
  for target in "$out"/tests/fuzz/*_fuzz; do [ -x "$target" ] && targets+=("$target"); done
fi

run_one() {
  local target=$1 name seeds options
  name=$(basename "$target")
  mkdir -p "$out/corpus/$name"
  seeds="$root/tests/fuzz/seeds/${name%_fuzz}"
  [ -d "$seeds" ] || seeds=""
  options=""
  [ -f "$root/tests/fuzz/${name%_fuzz}.options" ] && options=$(cat "$root/tests/fuzz/${name%_fuzz}.options")
  # shellcheck disable=SC2086
  if "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
       -artifact_prefix="$out/$name-" $options "$out/corpus/$name" $seeds >"$out/$name.log" 2>&1; then
    echo ok >"$out/$name.status"
  else
    echo failed >"$out/$name.status"
  fi
}

echo "fuzzing ${#targets[@]} targets for ${seconds}s each, $parallel at a time"
running=0
for target in "${targets[@]}"; do
  [ -x "$target" ] || { echo "no such target: $target"; exit 2; }
  run_one "$target" &
  running=$((running + 1))
  if [ "$running" -ge "$parallel" ]; then wait -n || true; running=$((running - 1)); fi
done
wait || true

status=0
printf '%-28s %12s %9s %8s %9s  %s\n' target executions exec/s edges features result
for target in "${targets[@]}"; do
  name=$(basename "$target")
  log="$out/$name.log"
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  last=$(grep -E '^#[0-9]+' "$log" | grep -E ' cov: ' | tail -1 || true)
  edges=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$last")
  features=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$last")
  result=$(cat "$out/$name.status")
  printf '%-28s %12s %9s %8s %9s  %s\n' "$name" "${execs:--}" "${rate:--}" "${edges:--}" "${features:--}" "$result"
  if [ "$result" != ok ]; then status=1; fi
done
for target in "${targets[@]}"; do
  name=$(basename "$target")
  if [ "$(cat "$out/$name.status")" != ok ]; then
    echo "FAILED: $name (log: $out/$name.log)"; tail -40 "$out/$name.log"
  fi
done
exit $status
