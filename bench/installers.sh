#!/usr/bin/env bash
# Large installers: three payloads, each packed by our builder and then
# installed under Wine on a virtual display. Reports per installer: setup size,
# builder time and peak memory, install time and the installer process's peak
# memory.
#
#   bench/installers.sh            (after make build; see bench/README.md)
#
# Payloads, made under the output folder from Wine's own DLLs
# (/usr/lib/x86_64-linux-gnu/wine/x86_64-windows):
#   a: five DLLs (kernelbase, msi, ole32, user32, comctl32), 32.3 MB;
#   b: the same five in four folders copy1..copy4, 129.2 MB;
#   c: one file big.bin, the first 200 MiB of all the directory's *.dll files
#      in name order (LC_ALL=C sort), concatenated.
#
# Environment: RQ_BENCH_NATIVE, RQ_BENCH_WINDOWS (build trees, default
# build/native and build/windows), RQ_BENCH_OUT (default build/bench-installers),
# RQ_BENCH_JOBS (builder -j, default all cores), RQ_BENCH_PAYLOADS (default
# "a b c"), E2E_TIMEOUT (seconds per wait, default 600).
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
NATIVE=$(realpath -m "${RQ_BENCH_NATIVE:-$ROOT/build/native}")
WINDOWS=$(realpath -m "${RQ_BENCH_WINDOWS:-$ROOT/build/windows}")
OUT=$(realpath -m "${RQ_BENCH_OUT:-$ROOT/build/bench-installers}")
JOBS=${RQ_BENCH_JOBS:-$(nproc)}
PAYLOADS=${RQ_BENCH_PAYLOADS:-a b c}
WINE_DLLS=/usr/lib/x86_64-linux-gnu/wine/x86_64-windows
FIVE_DLLS=(kernelbase.dll msi.dll ole32.dll user32.dll comctl32.dll)
BIG_SIZE=$((200 * 1024 * 1024))
MKINSTALLER=$NATIVE/mkinstaller
STUB=$WINDOWS/stub.exe
RQDRIVER=$WINDOWS/tests/e2e/driver/rqdriver.exe
SAMPLE=$ROOT/tests/e2e/projects/sample_viewer
RESULTS=$OUT/results.tsv

say() { echo "bench: $*" >&2; }
die() {
  echo "bench: $*" >&2
  exit 1
}

# ------------------------------------------------------------------ payloads

make_payloads() {
  local p
  for p in $PAYLOADS; do
    local files=$OUT/payload/$p/files
    [[ -f $OUT/payload/$p/.done ]] && continue
    rm -rf "$OUT/payload/$p"
    mkdir -p "$files"
    case $p in
      a) for d in "${FIVE_DLLS[@]}"; do cp "$WINE_DLLS/$d" "$files/"; done ;;
      b) for c in 1 2 3 4; do
           mkdir -p "$files/copy$c"
           for d in "${FIVE_DLLS[@]}"; do cp "$WINE_DLLS/$d" "$files/copy$c/"; done
         done ;;
      c) find "$WINE_DLLS" -maxdepth 1 -name '*.dll' -type f | LC_ALL=C sort |
           xargs cat 2>/dev/null | head -c "$BIG_SIZE" >"$files/big.bin" || true
         [[ $(stat -c %s "$files/big.bin") == "$BIG_SIZE" ]] || die "big.bin is not $BIG_SIZE bytes" ;;
      *) die "no payload $p" ;;
    esac
    touch "$OUT/payload/$p/.done"
  done
}

payload_bytes() { find "$OUT/payload/$1/files" -type f -printf '%s\n' | awk '{ s += $1 } END { print s }'; }

first_file() {
  case $1 in
    a) echo "user32.dll" ;;
    b) echo 'copy1\user32.dll' ;;
    c) echo "big.bin" ;;
  esac
}

# ------------------------------------------------------------------ builders

# timed OUT_PREFIX COMMAND...: runs it under /usr/bin/time -v; sets SECONDS_TAKEN
# and PEAK_KB from the report.
timed() {
  local prefix=$1
  shift
  /usr/bin/time -v -o "$prefix.time" "$@" >"$prefix.log" 2>&1 || die "failed: $* (see $prefix.log)"
  SECONDS_TAKEN=$(awk -F': ' '/Elapsed \(wall clock\)/ {
      n = split($2, t, ":"); s = 0; for (i = 1; i <= n; ++i) s = s * 60 + t[i]; printf "%.1f", s }' "$prefix.time")
  PEAK_KB=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$prefix.time")
}

build_ours() {
  local p=$1 project=$OUT/payload/$1
  cp "$SAMPLE/uninstaller.exe" "$project/uninstaller.exe"
  mkdir -p "$project/lang"
  cp "$SAMPLE/lang/en.lng" "$project/lang/en.lng"
  cat >"$project/settings.txt" <<EOF
[settings]
ApplicationTitle = Bench Payload
ExecutableFileName = $(first_file "$p")
InstallDirectoryName = Bench Payload
InstallDirectory_CheckForEmpty = 0
InstallDirectory_CheckForNew = 0
Languages = en
InstallForAllUsers = 0
CreateStartMenuEntry = 0
CreateDesktopItem = 0
EOF
  timed "$OUT/build-ours-$p" "$MKINSTALLER" build "$project" -o "$OUT/ours-$p.exe" --stub "$STUB" -l 6 -j "$JOBS"
}

# ------------------------------------------------------------------ Wine

# The Wine session of the end-to-end tests: display, prefix, stop.
# shellcheck source=../scripts/wine_session.sh
source "$ROOT/scripts/wine_session.sh"

stop_what_we_started() {
  local status=$?
  trap - EXIT INT TERM
  if [[ -n ${INSTALLER_PID:-} ]] && kill -0 "$INSTALLER_PID" 2>/dev/null; then kill "$INSTALLER_PID" 2>/dev/null; fi
  session_stop
  exit "$status"
}

# One prefix for the benchmark, made once and kept for later runs.
prepare_prefix() {
  [[ -f $WINEPREFIX/system.reg ]] || say "making a Wine prefix (once)"
  session_prefix "$OUT" || die "$SESSION_ERROR"
  mkdir -p "$WINEPREFIX/drive_c/rq_bench"
}

# Linux pids of this prefix's processes whose command line holds NAME.
processes_of() {
  local file dir
  for file in $(grep -laF -- "$1" /proc/[0-9]*/cmdline 2>/dev/null); do
    dir=${file%/cmdline}
    grep -qaF "WINEPREFIX=$WINEPREFIX" "$dir/environ" 2>/dev/null && echo "${dir#/proc/}"
  done
}

# watch_peak NAME FILE: until the launcher ($INSTALLER_PID) has ended, follows
# every process of NAME and keeps the largest peak resident set (VmHWM, kB) any
# of them reached; writes it to FILE. The Windows program is one Linux process
# under Wine, so its VmHWM is the peak working set plus what Wine itself maps.
watch_peak() {
  local name=$1 file=$2 peak=0 pid hwm
  while kill -0 "$INSTALLER_PID" 2>/dev/null; do
    for pid in $(processes_of "$name"); do
      hwm=$(awk '/^VmHWM/ {print $2}' "/proc/$pid/status" 2>/dev/null || true)
      [[ -n $hwm ]] && ((hwm > peak)) && peak=$hwm
    done
    sleep 0.05
  done
  echo "$peak" >"$file"
}

now() { date +%s.%N; }
elapsed() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f", b - a }'; }

# Ours: the language dialog, then the options dialog with the directory set to
# C:\rq_bench\target; the install time runs from its OK to the final question.
install_ours() {
  local exe=$1 start
  run_installer "$WINEPREFIX/drive_c/rq_bench/$exe"
  watch_peak "$exe" "$OUT/peak.txt" &
  local watcher=$!
  expect_window --title "Bench Payload"
  local language_dialog
  language_dialog=$(json_get "$WINDOW_JSON" hwnd)
  press_button OK
  driver wait-gone --hwnd "$language_dialog" --timeout "$E2E_TIMEOUT" >/dev/null || fail "the language dialog stayed"
  expect_window --title "Bench Payload"
  local edit
  edit=$("$PYTHON" -c 'import json, sys
print(next(c["id"] for c in json.loads(sys.argv[1])["controls"] if c["class"].lower() == "edit"))' "$WINDOW_JSON") ||
    fail "the options dialog has no directory field"
  set_text "$edit" 'C:\rq_bench\target'
  start=$(now)
  press_button OK
  MESSAGE_JSON=$(driver message --exe "$exe" --timeout "$E2E_TIMEOUT") || fail "no final question"
  INSTALL_SECONDS=$(elapsed "$start" "$(now)")
  note "final question: $MESSAGE_JSON"
  grep -q 'Setup is complete' <<<"$MESSAGE_JSON" || fail "the installation failed: $MESSAGE_JSON"
  press_button No
  expect_exit_code 0
  wait "$watcher"
  INSTALL_PEAK_KB=$(cat "$OUT/peak.txt")
}

# install KIND PAYLOAD: installs one installer and checks the files against the payload.
install_one() {
  local kind=$1 p=$2 exe=$1-$2.exe target=$WINEPREFIX/drive_c/rq_bench/target
  rm -rf "$target" "$WINEPREFIX/drive_c/rq_bench/"*.exe
  cp "$OUT/$exe" "$WINEPREFIX/drive_c/rq_bench/$exe"
  SCENARIO_DIR=$OUT/run-$kind-$p
  rm -rf "$SCENARIO_DIR"
  mkdir -p "$SCENARIO_DIR"
  install_ours "$exe"
  diff -r -q "$OUT/payload/$p/files" "$target" | grep -v "^Only in $target" && fail "$exe installed other files"
  rm -rf "$target"
}

# ------------------------------------------------------------------ report

mb() { awk -v b="$1" 'BEGIN { printf "%.1f", b / 1e6 }'; }
mib_of_kb() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }

report() {
  echo "| payload | installer | setup size | builder time | builder peak | install time | install peak |"
  echo "|---|---|---|---|---|---|---|"
  local p kind name size build_s build_kb install_s install_kb
  while IFS=$'\t' read -r p kind size build_s build_kb install_s install_kb; do
    case $kind in
      ours) name="ours (level 6, -j $JOBS)" ;;
    esac
    echo "| $p, $(mb "$(payload_bytes "$p")") MB | $name | $(mb "$size") MB | ${build_s} s | $(mib_of_kb "$build_kb") MiB | ${install_s} s | $(mib_of_kb "$install_kb") MiB |"
  done <"$RESULTS"
}

main() {
  local tool
  for tool in wine wineboot wineserver Xvfb python3 import /usr/bin/time; do
    command -v "$tool" >/dev/null || die "$tool is not installed (scripts/install-deps.sh)"
  done
  [[ -x $MKINSTALLER ]] || die "no builder at $MKINSTALLER (make build)"
  [[ -f $STUB ]] || die "no stub at $STUB (make build)"
  [[ -f $RQDRIVER ]] || die "no test driver at $RQDRIVER (make build)"
  mkdir -p "$OUT"
  say "machine: $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg) at the start"

  make_payloads
  local p kind
  declare -A size build_s build_kb
  for p in $PAYLOADS; do
    say "payload $p: $(payload_bytes "$p") bytes; building"
    build_ours "$p"
    size[ours-$p]=$(stat -c %s "$OUT/ours-$p.exe") build_s[ours-$p]=$SECONDS_TAKEN build_kb[ours-$p]=$PEAK_KB
  done

  trap stop_what_we_started EXIT
  trap 'say "interrupted"; exit 130' INT TERM
  export WINEPREFIX=$OUT/prefix
  wine_environment
  # The window helpers of the end-to-end tests: driver, json_get, expect_window, ...
  E2E_DIR=$ROOT/tests/e2e
  E2E_TIMEOUT=${E2E_TIMEOUT:-600}
  PYTHON=$(python3 -c 'import sys; print(sys.executable)')
  SAMPLES=$WINDOWS/tests/e2e/driver
  # shellcheck source=../tests/e2e/lib.sh
  source "$E2E_DIR/lib.sh"
  session_start_display "$OUT" || die "$SESSION_ERROR"
  prepare_prefix
  session_hold "$RQDRIVER"

  : >"$RESULTS"
  for p in $PAYLOADS; do
    for kind in ours; do
      say "installing $kind-$p.exe"
      # The helpers end the subshell on a failure, with a message.
      (set +e +u; install_one "$kind" "$p"; echo "$INSTALL_SECONDS $INSTALL_PEAK_KB" >"$OUT/install.txt") ||
        die "installing $kind-$p.exe failed; see $OUT/run-$kind-$p"
      read -r INSTALL_SECONDS INSTALL_PEAK_KB <"$OUT/install.txt"
      printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$p" "$kind" "${size[$kind-$p]}" "${build_s[$kind-$p]}" \
        "${build_kb[$kind-$p]}" "$INSTALL_SECONDS" "$INSTALL_PEAK_KB" >>"$RESULTS"
    done
  done
  say "load average $(cut -d' ' -f1-3 /proc/loadavg) at the end"
  report | tee "$OUT/report.md"
}

main "$@"
