#!/usr/bin/env bash
# End-to-end tests: the Windows build run under Wine on a virtual display.
#
#   tests/e2e/run.sh [SCENARIO...]   (names of tests/e2e/scenarios/*.sh, or paths
#                                     of scenario files; default: all of them)
#
# One Wine prefix is made per run and shared by the scenarios; one Xvfb serves
# them all. Each scenario runs in its own subshell with tests/e2e/lib.sh, its
# output in build/e2e/scenarios/NAME/log. At the end (also after a failure or
# Ctrl-C) the run stops what it started: the prefix's wineserver and its Xvfb.
#
# Environment: RQ_E2E_WINDOWS (Windows build tree, default build/windows),
# RQ_E2E_NATIVE (native build tree, default build/native), RQ_E2E_OUT (default
# build/e2e), E2E_TIMEOUT (seconds per wait, default 30), RQ_E2E_REUSE_PREFIX=1
# (keep the prefix of an earlier run: quicker while developing a scenario),
# RQ_E2E_TRACE=1 (every scenario line, timed, in its log).
set -u

E2E_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
E2E_DIR=$E2E_ROOT/tests/e2e
E2E_WINDOWS=${RQ_E2E_WINDOWS:-$E2E_ROOT/build/windows}
E2E_NATIVE=${RQ_E2E_NATIVE:-$E2E_ROOT/build/native}
E2E_OUT=${RQ_E2E_OUT:-$E2E_ROOT/build/e2e}
STUB=$E2E_WINDOWS/stub.exe
RQDRIVER=$E2E_WINDOWS/tests/e2e/driver/rqdriver.exe
SAMPLES=$E2E_WINDOWS/tests/e2e/driver
MKINSTALLER=$E2E_NATIVE/mkinstaller
[[ -x $MKINSTALLER ]] || MKINSTALLER=
PLATFORM_CHECKS=$E2E_WINDOWS/tests/e2e/platform_checks.exe
PROJECTS=$E2E_DIR/projects

# The interpreter itself, not a version manager's shim: it starts far faster.
PYTHON=$(python3 -c 'import sys; print(sys.executable)' 2>/dev/null)

export E2E_DIR E2E_OUT STUB RQDRIVER SAMPLES MKINSTALLER PLATFORM_CHECKS PROJECTS PYTHON
# Wine takes its language from the locale: pinned, so that its own texts (the
# default message-box caption among them) and the arguments' encoding are the
# same on every machine.
export LC_ALL=C.UTF-8
export WINEPREFIX=$E2E_OUT/prefix
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export E2E_TIMEOUT=${E2E_TIMEOUT:-30}

XVFB_PID=
HOLD_PID=
SCENARIO_PID=
PREFIX_IN_USE=
RUN_START=$SECONDS

say() { echo "e2e: $*"; }

give_up() {
  say "FAIL setup: $*"
  exit 1
}

stop_what_we_started() {
  local status=$?
  trap - EXIT INT TERM
  [[ -z $SCENARIO_PID ]] || kill -TERM "$SCENARIO_PID" 2>/dev/null
  [[ -z $HOLD_PID ]] || kill "$HOLD_PID" 2>/dev/null
  if [[ -n $PREFIX_IN_USE ]]; then
    # Ends every program of this prefix: an installer a scenario left, its driver.
    wineserver -k >/dev/null 2>&1
    timeout 20 wineserver -w >/dev/null 2>&1
  fi
  [[ -z $SCENARIO_PID ]] || wait "$SCENARIO_PID" 2>/dev/null
  [[ -z $HOLD_PID ]] || wait "$HOLD_PID" 2>/dev/null
  if [[ -n $XVFB_PID ]]; then
    kill "$XVFB_PID" 2>/dev/null
    wait "$XVFB_PID" 2>/dev/null
  fi
  exit "$status"
}
trap stop_what_we_started EXIT
trap 'say "interrupted"; exit 130' INT TERM

# Waits up to SECONDS for a command to succeed, polling in short steps.
poll() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    ((SECONDS < deadline)) || return 1
    sleep 0.1
  done
}

# Runs a command in the background and waits for it, so that Ctrl-C is acted on
# at once even while a Wine program runs.
interruptible() {
  "$@" &
  wait $!
}

start_xvfb() {
  local display_file=$E2E_OUT/xvfb.display
  rm -f "$display_file"
  # -displayfd: Xvfb takes the first free display and writes its number when ready.
  Xvfb -displayfd 9 -screen 0 1280x1024x24 -nolisten tcp -noreset \
    9>"$display_file" >"$E2E_OUT/xvfb.log" 2>&1 &
  XVFB_PID=$!
  xvfb_ready() {
    kill -0 "$XVFB_PID" 2>/dev/null || give_up "Xvfb ended; see $E2E_OUT/xvfb.log"
    [[ $(wc -l <"$display_file") -ge 1 ]]
  }
  poll 30 xvfb_ready || give_up "Xvfb did not report a display"
  export DISPLAY=:$(head -n 1 "$display_file")
}

make_prefix() {
  PREFIX_IN_USE=yes
  if [[ ${RQ_E2E_REUSE_PREFIX:-} == 1 && -f $WINEPREFIX/system.reg ]]; then
    say "reusing the prefix $WINEPREFIX"
    rm -rf "$WINEPREFIX/drive_c/rq_e2e" "$WINEPREFIX"/drive_c/users/*/Temp/rq_installer_temp_*
    return
  fi
  rm -rf "$WINEPREFIX"
  interruptible wineboot -i >"$E2E_OUT/wineboot.log" 2>&1 ||
    give_up "wineboot -i failed; see $E2E_OUT/wineboot.log"
  # Without a window manager, Wine waits 2 s for one each time it hides a
  # managed window; unmanaged windows close at once and look the same on Xvfb.
  interruptible wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f \
    >>"$E2E_OUT/wineboot.log" 2>&1 ||
    give_up "could not configure the prefix"
  interruptible wineserver -w
  [[ -d $WINEPREFIX/drive_c/users/$(whoami)/Temp ]] || give_up "the new prefix has no Temp directory"
  # The prefix's user folders (Desktop, Documents, ...) link to the home folder,
  # where a desktop shortcut made here would land; real folders keep it inside.
  local folder
  for folder in "$WINEPREFIX/drive_c/users/$(whoami)"/*; do
    if [[ -L $folder ]]; then rm "$folder" && mkdir "$folder"; fi
  done
}

# Runs one scenario file in a subshell; prints PASS or FAIL with its log's tail.
run_scenario() {
  local file=$1 name dir start status
  name=$(basename "$file" .sh)
  dir=$E2E_OUT/scenarios/$name
  rm -rf "$dir"
  mkdir -p "$dir"
  start=$SECONDS
  # In the background, so that Ctrl-C interrupts the wait below at once (a Wine
  # program in the foreground takes the signal as its own and carries on).
  (
    export SCENARIO=$name SCENARIO_DIR=$dir
    source "$E2E_DIR/lib.sh"
    trap scenario_exit EXIT
    trap 'exit 143' TERM
    if [[ ${RQ_E2E_TRACE:-} == 1 ]]; then
      PS4='+ ${EPOCHREALTIME} '
      set -x
    fi
    source "$file"
  ) >"$dir/log" 2>&1 </dev/null &
  SCENARIO_PID=$!
  wait "$SCENARIO_PID"
  status=$?
  SCENARIO_PID=
  if ((status == 0)); then
    say "PASS $name ($((SECONDS - start))s)"
    return 0
  fi
  if ((status == 77)); then
    say "SKIP $name: $(grep '^SKIP: ' "$dir/log" | tail -n 1 | cut -c 7-)"
    return 0
  fi
  say "FAIL $name ($((SECONDS - start))s), log $dir/log:"
  tail -n 15 "$dir/log" | sed 's/^/    /'
  return 1
}

main() {
  local scenarios=() failed=0 passed=0 name
  if (($# > 0)); then
    for name in "$@"; do
      if [[ $name == */* ]]; then
        scenarios+=("$name")
      else
        scenarios+=("$E2E_DIR/scenarios/${name%.sh}.sh")
      fi
    done
  else
    scenarios=("$E2E_DIR"/scenarios/*.sh)
  fi
  for name in "${scenarios[@]}"; do [[ -f $name ]] || give_up "no scenario $name"; done

  local tool
  for tool in wine wineboot wineserver Xvfb python3 import; do
    command -v "$tool" >/dev/null || give_up "$tool is not installed"
  done
  [[ -f $STUB ]] || give_up "no stub at $STUB (make build)"
  [[ -f $RQDRIVER ]] || give_up "no test driver at $RQDRIVER (make build)"
  mkdir -p "$E2E_OUT"

  [[ -n $PYTHON ]] || give_up "python3 does not run"
  if "$PYTHON" "$E2E_DIR/fixture_test.py" >"$E2E_OUT/fixture_test.log" 2>&1; then
    say "PASS fixture_layout"
    passed=$((passed + 1))
  else
    say "FAIL fixture_layout, log $E2E_OUT/fixture_test.log"
    failed=$((failed + 1))
  fi

  start_xvfb
  make_prefix
  wine "$RQDRIVER" hold >/dev/null 2>&1 &
  HOLD_PID=$!
  say "display $DISPLAY, prefix ready after $((SECONDS - RUN_START))s"

  for name in "${scenarios[@]}"; do
    if run_scenario "$name"; then passed=$((passed + 1)); else failed=$((failed + 1)); fi
  done
  say "$passed passed, $failed failed in $((SECONDS - RUN_START))s"
  ((failed == 0))
}

main "$@"
