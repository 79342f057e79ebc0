# The Win32 windowing backend on a real window: one control of each kind with
# the classes and states it was given; a pressed button, Return and Escape
# shortcuts, Tab and Shift+Tab moving the focus (passing a disabled control and
# the label, wrapping at both ends), and the close request, all as the events
# the program logs. A second run ends on its "Done" button; a third opens the
# folder chooser at C:\windows (chosen with OK, the window disabled meanwhile)
# and at no folder (cancelled).
WINDOW_CHECKS=$(dirname "$PLATFORM_CHECKS")/window_checks.exe
[[ -f $WINDOW_CHECKS ]] || fail "no window checks at $WINDOW_CHECKS (make build)"
command -v xdotool >/dev/null || fail "no xdotool"
TITLE="RQ Window Check"
LOG_DIR=$WINEPREFIX/drive_c/rq_e2e/$SCENARIO
mkdir -p "$LOG_DIR"

# start_checks NAME [browse]: runs the program logging to NAME.log; waits for its window.
start_checks() {
  EVENT_LOG=$LOG_DIR/$1.log
  rm -f "$EVENT_LOG"
  run_installer "$WINDOW_CHECKS" "C:\\rq_e2e\\$SCENARIO\\$1.log" "${@:2}"
  expect_window --title "$TITLE"
  wait_line ready
}

log_lines() { tr -d '\r' <"$EVENT_LOG" 2>/dev/null; }

# wait_line LINE: the log gets this exact line.
wait_line() {
  local deadline=$((SECONDS + E2E_TIMEOUT))
  until log_lines | grep -qxF -- "$1"; do
    ((SECONDS < deadline)) || fail "no line '$1' in the log: $(log_lines | tr '\n' '|')"
    sleep 0.1
  done
}

# keys KEY...: typed into the window, as a user would.
keys() {
  local wid
  wid=$(xdotool search --onlyvisible --name "^$TITLE\$" | head -n 1)
  [[ -n $wid ]] || fail "xdotool finds no window $TITLE"
  xdotool windowfocus --sync "$wid" || fail "could not focus $TITLE"
  xdotool key --delay 50 "$@" || fail "xdotool key $* failed"
}

# expect_command KEY... -- LINE: the keys end in a shortcut; its command line,
# the next one the log gets, is "command LINE".
expect_command() {
  local before deadline=$((SECONDS + E2E_TIMEOUT)) args=()
  while [[ $1 != -- ]]; do args+=("$1"); shift; done
  before=$(log_lines | grep -c '^command ')
  keys "${args[@]}"
  until (($(log_lines | grep -c '^command ') > before)); do
    ((SECONDS < deadline)) || fail "no command after ${args[*]}: $(log_lines | tr '\n' '|')"
    sleep 0.1
  done
  local got
  got=$(log_lines | grep '^command ' | sed -n "$((before + 1))p")
  [[ $got == "command $2" ]] || fail "after ${args[*]}: '$got', expected 'command $2'"
}

start_checks first
note "log: $(log_lines | tr '\n' '|')"
! log_lines | grep -q '^check failed' || fail "$(log_lines | grep '^check failed')"

"$PYTHON" - "$WINDOW_JSON" <<'EOF' || fail "the window's controls are not as created"
import json, sys
window = json.loads(sys.argv[1])
controls = {c["text"]: c for c in window["controls"] if c["text"]}
want = {
    "Window check": {"class": "Static"},
    "First radio": {"class": "Button", "kind": "radio", "checked": 0},
    "Second radio": {"class": "Button", "kind": "radio", "checked": 1},
    "Check box": {"class": "Button", "kind": "check", "checked": 1, "enabled": False},
    "Edited": {"class": "Edit"},
    "Done": {"class": "Button", "kind": "push"},
    "Other": {"class": "Button", "kind": "push", "enabled": True},
}
problems = [f"{text}: {key} {controls.get(text, {}).get(key)!r}, expected {value!r}"
            for text, fields in want.items() for key, value in fields.items()
            if controls.get(text, {}).get(key) != value]
lists = [c for c in window["controls"] if c["class"] == "ComboBox"]
if len(lists) != 1 or lists[0]["items"] != ["First item", "Second item"] or lists[0]["selected"] != 1:
    problems.append(f"drop-down list: {lists}")
if len(window["controls"]) != 8:
    problems.append(f"{len(window['controls'])} controls, expected 8")
print("\n".join(problems), file=sys.stderr)
sys.exit(1 if problems else 0)
EOF

press_button Other --title "$TITLE"
wait_line "control Other"

expect_command Return -- "7 focus Done"
expect_command Tab Return -- "7 focus Other"
expect_command Tab Return -- "7 focus List"            # wraps, the label takes no Tab
expect_command shift+Tab Return -- "7 focus Other"     # wraps backwards
expect_command shift+Tab shift+Tab shift+Tab Return -- "7 focus Second radio"  # the disabled check box is passed
expect_command Escape -- "9 focus Second radio"        # the second binding of Escape replaced the first

keys alt+F4
wait_line close
expect_exit_code 0
wait_line end

start_checks second
press_button Done --title "$TITLE"
wait_line "control Done"
expect_exit_code 0
wait_line end

# browser_shown EDIT_TEXT: the folder chooser is open with this folder name in
# its field, and the check's window is disabled behind it.
browser_shown() {
  local browser main
  browser=$(driver wait-window --class '#32770' --title 'Browse for Folder' --exe "$INSTALLER_EXE" \
    --timeout "$E2E_TIMEOUT") || fail "no folder chooser"
  note "chooser: $browser"
  main=$(driver list --title "$TITLE" --exe "$INSTALLER_EXE")
  [[ $(json_get "$main" enabled) == false ]] || fail "the window is enabled behind the chooser: $main"
  "$PYTHON" - "$browser" "$1" <<'EOF' || fail "the chooser's folder field is not '$1'"
import json, sys
fields = [c["text"] for c in json.loads(sys.argv[1])["controls"] if c["class"] == "Edit"]
sys.exit(0 if fields == [sys.argv[2]] else 1)
EOF
}

start_checks browse browse
browser_shown windows
press_button OK --class '#32770'
wait_line 'folder C:\windows'
browser_shown Desktop  # no initial folder: the root, the desktop
press_button Cancel --class '#32770'
wait_line 'folder '
wait_line 'enabled 1'
expect_exit_code 0
wait_line end
