#!/bin/bash
# Builds the benchmark and runs it on the fixed corpus (bench/corpus.txt):
# sizes per level next to gzip -9, xz -9 and zstd -19 (each file on its own),
# compression speed on one and on all cores, decoding speed against zlib's
# inflate and memcpy. Usage: bench/run.sh [pack_bench options, e.g. --levels 1,6,9]
# With RQ_BENCH_DECODER_THEN=COMMIT the decoder of that commit decodes the same
# streams as the tree's, in turn, after pack_bench (decoder_ab; the streams'
# level is RQ_BENCH_DECODER_LEVEL, default 9).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${RQ_BENCH_BUILD:-$root/build/bench}
then_commit=${RQ_BENCH_DECODER_THEN:-}
targets=(pack_bench)
configure=()
if [[ -n $then_commit ]]; then
  then_dir=$build/decoder-then
  rm -rf "$then_dir"
  mkdir -p "$then_dir"
  git -C "$root" archive "$then_commit" payload base | tar -x -C "$then_dir"
  configure=(-DRQ_DECODER_THEN="$then_dir")
  targets+=(decoder_ab)
fi
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release "${configure[@]}" > /dev/null
cmake --build "$build" --target "${targets[@]}" > /dev/null

# The corpus as plain files: man pages are decompressed into a temporary directory.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
list=$work/files.txt
: > "$list"
while IFS= read -r line; do
  [[ -z $line || $line == \#* ]] && continue
  if [[ ! -e $line ]]; then
    echo "note: $line is missing, skipped" >&2
    continue
  fi
  if [[ $line == *.gz ]]; then
    plain=$work/$(basename "${line%.gz}")
    gzip -dc "$line" > "$plain"
    echo "$plain" >> "$list"
  else
    echo "$line" >> "$list"
  fi
done < "$root/bench/corpus.txt"

echo "machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //')"
echo
echo "| other tool | compressed bytes |"
echo "|---|---|"
for tool in "gzip -9" "xz -9" "zstd -19"; do
  total=0
  while IFS= read -r f; do
    size=$($tool -c -q < "$f" | wc -c)
    total=$((total + size))
  done < "$list"
  echo "| $tool | $total |"
done
echo
"$build/bench/pack_bench" "$@" --list "$list"
if [[ -n $then_commit ]]; then
  echo
  echo "decoder now against the decoder of $then_commit:"
  "$build/bench/decoder_ab" --level "${RQ_BENCH_DECODER_LEVEL:-9}" --list "$list"
fi
