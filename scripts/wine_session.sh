# The Wine session that the end-to-end tests, `make demo` and the installer
# benchmark run the Windows programs in: an Xvfb on a free display, a prefix
# fit for tests, a program held open that keeps Wine's services up, and the
# stop of all of it. Sourced. The caller sets WINEPREFIX and exports nothing
# else; each step returns non-zero with the reason in SESSION_ERROR.
#
#   wine_environment               quiet Wine, no Mono/Gecko prompts, pinned locale
#   session_start_display LOG_DIR  Xvfb; sets XVFB_PID and exports DISPLAY
#   session_prefix LOG_DIR         makes the prefix unless it has one; fits it for tests
#   session_hold DRIVER.exe        rqdriver hold in the background; sets HOLD_PID
#   session_stop                   ends the held program, every program of the
#                                  prefix, its wineserver and the Xvfb

XVFB_PID=
HOLD_PID=
SESSION_PREFIX=
SESSION_ERROR=

# Runs a command in the background and waits for it, so that Ctrl-C is acted on
# at once even while a Wine program runs (in the foreground it takes the signal
# as its own and carries on).
session_run() {
  "$@" &
  wait $!
}

wine_environment() {
  export WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
  # Wine takes its language from the locale: pinned, so that its own texts (the
  # default message-box caption among them) and the arguments' encoding are the
  # same on every machine.
  export LC_ALL=C.UTF-8
}

session_start_display() {
  local display_file=$1/xvfb.display deadline=$((SECONDS + 30))
  rm -f "$display_file"
  # -displayfd: Xvfb takes the first free display and writes its number when ready.
  Xvfb -displayfd 9 -screen 0 1280x1024x24 -nolisten tcp -noreset 9>"$display_file" >"$1/xvfb.log" 2>&1 &
  XVFB_PID=$!
  until [[ -s $display_file ]]; do
    if ! kill -0 "$XVFB_PID" 2>/dev/null; then
      SESSION_ERROR="Xvfb ended; see $1/xvfb.log"
      return 1
    fi
    if ((SECONDS >= deadline)); then
      SESSION_ERROR="Xvfb reported no display"
      return 1
    fi
    sleep 0.1
  done
  export DISPLAY=:$(head -n 1 "$display_file")
}

# A new prefix takes a while (wineboot); one made before is kept, and both are
# fitted the same way, so that a prefix made by an older script is fitted too.
session_prefix() {
  local log=$1/wineboot.log folder
  SESSION_PREFIX=$WINEPREFIX
  if [[ ! -f $WINEPREFIX/system.reg ]]; then
    if ! session_run wineboot -i >"$log" 2>&1; then
      SESSION_ERROR="wineboot -i failed; see $log"
      return 1
    fi
  fi
  # Without a window manager, Wine waits 2 s for one each time it hides a
  # managed window; unmanaged windows close at once and look the same on Xvfb.
  if ! grep -q '^"Managed"="N"' "$WINEPREFIX/user.reg" 2>/dev/null; then
    if ! session_run wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >>"$log" 2>&1; then
      SESSION_ERROR="could not configure the prefix; see $log"
      return 1
    fi
  fi
  session_run wineserver -w
  if [[ ! -d $WINEPREFIX/drive_c/users/$(whoami)/Temp ]]; then
    SESSION_ERROR="the prefix has no Temp directory"
    return 1
  fi
  # The prefix's user folders (Desktop, Documents, ...) link to the home folder,
  # where a desktop shortcut made here would land; real folders keep it inside.
  for folder in "$WINEPREFIX/drive_c/users/$(whoami)"/*; do
    if [[ -L $folder ]]; then rm "$folder" && mkdir "$folder"; fi
  done
}

# While one program of the session runs, its services and desktop stay up and
# each program starts in a fraction of a second.
session_hold() {
  wine "$1" hold >/dev/null 2>&1 &
  HOLD_PID=$!
}

# Every step may find its part gone already; none of them stops the others
# (the callers that run under set -e included).
session_stop() {
  [[ -z $HOLD_PID ]] || kill "$HOLD_PID" 2>/dev/null || true
  if [[ -n $SESSION_PREFIX ]]; then
    # Ends every program of this prefix: an installer left running, the held one.
    WINEPREFIX=$SESSION_PREFIX wineserver -k >/dev/null 2>&1 || true
    WINEPREFIX=$SESSION_PREFIX timeout 20 wineserver -w >/dev/null 2>&1 || true
  fi
  [[ -z $HOLD_PID ]] || wait "$HOLD_PID" 2>/dev/null || true
  if [[ -n $XVFB_PID ]]; then
    kill "$XVFB_PID" 2>/dev/null || true
    wait "$XVFB_PID" 2>/dev/null || true
  fi
  HOLD_PID= XVFB_PID= SESSION_PREFIX=
}
