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
# The display, the prefix and their stop, shared with make demo and the
# installer benchmark.
source "$E2E_ROOT/scripts/wine_session.sh"
wine_environment
export WINEPREFIX=$E2E_OUT/prefix
export E2E_TIMEOUT=${E2E_TIMEOUT:-30}
# The helpers the runner shares with the scenarios (the driver, the picture of
# the prefix); each scenario's subshell sources them again for a clean state.
source "$E2E_DIR/lib.sh"

OWNS_OUTPUT=
SCENARIO_PID=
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
  # Ends every program of the prefix too: an installer a scenario left.
  session_stop
  [[ -z $SCENARIO_PID ]] || wait "$SCENARIO_PID" 2>/dev/null
  [[ -z $OWNS_OUTPUT ]] || rm -f "$E2E_OUT/run.owner"
  exit "$status"
}
trap stop_what_we_started EXIT
trap 'say "interrupted"; exit 130' INT TERM

# One run at a time per output folder: a second one would make the prefix
# anew under the first one's programs (Wine then fails to start the first
# one's driver, "could not load kernel32.dll") and remove its files.
claim_output() {
  local owner=$E2E_OUT/run.owner other
  other=$(cat "$owner" 2>/dev/null)
  if [[ -n $other && $other != "$$" ]] && grep -qa 'run\.sh' "/proc/$other/cmdline" 2>/dev/null; then
    give_up "another run (process $other) works in $E2E_OUT; give this one its own RQ_E2E_OUT"
  fi
  echo "$$" >"$owner"
  OWNS_OUTPUT=yes
}

# A new prefix for each run, unless RQ_E2E_REUSE_PREFIX=1 and there is one:
# then only what earlier runs left of the scenarios' files goes.
make_prefix() {
  rm -f "$E2E_OUT/session.processes"
  if [[ ${RQ_E2E_REUSE_PREFIX:-} == 1 && -f $WINEPREFIX/system.reg ]]; then
    say "reusing the prefix $WINEPREFIX"
    rm -rf "$WINEPREFIX/drive_c/rq_e2e" "$WINEPREFIX"/drive_c/users/*/Temp/rq_installer_temp_*
  else
    rm -rf "$WINEPREFIX"
  fi
  session_prefix "$E2E_OUT" || give_up "$SESSION_ERROR"
}

# Runs one scenario file in a subshell; prints PASS or FAIL with its log's tail.
# Around it, the prefix is pictured and then put back as it was (lib.sh's
# picture_prefix and restore_prefix): what one scenario leaves, failed or not,
# never meets the next.
run_scenario() {
  local file=$1 name dir start status
  name=$(basename "$file" .sh)
  dir=$E2E_OUT/scenarios/$name
  rm -rf "$dir"
  mkdir -p "$dir"
  start=$SECONDS
  if ! SCENARIO_DIR=$dir picture_prefix "$dir" >>"$dir/log" 2>&1; then
    say "FAIL $name: the prefix could not be pictured, log $dir/log"
    return 1
  fi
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
  ) >>"$dir/log" 2>&1 </dev/null &
  SCENARIO_PID=$!
  wait "$SCENARIO_PID"
  status=$?
  SCENARIO_PID=
  if ! SCENARIO_DIR=$dir restore_prefix "$dir" >>"$dir/log" 2>&1; then
    say "FAIL $name: the prefix could not be put back as it was, log $dir/log"
    tail -n 5 "$dir/log" | sed 's/^/    /'
    return 1
  fi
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
  claim_output

  [[ -n $PYTHON ]] || give_up "python3 does not run"
  # The rig's own Python helpers, checked before anything runs on them.
  local check
  for check in fixture_layout:fixture_test prefix_picture:prefix_picture_test release_guide:release_guide_check_test; do
    if "$PYTHON" "$E2E_DIR/${check#*:}.py" >"$E2E_OUT/${check#*:}.log" 2>&1; then
      say "PASS ${check%%:*}"
      passed=$((passed + 1))
    else
      say "FAIL ${check%%:*}, log $E2E_OUT/${check#*:}.log"
      failed=$((failed + 1))
    fi
  done

  session_start_display "$E2E_OUT" || give_up "$SESSION_ERROR"
  make_prefix
  session_hold "$RQDRIVER"
  say "display $DISPLAY, prefix ready after $((SECONDS - RUN_START))s"

  for name in "${scenarios[@]}"; do
    if run_scenario "$name"; then passed=$((passed + 1)); else failed=$((failed + 1)); fi
  done
  say "$passed passed, $failed failed in $((SECONDS - RUN_START))s"
  ((failed == 0))
}

main "$@"
