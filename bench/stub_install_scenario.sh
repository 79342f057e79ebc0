# Measured installation under Wine, run by bench/stub_install.sh through the
# end-to-end runner: builds RQ_BENCH_PROJECT at RQ_BENCH_LEVEL, installs it with
# both dialogs confirmed, and prints one line with the figures. The install
# time runs from the moment the installation log appears to its last write (the
# log is opened first and closed last by the installation step); the peak
# memory is the stub process's high-water mark, read while the final question
# is shown.
: "${RQ_BENCH_PROJECT:?}" "${RQ_BENCH_LEVEL:=6}" "${RQ_BENCH_RUNS:=3}"
dir=$WINEPREFIX/drive_c/rq_e2e/$SCENARIO
mkdir -p "$dir"
FIXTURE=$dir/setup.exe
start=$EPOCHREALTIME
"$MKINSTALLER" build "$RQ_BENCH_PROJECT" -o "$FIXTURE" --stub "$STUB" -l "$RQ_BENCH_LEVEL" >&2 || fail "build failed"
build_seconds=$("$PYTHON" -c "print(round($EPOCHREALTIME - $start, 2))")
title=$(sed -n 's/^ApplicationTitle = //p' "$RQ_BENCH_PROJECT/settings.txt")
target=$(unix_path "C:\\Program Files\\$title")
log="$target/$(sed -n 's/^ExecutableFileName = \([^.]*\).*/\1/p' "$RQ_BENCH_PROJECT/settings.txt")_install_log.txt"

for ((run = 1; run <= RQ_BENCH_RUNS; run++)); do
  rm -rf "$target"
  run_installer "$FIXTURE"
  expect_window --title "$title Setup"
  press_button OK
  expect_window --title "$title Setup" --class RqDialogWindow
  # Polls for the log from just before the options dialog is confirmed.
  "$PYTHON" - "$log" >"$SCENARIO_DIR/log_seen" <<'PY' &
import os, sys, time
deadline = time.time() + 120
while not os.path.exists(sys.argv[1]) and time.time() < deadline:
    time.sleep(0.002)
print(time.time())
PY
  watcher=$!
  press_button OK
  expect_message "$title Setup" $'Setup is complete.\r\nOpen the program now?' Yes,No
  wait "$watcher"
  # The stub's own process: Wine runs it as a process whose command line names
  # it; the launcher that started it is small beside it, so the largest wins.
  peak_kb=$("$PYTHON" - <<'PY'
import glob, re
best = 0
for path in glob.glob("/proc/[0-9]*/status"):
    try:
        cmd = open(path[:-6] + "cmdline", "rb").read().replace(b"\0", b" ")
        status = open(path).read()
    except OSError:
        continue
    found = re.search(r"^VmHWM:\s*(\d+) kB", status, re.M)
    if b"setup.exe" in cmd and b"python" not in cmd and found:
        best = max(best, int(found.group(1)))
print(best)
PY
  )
  ((peak_kb > 0)) || fail "the stub's process was not found"
  seen=$(cat "$SCENARIO_DIR/log_seen")
  closed=$("$PYTHON" -c 'import os, sys; print(os.stat(sys.argv[1]).st_mtime)' "$log")
  press_button No
  expect_exit_code 0
  setup_bytes=$(stat -c %s "$FIXTURE")
  install_seconds=$("$PYTHON" -c "print(round($closed - $seen, 3))")
  echo "RESULT run=$run project=$(basename "$RQ_BENCH_PROJECT") level=$RQ_BENCH_LEVEL setup_bytes=$setup_bytes build_s=$build_seconds install_s=$install_seconds stub_peak_kb=$peak_kb"
  rm -rf "$target"
done
