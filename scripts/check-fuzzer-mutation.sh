#!/usr/bin/env bash
# Shows that the fuzz targets see small faults: each mutant below is made in a
# scratch copy of the tree (the work tree is never touched), the fuzz targets
# are built there, and the targets must find it within the time given. Seeds
# that show a fault by themselves are counted and then left out, so that the
# fuzzing has to find it from the seeds that pass. A mutant passes when at
# least one target finds it; the table shows every target's result.
#
#   near_copy      the one-byte near copy at distance 5 writes a wrong byte
#   copy_short     a long match copied with memcpy leaves its last byte unwritten
#   bonus_boundary the long-match bonus step at offset 639 moves to 640
#   checksum_tail  the checksum's last, overlapping word starts one byte early,
#                  so the stream's last byte is never summed
#   lone_surrogate the UTF-8 decoder takes U+DFFF, the last surrogate, as text
#   fast_margin    the fast loop runs until 2 words are left instead of 16, so
#                  its longest tokens read past the stream's end (the sanitizers
#                  see it; without them, the DecoderEdges unit tests' guard page)
#   widened_five   a copy from 5 bytes back takes its later bytes from 11 back
#                  instead of 10
#
# Usage: scripts/check-fuzzer-mutation.sh [SECONDS_PER_TARGET [MUTANT...]]
# (default 60 s, every mutant). PARALLEL=N fuzzes N targets at a time (default:
# all of a mutant's at once); JOBS=N builds with N jobs (default 8).
set -euo pipefail
seconds=${1:-60}
shift || true
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=${JOBS:-8}
decoder_targets="pack_decoder_fuzz pack_reader_fuzz compressor_roundtrip_fuzz files_step_fuzz installer_reader_fuzz"
text_targets="settings_loader_fuzz language_loader_fuzz text_line_fuzz uninstall_log_fuzz"

# NAME|FILE|TEXT THAT OCCURS ONCE|ITS REPLACEMENT|TARGETS
mutants=(
  "near_copy|payload/pack_decoder.cpp|output[pos] = output[pos - distance];|output[pos] = static_cast<uint8_t>(output[pos - distance] + (distance == 5 ? 1 : 0));|$decoder_targets"
  "copy_short|payload/pack_decoder.cpp|std::memcpy(dst, src, length);|std::memcpy(dst, src, length - 1);|$decoder_targets"
  "bonus_boundary|payload/pack_format.h|((0x27E - offset) >> 63)|((0x27F - offset) >> 63)|$decoder_targets"
  "checksum_tail|payload/pack_decoder.cpp|MixChecksum(&sum, ReadLittle32(tail - 4));|MixChecksum(&sum, ReadLittle32(tail - 5));|$decoder_targets"
  "fast_margin|payload/pack_decoder.cpp|constexpr uint64_t kFastWords = 16;|constexpr uint64_t kFastWords = 2;|$decoder_targets"
  "widened_five|payload/pack_decoder.cpp|{0, 0, 8, 9, 8, 10, 12, 14}|{0, 0, 8, 9, 8, 11, 12, 14}|$decoder_targets"
  "lone_surrogate|base/utf8.cpp|(cp >= 0xD800 && cp <= 0xDFFF)|(cp >= 0xD800 && cp < 0xDFFF)|$text_targets"
)

# The scratch tree of the mutant being checked; removed when done (KEEP_SCRATCH=1 keeps it).
scratch=
remove_scratch() { [ -n "${KEEP_SCRATCH:-}" ] || [ -z "$scratch" ] || rm -rf "$scratch"; }
trap remove_scratch EXIT

# check_mutant NAME FILE FROM TO TARGETS: 0 when some target finds it.
check_mutant() {
  local name=$1 file=$2 from=$3 to=$4 targets target
  read -r -a targets <<<"$5"
  scratch=$(mktemp -d "/tmp/rq-mutation-$name-XXXXXX")

  # The tree as it stands in the work tree (tracked and new files, not build/).
  (cd "$root" && git ls-files -z --cached --others --exclude-standard | tar --null -T - -cf -) |
    tar -C "$scratch" -xf -
  python3 - "$scratch/$file" "$from" "$to" <<'PY'
import sys
path, old, new = sys.argv[1:4]
text = open(path).read()
if text.count(old) != 1:
    sys.exit(f"mutation: expected {old!r} once in {path}, found it {text.count(old)} times")
open(path, "w").write(text.replace(old, new))
PY
  echo "$name: $(grep -nF -- "$to" "$scratch/$file" | head -n 1)"

  local generator
  generator=$(command -v ninja >/dev/null 2>&1 && echo Ninja || echo "Unix Makefiles")
  CC=clang CXX=clang++ cmake -S "$scratch" -B "$scratch/build" -G "$generator" -DRQ_FUZZ=ON \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$scratch/build" -j "$jobs" --target "${targets[@]}" >/dev/null

  # The seeds that pass on the mutant; those that fail are counted.
  for target in "${targets[@]}"; do
    mkdir -p "$scratch/corpus/$target" "$scratch/seeds/$target"
    local caught=0 seed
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
  local parallel=${PARALLEL:-${#targets[@]}} running=0
  for target in "${targets[@]}"; do
    if [ "$running" -ge "$parallel" ]; then wait -n || true; running=$((running - 1)); fi
    running=$((running + 1))
    (
      options=""
      [ -f "$root/tests/fuzz/${target%_fuzz}.options" ] && options=$(cat "$root/tests/fuzz/${target%_fuzz}.options")
      start=$(date +%s%N)
      # shellcheck disable=SC2086
      if "$scratch/build/tests/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
           -artifact_prefix="$scratch/$target-" $options "$scratch/corpus/$target" "$scratch/seeds/$target" \
           >"$scratch/$target.log" 2>&1; then
        echo "missed" >"$scratch/$target.result"
      else
        tenths=$((($(date +%s%N) - start) / 100000000))
        echo "found $((tenths / 10)).$((tenths % 10))" >"$scratch/$target.result"
      fi
    ) &
  done
  wait || true

  local found=1 verdict after runs
  for target in "${targets[@]}"; do
    read -r verdict after <"$scratch/$target.result"
    if [ "$verdict" = found ]; then
      found=0
      runs=$(grep -o '^#[0-9]*' "$scratch/$target.log" | tail -1 || true)
      runs=${runs:-#0}
      printf '  %-28s found it after %5ss (%s inputs); seeds that show it by themselves: %s\n' \
        "$target" "$after" "${runs#\#}" "$(cat "$scratch/$target.caught")"
    else
      printf '  %-28s missed it in %ss; seeds that show it by themselves: %s\n' "$target" "$seconds" \
        "$(cat "$scratch/$target.caught")"
    fi
  done
  remove_scratch
  return $found
}

status=0
for mutant in "${mutants[@]}"; do
  IFS='|' read -r name file from to targets <<<"$mutant"
  if [ $# -gt 0 ] && ! printf '%s\n' "$@" | grep -qxF "$name"; then continue; fi
  if check_mutant "$name" "$file" "$from" "$to" "$targets"; then
    echo "$name: FOUND"
  else
    echo "$name: MISSED by every target"
    status=1
  fi
done
exit $status
