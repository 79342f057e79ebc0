#!/usr/bin/env bash
# make demo: builds the sample project examples/hello into build/demo/hello-setup.exe
# with mkinstaller, then runs it under Wine. With DISPLAY set, you click through it
# yourself; without one (or with RQ_DEMO_HEADLESS=1) it runs on a virtual display
# and every window is answered by the end-to-end test driver, the positive way
# (Yes, OK), with a screenshot of each saved under build/demo/.
#
# Environment: RQ_DEMO_NATIVE (native build tree, default build/native),
# RQ_DEMO_WINDOWS (Windows build tree, default build/windows), RQ_DEMO_OUT
# (default build/demo), RQ_DEMO_HEADLESS=1, E2E_TIMEOUT (seconds per wait).
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
NATIVE=${RQ_DEMO_NATIVE:-$ROOT/build/native}
WINDOWS=${RQ_DEMO_WINDOWS:-$ROOT/build/windows}
DEMO=${RQ_DEMO_OUT:-$ROOT/build/demo}
# Wine wants absolute paths.
NATIVE=$(realpath -m "$NATIVE")
WINDOWS=$(realpath -m "$WINDOWS")
DEMO=$(realpath -m "$DEMO")
SAMPLE=$ROOT/examples/hello
SETUP=$DEMO/hello-setup.exe

say() { echo "demo: $*"; }
die() {
  echo "demo: $*" >&2
  exit 1
}

find_mkinstaller() {
  local candidate
  for candidate in "$NATIVE/mkinstaller" "$NATIVE/tools/mkinstaller/mkinstaller"; do
    if [[ -x $candidate ]]; then
      MKINSTALLER=$candidate
      return
    fi
  done
  die "no mkinstaller in $NATIVE (make build)"
}

# The sample's program: from the Windows build when it made it, else
# compiled here with MinGW.
sample_programs() {
  HELLO_EXE=$WINDOWS/examples/hello/hello.exe
  if [[ -f $HELLO_EXE ]]; then return; fi
  command -v x86_64-w64-mingw32-g++ >/dev/null || die "no MinGW compiler for the sample programs"
  mkdir -p "$DEMO/bin"
  HELLO_EXE=$DEMO/bin/hello.exe
  local flags=(-std=c++17 -Os -s -static -municode -mwindows -fno-exceptions -fno-rtti
               -DUNICODE -D_UNICODE -DWIN32_LEAN_AND_MEAN -DNOMINMAX)
  x86_64-w64-mingw32-g++ "${flags[@]}" -o "$HELLO_EXE" "$SAMPLE/src/hello.cpp"
}

# The project folder as mkinstaller takes it: the sample's settings, languages
# and files, plus its program. The builder adds the built-in uninstaller from
# beside the stub.
assemble_project() {
  PROJECT=$DEMO/hello
  rm -rf "$PROJECT"
  mkdir -p "$PROJECT"
  cp -r "$SAMPLE/settings.txt" "$SAMPLE/lang" "$SAMPLE/files" "$PROJECT/"
  cp "$HELLO_EXE" "$PROJECT/files/hello.exe"
}

# ------------------------------------------------------------------ Wine

# The Wine session of the end-to-end tests: display, prefix, stop.
# shellcheck source=wine_session.sh
source "$ROOT/scripts/wine_session.sh"

stop_what_we_started() {
  local status=$?
  trap - EXIT INT TERM
  if [[ -n ${INSTALLER_PID:-} ]] && kill -0 "$INSTALLER_PID" 2>/dev/null; then
    kill "$INSTALLER_PID" 2>/dev/null || true
  fi
  session_stop
  exit "$status"
}

# One prefix for the demo, made once and reused; an earlier demo's installation
# is removed so that every run starts from scratch.
prepare_prefix() {
  export WINEPREFIX=$DEMO/prefix
  wine_environment
  [[ -f $WINEPREFIX/system.reg ]] || say "making a Wine prefix (once; this takes a while)"
  session_prefix "$DEMO" || die "$SESSION_ERROR"
  local user
  user=$(whoami)
  rm -rf "$WINEPREFIX/drive_c/Program Files/Hello Sample" \
    "$WINEPREFIX/drive_c/users/$user/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Hello Sample" \
    "$WINEPREFIX/drive_c/users/$user/Desktop/Hello Sample.lnk"
  mkdir -p "$WINEPREFIX/drive_c/rq_demo"
  cp "$SETUP" "$WINEPREFIX/drive_c/rq_demo/hello-setup.exe"
}

# The button a user who goes along with everything would press: Yes, then OK,
# then the first push button that is not No or Cancel.
choose_button() {
  python3 - "$1" <<'PY'
import json, sys
window = json.loads(sys.argv[1])
buttons = [c for c in window["controls"]
           if c["class"].lower() == "button" and c["visible"] and c["enabled"]
           and c.get("kind", "push") not in ("check", "radio", "group")]
captions = [b["text"].replace("&", "") for b in buttons]
for wanted in ("Yes", "OK"):
    if wanted in captions:
        print(wanted)
        sys.exit(0)
for caption in captions:
    if caption and caption not in ("No", "Cancel"):
        print(caption)
        sys.exit(0)
sys.exit(1)
PY
}

slug() { tr -c 'A-Za-z0-9\n' '-' <<<"$1" | tr -s '-' | sed 's/^-//; s/-$//' | cut -c1-40; }

# The first visible window that is enabled (a dialog behind its message box is
# not), as one JSON line; waits up to SECONDS.
enabled_window() {
  local deadline=$((SECONDS + $1)) found
  while ((SECONDS < deadline)); do
    found=$(driver list 2>/dev/null | tr -d '\r' | "$PYTHON" -c '
import json, sys
for line in sys.stdin:
    line = line.strip()
    if line.startswith("{") and json.loads(line).get("enabled", True):
        print(line)
        break')
    if [[ -n $found ]]; then
      printf '%s\n' "$found"
      return 0
    fi
    sleep 0.2
  done
  return 1
}

# Waits until the window is gone, or disabled by a window that opened in front.
wait_settled() {
  local deadline=$((SECONDS + E2E_TIMEOUT))
  while ((SECONDS < deadline)); do
    driver list --hwnd "$1" 2>/dev/null | tr -d '\r' | "$PYTHON" -c '
import json, sys
sys.exit(1 if any(json.loads(l).get("enabled") for l in sys.stdin if l.strip().startswith("{")) else 0)' &&
      return 0
    sleep 0.2
  done
  return 1
}

# Answers every window that shows up until the installer has ended and no window
# is left (the program it starts at the end shows one too).
answer_windows() {
  local step=0 json hwnd title button
  while :; do
    if ! json=$(enabled_window 5); then
      if kill -0 "$INSTALLER_PID" 2>/dev/null; then continue; fi
      json=$(enabled_window 10) || break
    fi
    step=$((step + 1))
    ((step <= 20)) || die "more than 20 windows; giving up"
    hwnd=$(json_get "$json" hwnd)
    title=$(json_get "$json" title)
    local shot
    shot=$(printf '%02d-%s' "$step" "$(slug "${title:-window}")")
    screenshot "$shot"
    button=$(choose_button "$json") || die "window '$title' has no button to press: $json"
    say "window \"$title\" ($(json_get "$json" exe)): pressing $button; screenshot $shot.png"
    driver press --button "$button" --hwnd "$hwnd" --timeout "$E2E_TIMEOUT" >/dev/null ||
      die "could not press $button in '$title'"
    wait_settled "$hwnd" || die "window '$title' stayed after $button"
  done
  wait "$INSTALLER_PID" || true
  INSTALLER_PID=
  say "$step windows answered"
}

report_installation() {
  local target="$WINEPREFIX/drive_c/Program Files/Hello Sample"
  if [[ ! -d $target ]]; then
    say "nothing was installed (no $target)"
    return
  fi
  say "installed into C:\\Program Files\\Hello Sample:"
  (cd "$target" && find . -type f | sort | sed 's/^\.\//    /')
  local log
  log=$(compgen -G "$target/*_install_log.txt" | head -n 1 || true)
  if [[ -n $log ]]; then
    say "its installation log, $(basename "$log"):"
    sed 's/^\xEF\xBB\xBF//; s/\r$//; s/^/    /' "$log"
  fi
}

main() {
  find_mkinstaller
  local stub=$WINDOWS/stub.exe
  [[ -f $stub ]] || die "no stub at $stub (make build)"
  mkdir -p "$DEMO"
  sample_programs
  assemble_project
  "$MKINSTALLER" build "$PROJECT" -o "$SETUP" --stub "$stub"
  "$MKINSTALLER" inspect "$SETUP" >"$DEMO/hello-setup.inspect.txt" ||
    die "the installer does not verify; see $DEMO/hello-setup.inspect.txt"
  say "built $SETUP; its layout is in $DEMO/hello-setup.inspect.txt"

  local tool
  for tool in wine wineboot wineserver; do command -v "$tool" >/dev/null || die "$tool is not installed"; done
  trap stop_what_we_started EXIT
  trap 'say "interrupted"; exit 130' INT TERM

  if [[ -n ${DISPLAY:-} && ${RQ_DEMO_HEADLESS:-} != 1 ]]; then
    prepare_prefix
    say "starting the installer on $DISPLAY; click through it"
    wine "$WINEPREFIX/drive_c/rq_demo/hello-setup.exe" || true
    wineserver -w
    report_installation
    return
  fi

  for tool in Xvfb python3 import; do command -v "$tool" >/dev/null || die "$tool is not installed"; done
  # The window helpers of the end-to-end tests: driver, json_get, screenshot.
  E2E_DIR=$ROOT/tests/e2e
  RQDRIVER=$WINDOWS/tests/e2e/driver/rqdriver.exe
  SAMPLES=$WINDOWS/tests/e2e/driver
  SCENARIO_DIR=$DEMO
  E2E_TIMEOUT=${E2E_TIMEOUT:-30}
  PYTHON=$(python3 -c 'import sys; print(sys.executable)')
  [[ -f $RQDRIVER ]] || die "no test driver at $RQDRIVER (make build)"
  # shellcheck source=../tests/e2e/lib.sh
  source "$E2E_DIR/lib.sh"
  set +e +u  # lib.sh's helpers test their own results
  rm -f "$DEMO"/[0-9][0-9]-*.png
  session_start_display "$DEMO" || die "$SESSION_ERROR"
  prepare_prefix
  say "running the installer on the virtual display $DISPLAY"
  run_installer "$WINEPREFIX/drive_c/rq_demo/hello-setup.exe"
  answer_windows
  report_installation
}

main "$@"
