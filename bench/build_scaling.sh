#!/usr/bin/env bash
# The builder on a corpus of large files, on one thread and on every core:
# setup size, wall time and peak resident set of `mkinstaller build` at levels
# 1, 6 and 9, next to general-purpose compressors over the same files as
# comparison points (zlib level 6 with each file on its own, as gzip -6 does;
# xz -6 over all files as one solid stream). Prints one markdown table and the
# machine's load before and after.
#
#   bench/build_scaling.sh            (after make build; see bench/README.md)
#
# The corpus (bench/scaling_corpus.txt) is ten large Wine DLLs, Wine's theme
# file and three texts, 2 to 27 MB each.
#
# Environment: RQ_BENCH_NATIVE, RQ_BENCH_WINDOWS (build trees, default
# build/native and build/windows), RQ_BENCH_OUT (default build/bench-scaling),
# RQ_BENCH_LEVELS (default "1 6 9"), RQ_BENCH_MEMORY (--memory for the builder,
# default none given).
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
NATIVE=$(realpath -m "${RQ_BENCH_NATIVE:-$ROOT/build/native}")
WINDOWS=$(realpath -m "${RQ_BENCH_WINDOWS:-$ROOT/build/windows}")
OUT=$(realpath -m "${RQ_BENCH_OUT:-$ROOT/build/bench-scaling}")
LEVELS=${RQ_BENCH_LEVELS:-1 6 9}
CORES=$(nproc)
SAMPLE=$ROOT/tests/e2e/projects/sample_viewer
MEMORY=()
[[ -z ${RQ_BENCH_MEMORY:-} ]] || MEMORY=(--memory "$RQ_BENCH_MEMORY")

die() {
  echo "bench: $*" >&2
  exit 1
}
[[ -x $NATIVE/mkinstaller && -f $WINDOWS/stub.exe ]] || die "run make build first"

# The project: the corpus in files/ (man pages decompressed), the sample's
# language file and uninstaller.
project=$OUT/project
rm -rf "$project"
mkdir -p "$project/files" "$project/lang"
while IFS= read -r line; do
  [[ -z $line || $line == \#* ]] && continue
  [[ -e $line ]] || die "$line is missing"
  if [[ $line == *.gz ]]; then  # named after its package: several are called changelog
    gzip -dc "$line" >"$project/files/$(basename "$(dirname "$line")")-$(basename "${line%.gz}")"
  else
    cp "$line" "$project/files/"
  fi
done <"$ROOT/bench/scaling_corpus.txt"
cp "$SAMPLE/uninstaller.exe" "$project/uninstaller.exe"
cp "$SAMPLE/lang/en.lng" "$project/lang/en.lng"
cat >"$project/settings.txt" <<EOF
[settings]
ApplicationTitle = Bench Payload
ExecutableFileName = mshtml.dll
InstallDirectoryName = Bench Payload
InstallDirectory_CheckForEmpty = 0
InstallDirectory_CheckForNew = 0
Languages = en
InstallForAllUsers = 0
CreateStartMenuEntry = 0
CreateDesktopItem = 0
EOF
files=("$project"/files/*)
total=$(cat "${files[@]}" | wc -c)

# timed NAME COMMAND...: wall seconds and peak KiB of the command under
# /usr/bin/time -v, its output in NAME.log.
timed() {
  local name=$1
  shift
  /usr/bin/time -v -o "$OUT/$name.time" "$@" >"$OUT/$name.log" 2>&1 || die "failed: $* (see $OUT/$name.log)"
  SECONDS_TAKEN=$(awk -F': ' '/Elapsed \(wall clock\)/ {
      n = split($2, t, ":"); s = 0; for (i = 1; i <= n; ++i) s = s * 60 + t[i]; printf "%.1f", s }' "$OUT/$name.time")
  PEAK_MB=$(awk -F': ' '/Maximum resident set size/ {printf "%.0f", $2 / 1024}' "$OUT/$name.time")
}

echo "machine: $CORES cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //')," \
  "$(awk '/MemTotal/ {printf "%.1f GiB", $2 / 1048576}' /proc/meminfo)"
echo "corpus: ${#files[@]} files, $total bytes"
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
echo
echo "| build | setup bytes | wall s | peak MB |"
echo "|---|---|---|---|"
for level in $LEVELS; do
  for jobs in 1 "$CORES"; do
    name=ours-l$level-j$jobs
    timed "$name" "$NATIVE/mkinstaller" build "$project" -o "$OUT/$name.exe" --stub "$WINDOWS/stub.exe" \
      -l "$level" -j "$jobs" "${MEMORY[@]}"
    echo "| ours, level $level, -j $jobs | $(stat -c %s "$OUT/$name.exe") | $SECONDS_TAKEN | $PEAK_MB |"
  done
  cmp -s "$OUT/ours-l$level-j1.exe" "$OUT/ours-l$level-j$CORES.exe" || die "level $level: -j 1 and -j $CORES differ"
done

# Comparison points: zlib level 6 on each file, one after another; xz -6 on
# the files as one stream.
zlib_each() { for f in "$@"; do gzip -6 -c "$f"; done; }
timed gzip6 bash -c "$(declare -f zlib_each); zlib_each \"\$@\" >'$OUT/gzip6.out'" _ "${files[@]}"
echo "| gzip -6, each file (zlib) | $(stat -c %s "$OUT/gzip6.out") | $SECONDS_TAKEN | $PEAK_MB |"
timed xz6 bash -c "cat \"\$@\" | xz -6 -T1 -c >'$OUT/xz6.out'" _ "${files[@]}"
echo "| xz -6, solid (LZMA) | $(stat -c %s "$OUT/xz6.out") | $SECONDS_TAKEN | $PEAK_MB |"
echo
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
grep -h "^packed on" "$OUT"/ours-*.log | sort -u | sed 's/^/builder: /'
