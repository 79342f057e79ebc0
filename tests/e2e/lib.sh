# Helpers for the end-to-end scenarios, sourced by run.sh into each scenario's
# subshell. A scenario is a few lines of these: build an installer, start it
# under Wine, work its windows with rqdriver, then check its exit code and what
# it left in the prefix. Helpers report through globals (FIXTURE, MESSAGE_JSON,
# WINDOW_JSON), never through $(...), so that a failing check ends the scenario.
#
# Set by run.sh: E2E_DIR, E2E_OUT, STUB, RQDRIVER, SAMPLES (the rig's own test
# programs), MKINSTALLER (may be empty), PYTHON, WINEPREFIX, DISPLAY, SCENARIO,
# SCENARIO_DIR.

# The caption Wine 8 gives a message box that is passed no caption (in the
# English locale that run.sh sets).
WINE_DEFAULT_CAPTION="Error"
# Deadline in seconds for every wait; generous, since a loaded machine is slow.
E2E_TIMEOUT=${E2E_TIMEOUT:-30}

FIXTURES=$E2E_DIR/fixtures
INSTALLER_PID=
INSTALLER_EXE=

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

note() { echo "$*" >&2; }

# skip REASON: the scenario can't run on this machine; the runner says why.
skip() {
  echo "SKIP: $*" >&2
  exit 77
}

# driver COMMAND [ARGS]: rqdriver in the scenario's Wine session; its JSON on
# stdout, its complaints in the log. Under load, Wine now and then fails to
# start a program or loses it on the way; a run that ends without rqdriver's
# own verdict (success, or a line of its own on stderr) is run again with the
# time left of its deadline (its --timeout, else E2E_TIMEOUT).
driver() {
  local seconds=$E2E_TIMEOUT args=("$1") out err status
  shift
  while (($# > 0)); do
    if [[ $1 == --timeout && $# -ge 2 ]]; then
      seconds=$2
      shift 2
    else
      args+=("$1")
      shift
    fi
  done
  local deadline=$((SECONDS + seconds)) left=$seconds
  out=$(mktemp "${SCENARIO_DIR:-/tmp}/driver.XXXXXX") && err=$out.err || return 2
  while :; do
    wine "$RQDRIVER" "${args[0]}" --timeout "$left" "${args[@]:1}" >"$out" 2>"$err"
    status=$?
    cat "$err" >&2
    if ((status == 0)) || grep -q '^rqdriver: ' "$err"; then break; fi
    left=$((deadline - SECONDS))
    ((left > 0)) || break
    note "rqdriver ${args[0]} ended with $status without a verdict of its own; again, ${left}s left"
  done
  cat "$out"
  rm -f "$out" "$err"
  return "$status"
}

# json_get JSON KEY...: one value of a JSON object (keys, or indexes into lists);
# strings print as they are, everything else as JSON.
json_get() {
  "$PYTHON" - "$@" <<'EOF'
import json, sys
value = json.loads(sys.argv[1])
for key in sys.argv[2:]:
    value = value[int(key)] if isinstance(value, list) else value[key]
print(value if isinstance(value, str) else json.dumps(value, ensure_ascii=False), end="")
EOF
}

# A Windows path of the prefix as a Linux path: C:\a\b -> $WINEPREFIX/drive_c/a/b.
unix_path() {
  local path=${1//\\//}
  [[ $path == [Cc]:/* ]] || fail "not a path on C: $1"
  printf '%s/drive_c/%s' "$WINEPREFIX" "${path:3}"
}

temp_dir() { printf '%s/drive_c/users/%s/Temp' "$WINEPREFIX" "$(whoami)"; }

# ------------------------------------------------------------------ installers

# make_fixture NAME [fixture.py options]: writes C:\rq_e2e\SCENARIO\NAME.exe from
# the stub; sets FIXTURE to its Linux path.
make_fixture() {
  local name=$1
  shift
  local dir=$WINEPREFIX/drive_c/rq_e2e/$SCENARIO
  mkdir -p "$dir"
  FIXTURE=$dir/$name.exe
  "$PYTHON" "$E2E_DIR/fixture.py" --stub "$STUB" --out "$FIXTURE" "$@" || fail "fixture $name not written"
}

# make_minimal_fixture NAME [fixture.py options]: the minimal project in
# fixtures/minimal (one language, one file, an uninstaller entry).
make_minimal_fixture() {
  local name=$1 project=$FIXTURES/minimal
  shift
  make_fixture "$name" --settings "$project/settings.txt" --lang "$project/en.lng" \
    --file "$project/files/readme.txt" --uninstaller "$project/uninstaller.bin" "$@"
}

# The guide-like sample project, packed by the fixture writer with the settings
# file given: for settings that the builder would refuse.
make_sample_viewer_fixture() {
  local name=$1 settings=$2 project=$PROJECTS/sample_viewer
  make_fixture "$name" --settings "$settings" --lang "$project/lang/en.lng" \
    --lang "$project/lang/fr.lng" --file "$project/files/viewer.exe" \
    --uninstaller "$project/uninstaller.exe"
}

# A run that failed before any language was loaded: one box, empty text, the
# default caption, OK; then the end, exit code 0, no work directory.
expect_empty_failure_report() {
  expect_message "$WINE_DEFAULT_CAPTION" "" OK
  expect_window_count 1
  press_button OK
  expect_exit_code 0
  expect_no_work_dir
}

# build_installer PROJECT_DIR NAME [OPTIONS]: a full project through the real
# builder, with more mkinstaller build options if given.
build_installer() {
  [[ -x $MKINSTALLER ]] || fail "the builder is not built (build/native/mkinstaller)"
  local dir=$WINEPREFIX/drive_c/rq_e2e/$SCENARIO
  mkdir -p "$dir"
  FIXTURE=$dir/$2.exe
  "$MKINSTALLER" build "$1" -o "$FIXTURE" --stub "$STUB" "${@:3}" >&2 || fail "mkinstaller build $1 failed"
}

# make_minimal_project DIR: the minimal fixture in the builder's project layout.
make_minimal_project() {
  local dir=$1 minimal=$FIXTURES/minimal
  mkdir -p "$dir/lang" "$dir/files" || fail "no project folder $dir"
  cp "$minimal/settings.txt" "$dir/" && cp "$minimal/en.lng" "$dir/lang/" &&
    cp "$minimal/files/readme.txt" "$dir/files/" && cp "$minimal/uninstaller.bin" "$dir/uninstaller.exe" ||
    fail "minimal project not copied to $dir"
}

# expect_minimal_installation EXE: the minimal project installed through both
# dialogs as proposed, the success question answered No; its files are checked,
# then removed again.
expect_minimal_installation() {
  run_installer "$1"
  through_both_dialogs "Minimal Sample Setup"
  expect_message "Minimal Sample Setup" $'Setup is complete.\r\nStart the program now?' Yes,No
  press_button No
  expect_exit_code 0
  expect_no_work_dir
  expect_file 'C:\Program Files\Minimal Sample\readme.txt' "$FIXTURES/minimal/files/readme.txt"
  expect_file 'C:\Program Files\Minimal Sample\readme_uninstall.exe' "$FIXTURES/minimal/uninstaller.bin"
  expect_file 'C:\Program Files\Minimal Sample\readme_install_log.txt'
  expect_no_path 'C:\Program Files\Minimal Sample\temp.pack'
  rm -rf "$(unix_path 'C:\Program Files\Minimal Sample')"
}

# run_installer EXE [ARGS]: starts it in the background; later helpers act on
# its windows. (The installer takes no arguments; the rig's sample programs do.)
run_installer() {
  INSTALLER_EXE=$(basename "$1")
  note "start $*"
  wine "$@" >>"$SCENARIO_DIR/installer.log" 2>&1 &
  INSTALLER_PID=$!
}

# wait_for_end: waits for the installer to end, or fails naming its windows.
wait_for_end() {
  local deadline=$((SECONDS + E2E_TIMEOUT))
  [[ -n $INSTALLER_PID ]] || fail "no installer was started"
  while kill -0 "$INSTALLER_PID" 2>/dev/null; do
    if ((SECONDS >= deadline)); then
      note "still running after ${E2E_TIMEOUT}s; its windows:"
      driver list --exe "$INSTALLER_EXE" >&2
      fail "$INSTALLER_EXE did not end"
    fi
    sleep 0.1
  done
}

# note_if_ended: notes the exit code of the program run_installer started when
# it has ended (a wait for its window then says why none came), and every crash
# Wine reported for the scenario's programs (a crashed program waits for its
# debugger, which the isolation leaves alone as one of Wine's own).
note_if_ended() {
  local code
  grep -h '^wine: Unhandled' "$SCENARIO_DIR/installer.log" >&2
  [[ -n $INSTALLER_PID ]] && ! kill -0 "$INSTALLER_PID" 2>/dev/null || return 0
  wait "$INSTALLER_PID"
  code=$?
  INSTALLER_PID=
  note "$INSTALLER_EXE has ended, with exit code $code"
}

# expect_exit_code N: waits for the installer to end and checks its exit code.
expect_exit_code() {
  local code
  wait_for_end
  wait "$INSTALLER_PID"
  code=$?
  INSTALLER_PID=
  ((code == $1)) || fail "$INSTALLER_EXE exited with $code, expected $1"
}

# expect_nothing_shown: the installer ends by itself. Any window asking for an
# answer would hold it open past the deadline.
expect_nothing_shown() { wait_for_end; }

# ------------------------------------------------------------------ windows

# Windows this scenario has answered: a message box goes with its answer, a
# dialog with its confirmation. A wait for the next window never takes one of
# them, although it may still be on its way out (ANSWERED_FILTER holds the
# rqdriver options that say so).
ANSWERED_FILTER=()
answered() { ANSWERED_FILTER+=(--except "$1"); }

# expect_message CAPTION TEXT BUTTONS: the installer shows a message box with
# exactly this caption and text; BUTTONS is the captions joined by "," ("OK",
# "Yes,No"). Sets MESSAGE_JSON.
expect_message() {
  if ! MESSAGE_JSON=$(driver message --exe "$INSTALLER_EXE" "${ANSWERED_FILTER[@]}" --timeout "$E2E_TIMEOUT"); then
    note_if_ended
    fail "no message box from $INSTALLER_EXE"
  fi
  note "message: $MESSAGE_JSON"
  local problem
  problem=$("$PYTHON" - "$MESSAGE_JSON" "$@" <<'EOF'
import json, sys
box = json.loads(sys.argv[1])
got = {"caption": box["caption"], "text": box["text"], "buttons": ",".join(box["buttons"])}
want = dict(zip(("caption", "text", "buttons"), sys.argv[2:]))
print("; ".join(f"{key} {got[key]!r}, expected {want[key]!r}" for key in want if got[key] != want[key]))
EOF
  ) || fail "message box JSON not readable"
  [[ -z $problem ]] || fail "message box: $problem"
}

# expect_window_count N: the installer has exactly N visible top-level windows.
expect_window_count() {
  local windows count
  windows=$(driver list --exe "$INSTALLER_EXE") || fail "rqdriver list failed"
  count=$(grep -c . <<<"$windows")
  ((count == $1)) || fail "$INSTALLER_EXE shows $count windows, expected $1: $windows"
}

# expect_window [rqdriver filter options]: waits for a window of the installer;
# sets WINDOW_JSON (its controls included).
expect_window() {
  WINDOW_JSON=$(driver wait-window --exe "$INSTALLER_EXE" "${ANSWERED_FILTER[@]}" --timeout "$E2E_TIMEOUT" "$@") ||
    fail "no window $* from $INSTALLER_EXE"
  note "window: $WINDOW_JSON"
}

# press_button CAPTION|ID [rqdriver filter options]: a button of a message box
# answers it, so the box counts as answered.
press_button() {
  local button=$1 pressed
  shift
  pressed=$(driver press --button "$button" --exe "$INSTALLER_EXE" "${ANSWERED_FILTER[@]}" \
    --timeout "$E2E_TIMEOUT" "$@") || fail "could not press $button"
  note "$pressed"
  if [[ $pressed =~ \"window\":\"(0x[0-9a-f]+)\",\"window_class\":\"#32770\" ]]; then
    answered "${BASH_REMATCH[1]}"
  fi
}

# set_text ID TEXT [rqdriver filter options]
set_text() {
  local id=$1 text=$2
  shift 2
  driver set-text --id "$id" --exe "$INSTALLER_EXE" "${ANSWERED_FILTER[@]}" --timeout "$E2E_TIMEOUT" "$@" \
    -- "$text" >&2 ||
    fail "could not set the text of control $id"
}

# screenshot NAME|PATH.png: the whole virtual screen, as SCENARIO_DIR/NAME.png
# or, given a path, there.
screenshot() {
  local file=$SCENARIO_DIR/$1.png
  [[ $1 != */* ]] || file=$1
  import -display "$DISPLAY" -window root "$file" || note "no screenshot $file"
}

# through_both_dialogs: the language dialog and then the options dialog are
# confirmed as they open (the options dialog given DIRECTORY first, if any).
through_both_dialogs() {
  local title=$1 directory=${2:-} language_dialog
  expect_window --title "$title"
  language_dialog=$(json_get "$WINDOW_JSON" hwnd)
  press_button OK
  driver wait-gone --hwnd "$language_dialog" --timeout "$E2E_TIMEOUT" >/dev/null || fail "the language dialog stayed"
  answered "$language_dialog"
  expect_window --title "$title"
  [[ -z $directory ]] || set_text 101 "$directory"
  press_button OK
}

# install_expecting_failure EXE TITLE [DIRECTORY]: EXE run through both dialogs
# (the options dialog given DIRECTORY, if any), ending in the error report,
# which is confirmed; the installer exits with 0.
install_expecting_failure() {
  run_installer "$1"
  through_both_dialogs "$2" "${3:-}"
  expect_message "$2" "Setup failed." OK
  press_button OK
  expect_exit_code 0
}

# STARTED_MARKER: a program that leaves FILE.started beside itself when started
# (an uninstaller or program that shows whether the installer started it).
STARTED_MARKER=$SAMPLES/rq_started_marker.exe
# COPY_RACER: a same-user program that tries to take the uninstaller copy's
# place (driver/copy_racer.cpp); it leaves C:\rq_e2e_racer_ran.txt if it ever runs as the copy.
COPY_RACER=$SAMPLES/rq_copy_racer.exe

# expect_not_started LINUX_PATH: the marker program at that path never ran. The
# installer does not wait for what it starts, so a marker it started may still
# be on its way: first wait until no program of that name runs.
expect_not_started() {
  driver wait-ended --exe "$(basename "$1")" --timeout "$E2E_TIMEOUT" || fail "$(basename "$1") does not end"
  [[ ! -e $1.started ]] || fail "$1 was started"
}

# expect_started LINUX_PATH: the marker program at that path ran (its file
# appears); the file is removed again, for the next run.
expect_started() {
  local deadline=$((SECONDS + E2E_TIMEOUT))
  until [[ -e $1.started ]]; do
    ((SECONDS < deadline)) || fail "$1 was not started"
    sleep 0.1
  done
  rm -f "$1.started"
}

# expect_log_closed LINUX_PATH: the installation log ends with its empty line.
expect_log_closed() {
  [[ -f $1 ]] || fail "no installation log at $1"
  [[ $(tail -c 4 "$1" | od -An -tx1 | tr -d ' \n') == 0d0a0d0a ]] || fail "the log does not end with an empty line"
}

# ------------------------------------------------------------------ the prefix

# was_there_before LINUX_PATH: the path was in the prefix when this scenario
# started (the runner's picture, SCENARIO_DIR/before.paths). A leftover check
# holds only what this scenario made against it, so that a scenario that left
# something behind fails alone, not the next ones too.
was_there_before() {
  local picture=${SCENARIO_DIR:-}/before.paths rel=${1#"$WINEPREFIX"/}
  [[ -f $picture ]] && grep -qxF -e "dir $rel" -e "file $rel" -e "link $rel" "$picture"
}

expect_no_work_dir() {
  local temp dir
  temp=$(temp_dir)
  [[ -d $temp ]] || fail "no temporary directory at $temp"
  for dir in "$temp"/rq_installer_temp_*; do
    [[ -e $dir ]] || continue
    was_there_before "$dir" || fail "work directory left behind: $dir"
    note "$dir was there before this scenario"
  done
}

# expect_file 'C:\path' [EXPECTED_FILE]: a file is there (with these bytes).
expect_file() {
  local path
  path=$(unix_path "$1") || exit 1
  [[ -f $path ]] || fail "no file $1"
  [[ $# -lt 2 ]] || cmp -s "$path" "$2" || fail "$1 differs from $2"
}

# expect_no_path 'C:\path': neither a file nor a directory is there.
expect_no_path() {
  local path
  path=$(unix_path "$1") || exit 1
  [[ -e $path || -L $path ]] || return 0
  was_there_before "$path" || fail "$1 exists"
  note "$1 was there before this scenario"
}

# Run by the scenario's subshell on its way out: a failure leaves a screenshot
# of the windows as they are. What the scenario started and made, the runner
# ends and removes after it (restore_prefix).
scenario_exit() {
  local status=$?
  if ((status != 0 && status != 77)); then screenshot failure; fi
  exit "$status"
}

# ------------------------------------------------------------------ isolation

# picture_prefix DIR: what a scenario may change, before it runs: the
# processes of the session (DIR/before.processes) and the paths of the prefix
# (DIR/before.paths). Called by the runner; returns non-zero when it could not.
# The list of processes the last restore_prefix left unchanged is the session
# as it still is (E2E_OUT/session.processes), and saves a start of rqdriver.
picture_prefix() {
  local session=$E2E_OUT/session.processes
  if [[ -f $session ]]; then
    mv "$session" "$1/before.processes"
  else
    driver processes >"$1/before.processes"
  fi && "$PYTHON" "$E2E_DIR/prefix_picture.py" paths "$WINEPREFIX" "$1/before.paths"
}

# restore_prefix DIR: after a scenario, passed or failed: every process
# started since the picture is ended by its id, then every path that is new
# is removed. Says what it did; returns non-zero when the prefix could not be
# made to look as pictured.
restore_prefix() {
  local pid ids=() options=()
  driver processes >"$1/after.processes" || return 1
  while read -r pid; do
    ids+=("$pid")
    options+=(--pid "$pid")
  done < <("$PYTHON" "$E2E_DIR/prefix_picture.py" started "$1/before.processes" "$1/after.processes")
  rm -f "$E2E_OUT/session.processes"
  if ((${#ids[@]} > 0)); then
    note "ending the processes it left: ${ids[*]}"
    driver end "${options[@]}" >/dev/null || return 1
  else
    cp "$1/after.processes" "$E2E_OUT/session.processes"
  fi
  "$PYTHON" "$E2E_DIR/prefix_picture.py" restore "$WINEPREFIX" "$1/before.paths" >&2
}

# ------------------------------------------------------------------ small drives

# map_small_drive SIZE NAME: a tmpfs of SIZE (as mount takes it) at
# E2E_OUT/NAME, in DRIVE, mapped to the Wine drive R:. Skips the scenario when
# not root (mounting needs it). release_small_drive undoes it: call it from the
# scenario's EXIT trap, set before the drive is mapped.
map_small_drive() {
  [[ $(id -u) == 0 ]] || skip "a small drive needs root (mount -t tmpfs); not run"
  DRIVE=$E2E_OUT/$2
  release_small_drive
  mkdir -p "$DRIVE"
  mount -t tmpfs -o "size=$1" tmpfs "$DRIVE" || fail "could not mount a tmpfs at $DRIVE"
  ln -s "$DRIVE" "$WINEPREFIX/dosdevices/r:" || fail "could not map R: to $DRIVE"
}

release_small_drive() {
  [[ -n ${DRIVE:-} ]] || return 0
  rm -f "$WINEPREFIX/dosdevices/r:"
  if mountpoint -q "$DRIVE"; then umount "$DRIVE" 2>/dev/null || umount -l "$DRIVE"; fi
}

# ------------------------------------------------------------------ held files

# hold_open WINDOWS_PATH [--hold-read]: another Wine program holds the file
# open with no sharing (--hold-read: reading it, shared only for reading, so
# that it can still be read and run) until release_hold; it signals through
# files outside drive C:. HOLDER is its process id while it runs (release it
# from the EXIT trap too).
HOLDER=
hold_open() {
  rm -f "$SCENARIO_DIR/ready" "$SCENARIO_DIR/stop"
  local windows_scenario_dir="Z:${SCENARIO_DIR//\//\\}" deadline=$((SECONDS + E2E_TIMEOUT))
  wine "$PLATFORM_CHECKS" "${2:---hold-open}" "$1" "$windows_scenario_dir\\ready" \
    "$windows_scenario_dir\\stop" >>"$SCENARIO_DIR/holder.log" 2>&1 &
  HOLDER=$!
  until [[ -f $SCENARIO_DIR/ready ]]; do
    kill -0 "$HOLDER" 2>/dev/null || fail "the holder ended before it held $1"
    ((SECONDS < deadline)) || fail "the holder did not get hold of $1"
    sleep 0.1
  done
}

# release_hold: the holder lets go and ends; fails when it failed.
release_hold() {
  [[ -n $HOLDER ]] || return 0
  touch "$SCENARIO_DIR/stop"
  local holder=$HOLDER
  HOLDER=
  wait "$holder" || fail "the holder failed"
}

# ------------------------------------------------------------------ drive trees

# drive_tree OUT: every path below the prefix's C: drive with its kind and, for
# a file, a digest of its contents, sorted, into OUT. Left out: Wine's own
# windows/ folder, and the copies the built-in uninstaller runs from in the
# temporary folder (they stay there by design; the guide says so).
drive_tree() {
  "$PYTHON" - "$WINEPREFIX/drive_c" "$1" <<'EOF_PY'
import fnmatch, hashlib, os, sys
root, out = sys.argv[1], sys.argv[2]
lines = []
for top, dirs, files in os.walk(root):
    rel_top = os.path.relpath(top, root)
    if rel_top == ".":
        dirs[:] = [d for d in dirs if d != "windows"]
    for d in dirs:
        rel = os.path.normpath(os.path.join(rel_top, d))
        if not fnmatch.fnmatch(rel, "users/*/Temp/rq_uninstall_*"):
            lines.append("dir  " + rel)
    for f in files:
        rel = os.path.normpath(os.path.join(rel_top, f))
        if fnmatch.fnmatch(rel, "users/*/Temp/rq_uninstall_*"):
            continue
        path = os.path.join(top, f)
        digest = hashlib.sha1(open(path, "rb").read()).hexdigest() if os.path.isfile(path) else "link"
        lines.append("file " + rel + "  " + digest)
with open(out, "w") as handle:
    handle.write("\n".join(sorted(lines)) + "\n")
EOF_PY
}

# expect_drive_tree_as FILE: the drive tree becomes what drive_tree wrote into
# FILE (the uninstaller's last step runs after it has reported, so this waits);
# on failure the differences are in the scenario log.
expect_drive_tree_as() {
  local now=$SCENARIO_DIR/tree.now deadline=$((SECONDS + E2E_TIMEOUT))
  while :; do
    drive_tree "$now"
    cmp -s "$1" "$now" && return 0
    if ((SECONDS >= deadline)); then
      diff "$1" "$now" >&2
      fail "the drive tree differs from $(basename "$1")"
    fi
    sleep 0.5
  done
}

# uninstaller_copies: the folders of the built-in uninstaller's copies in the
# temporary folder, one a line (each holds rq_uninstall.exe).
uninstaller_copies() { ls "$(temp_dir)" 2>/dev/null | grep '^rq_uninstall_'; }

# note_uninstaller_copies: remembers which copies of the built-in uninstaller
# lie in the temporary folder (earlier runs leave theirs there).
note_uninstaller_copies() {
  KNOWN_COPIES=$(uninstaller_copies)
}

# confirm_removal [FINAL_TEXT [CAPTION QUESTION]]: the uninstaller asks
# QUESTION and is answered Yes; its copy's final box (FINAL_TEXT) is answered
# OK. The defaults are the removal project's texts ("RQ Removal is gone.",
# "RQ Removal Removal", "Remove RQ Removal?"). INSTALLER_EXE names the
# uninstaller again after it.
confirm_removal() {
  local final=${1:-RQ Removal is gone.} caption=${2:-RQ Removal Removal} question=${3:-Remove RQ Removal?}
  local uninstaller=$INSTALLER_EXE
  expect_message "$caption" "$question" Yes,No
  press_button Yes
  uninstaller_copy
  INSTALLER_EXE=$UNINSTALLER_COPY
  expect_message "$caption" "$final" OK
  press_button OK
  INSTALLER_EXE=$uninstaller
}

# uninstaller_copy: sets UNINSTALLER_COPY to the file name of the copy the
# built-in uninstaller made of itself since note_uninstaller_copies (waiting
# for it), and UNINSTALLER_COPY_DIR to its folder on the Linux side.
uninstaller_copy() {
  local deadline=$((SECONDS + E2E_TIMEOUT)) name
  while :; do
    while read -r name; do
      if [[ -n $name ]] && ! grep -qxF "$name" <<<"$KNOWN_COPIES" && [[ -f $(temp_dir)/$name/rq_uninstall.exe ]]; then
        UNINSTALLER_COPY=rq_uninstall.exe
        UNINSTALLER_COPY_DIR=$(temp_dir)/$name
        return 0
      fi
    done < <(uninstaller_copies)
    if ((SECONDS >= deadline)); then
      # What the original does instead (a box of its own, a removal in its
      # place, a question still up), and every process, Wine's own included.
      note "no new copy; the temporary folder holds: $(ls -A "$(temp_dir)" | tr '\n' ' ')"
      note_if_ended
      note "the windows of $INSTALLER_EXE:"
      driver list --exe "$INSTALLER_EXE" >&2
      note "the processes:"
      driver processes >&2
      fail "the uninstaller made no copy of itself in $(temp_dir)"
    fi
    sleep 0.1
  done
}

# lnk_field FILE NAME: the value lnkinfo prints for NAME (empty when absent).
lnk_field() {
  lnkinfo "$1" | sed -n "s/^[[:space:]]*$2[[:space:]]*: //p" | head -n 1
}

# ------------------------------------------------------------------ removal projects

# Where the removal projects install, and their uninstaller there.
REMOVAL_DIR='C:\Program Files\RQ Removal'
REMOVAL_UNINSTALLER="$REMOVAL_DIR\\app_uninstall.exe"
# The Start-menu folder of the projects that make one.
removal_menu_dir() {
  printf '%s/drive_c/users/%s/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/RQ Removal' \
    "$WINEPREFIX" "$(whoami)"
}

# build_removal_installer NAME [KEY=VALUE | FILE]...: the project in
# fixtures/removal with these settings added and these files (relative paths,
# each holding its own name), built with the built-in uninstaller; sets FIXTURE.
build_removal_installer() {
  local name=$1 item project=$SCENARIO_DIR/$1
  shift
  rm -rf "$project"
  mkdir -p "$project/lang" "$project/files"
  cp "$FIXTURES/removal/settings.txt" "$project/settings.txt"
  cp "$FIXTURES/removal/en.lng" "$project/lang/en.lng"
  for item in "$@"; do
    if [[ $item == *=* ]]; then
      printf '%s = %s\n' "${item%%=*}" "${item#*=}" >>"$project/settings.txt"
    else
      mkdir -p "$(dirname "$project/files/$item")"
      printf '%s\n' "$item" >"$project/files/$item"
    fi
  done
  build_installer "$project" "$name"
}

# make_blocked_files_fixture: the removal project whose files step fails on its
# third file, since a folder made for the second ("docs/readme.txt") stands
# where the file "docs" goes; packed with the built-in uninstaller, sets FIXTURE.
make_blocked_files_fixture() {
  local settings=$SCENARIO_DIR/settings.txt
  {
    cat "$FIXTURES/removal/settings.txt"
    printf '\r\n[files]\r\napp.txt\t4\t0\r\ndocs/readme.txt\t7\t0\r\ndocs\t5\t0\r\n'
  } >"$settings"
  printf 'app\n' >"$SCENARIO_DIR/app.txt"
  printf 'readme\n' >"$SCENARIO_DIR/readme.txt"
  printf 'docs\n' >"$SCENARIO_DIR/docs"
  make_fixture blocked --settings "$settings" --lang "$FIXTURES/removal/en.lng" --file "$SCENARIO_DIR/app.txt" \
    --file "$SCENARIO_DIR/readme.txt" --file "$SCENARIO_DIR/docs" --uninstaller "$(dirname "$STUB")/uninstaller.exe"
}

# install_removal_fixture: runs FIXTURE through both dialogs with what they
# propose, and answers the success question No.
install_removal_fixture() {
  run_installer "$FIXTURE"
  through_both_dialogs "RQ Removal Setup"
  expect_message "RQ Removal Setup" $'Setup is complete.\r\nStart the program now?' Yes,No
  press_button No
  expect_exit_code 0
}

# run_removal_uninstaller [ARGS]: starts the installed uninstaller.
run_removal_uninstaller() {
  note_uninstaller_copies
  run_installer "$REMOVAL_UNINSTALLER" "$@"
  INSTALLER_EXE=app_uninstall.exe
}

# remove_past_first_pass HELD: holds HELD (a Windows path below the removal
# project's folder) open, starts the silent removal, and returns once app.txt,
# removed last, is gone: the first attempt at every file is over and HELD waits
# for its retries.
remove_past_first_pass() {
  local app deadline
  app=$(unix_path "$REMOVAL_DIR\\app.txt")
  hold_open "$1"
  run_removal_uninstaller /S
  deadline=$((SECONDS + E2E_TIMEOUT))
  while [[ -e $app ]]; do
    ((SECONDS < deadline)) || fail "the removal never took app.txt"
    sleep 0.05
  done
}

# Anything of a removal project that a failed scenario left, removed before a
# scenario starts and after it ends.
remove_removal_leftovers() {
  rm -rf "$(unix_path "$REMOVAL_DIR")" "$(removal_menu_dir)" \
    "$WINEPREFIX/drive_c/users/$(whoami)/Desktop/RQ Removal.lnk"
}
