#!/usr/bin/env bash
# Shows that the fuzz targets which decode streams can see one wrong byte: the
# decoder's one-byte near copy is made to write a wrong byte at distance 5, in
# a scratch copy of the tree (the work tree is never touched), the fuzz targets
# are built there, and each decoder-facing target must find the fault within
# the time given. Seeds that show the fault by themselves (streams the builder
# wrote use such copies) are counted and then left out, so that the fuzzing has
# to find it from the seeds that pass.
# Usage: scripts/check-fuzzer-mutation.sh [SECONDS_PER_TARGET]   (default 60)
# PARALLEL=N fuzzes N targets at a time (default: all at once).
set -euo pipefail
seconds=${1:-60}
root=$(cd "$(dirname "$0")/.." && pwd)
targets=(pack_decoder_fuzz pack_reader_fuzz compressor_roundtrip_fuzz files_step_fuzz installer_reader_fuzz)
jobs=${JOBS:-8}

scratch=$(mktemp -d /tmp/rq-mutation-XXXXXX)
[ -n "${KEEP_SCRATCH:-}" ] || trap 'rm -rf "$scratch"' EXIT

# The tree as it stands in the work tree (tracked and new files, not build/).
(cd "$root" && git ls-files -z --cached --others --exclude-standard | tar --null -T - -cf -) |
  tar -C "$scratch" -xf -

# The mutation: the near copy at distance 5 writes the right byte plus one.
decoder="$scratch/payload/pack_decoder.cpp"
python3 - "$decoder" <<'PY'
import re, sys
path = sys.argv[1]
text = open(path).read()
pattern = re.compile(r"output\[pos\] = output\[pos - distance\];")
found = pattern.findall(text)
if len(found) != 1:
    sys.exit(f"mutation: expected one near copy line in {path}, found {len(found)}")
text = pattern.sub("output[pos] = static_cast<uint8_t>(output[pos - distance] + (distance == 5 ? 1 : 0));", text)
open(path, "w").write(text)
PY
echo "mutated: $(grep -n 'distance == 5' "$decoder")"

generator=$(command -v ninja >/dev/null 2>&1 && echo Ninja || echo "Unix Makefiles")
CC=clang CXX=clang++ cmake -S "$scratch" -B "$scratch/build" -G "$generator" -DRQ_FUZZ=ON \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$scratch/build" -j "$jobs" --target "${targets[@]}" >/dev/null

# The seeds that pass on the mutant; those that fail are counted.
for target in "${targets[@]}"; do
  mkdir -p "$scratch/corpus/$target" "$scratch/seeds/$target"
  caught=0
  for seed in "$root/tests/fuzz/seeds/${target%_fuzz}"/*; do
    if "$scratch/build/tests/fuzz/$target" "$seed" >/dev/null 2>&1; then
      cp "$seed" "$scratch/seeds/$target/"
    else
      caught=$((caught + 1))
    fi
  done
  echo "$caught" >"$scratch/$target.caught"
done

# Each target from an empty corpus and its passing seeds.
parallel=${PARALLEL:-${#targets[@]}}
running=0
for target in "${targets[@]}"; do
  if [ "$running" -ge "$parallel" ]; then wait -n || true; running=$((running - 1)); fi
  running=$((running + 1))
  (
    start=$(date +%s%N)
    if "$scratch/build/tests/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
         -artifact_prefix="$scratch/$target-" "$scratch/corpus/$target" "$scratch/seeds/$target" \
         >"$scratch/$target.log" 2>&1; then
      echo "missed" >"$scratch/$target.result"
    else
      tenths=$((($(date +%s%N) - start) / 100000000))
      echo "found $((tenths / 10)).$((tenths % 10))" >"$scratch/$target.result"
    fi
  ) &
done
wait || true

status=0
for target in "${targets[@]}"; do
  read -r verdict after <"$scratch/$target.result"
  if [ "$verdict" = found ]; then
    runs=$(grep -o '^#[0-9]*' "$scratch/$target.log" | tail -1 || true)
    runs=${runs:-#0}
    printf '%-28s found it after %5ss (%s inputs); seeds that show it by themselves: %s\n' \
      "$target" "$after" "${runs#\#}" "$(cat "$scratch/$target.caught")"
  else
    printf '%-28s MISSED it in %ss; seeds that show it by themselves: %s\n' "$target" "$seconds" \
      "$(cat "$scratch/$target.caught")"
    status=1
  fi
done
exit $status
