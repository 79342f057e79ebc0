# The keyboard rules of both dialogs, with real key presses through X on the
# focused control (each key's target is checked first). Language dialog: Escape
# does nothing, Return confirms also with Cancel focused and on the list,
# including the opened list after an arrow key picked the second language.
# Options dialog (the proposed directory is missing and the creation question
# is on, so each directory check shows that question, which is answered No):
# Return in the directory field checks, a second Return after the refusal
# checks again, Return on the choose button checks (no chooser), Return in the
# Start-menu folder field checks, Return on Cancel cancels; Escape cancels on
# the OK button, in the directory field, on the choose button, on a check box
# and in the Start-menu folder field.
command -v xdotool >/dev/null || fail "no xdotool"
TITLE="Keys Check Setup"
QUESTION=$'The folder does not exist.\r\nCreate it?'
sed -e 's/^Language = .*/Language = Deutsch/' -e 's/^InstallTitle = .*/InstallTitle = {{ApplicationTitle}} Einrichtung/' \
  "$FIXTURES/minimal/en.lng" >"$SCENARIO_DIR/de.lng"
sed 's/^Languages = en$/Languages = en de\nStartMenuFolderName = RQ Keys Folder/' "$FIXTURES/keys/settings.txt" \
  >"$SCENARIO_DIR/settings.txt"
make_fixture keys --settings "$SCENARIO_DIR/settings.txt" --lang "$FIXTURES/minimal/en.lng" \
  --lang "$SCENARIO_DIR/de.lng" --file "$FIXTURES/minimal/files/readme.txt" \
  --uninstaller "$FIXTURES/minimal/uninstaller.bin"

# keys KEY...: typed into the installer's only window, on its focused control.
keys() {
  local wid
  wid=$(xdotool search --onlyvisible --name "^$TITLE\$" | head -n 1)
  [[ -n $wid ]] || fail "xdotool finds no window $TITLE"
  xdotool windowfocus --sync "$wid" || fail "could not focus $TITLE"
  xdotool key --delay 50 "$@" || fail "xdotool key $* failed"
}

# expect_focus TEXT: the control with this text has the keyboard focus.
expect_focus() {
  local deadline=$((SECONDS + E2E_TIMEOUT)) window focused
  while :; do
    window=$(driver wait-window --exe "$INSTALLER_EXE" --title "^$TITLE\$" --timeout "$E2E_TIMEOUT") ||
      fail "no window $TITLE"
    focused=$("$PYTHON" -c 'import json, sys
print(",".join(c["text"] for c in json.loads(sys.argv[1])["controls"] if c["focused"]))' "$window")
    [[ $focused == "$1" ]] && return
    ((SECONDS < deadline)) || fail "the focus is on \"$focused\", not on \"$1\""
    sleep 0.1
  done
}

# The options dialog is back on its own and takes keys again.
expect_dialog_alone() {
  local deadline=$((SECONDS + E2E_TIMEOUT)) windows
  while :; do
    windows=$(driver list --exe "$INSTALLER_EXE")
    [[ $(grep -c . <<<"$windows") == 1 && $windows == *'"enabled":true'* ]] && return
    ((SECONDS < deadline)) || fail "the options dialog is not alone and enabled: $windows"
    sleep 0.1
  done
}

# A refused check: the question, answered No, and the dialog stays.
expect_refused_check() {
  expect_message "$TITLE" "$QUESTION" Yes,No
  press_button No --class '#32770'
  expect_dialog_alone
}

# start_at_options FOCUS [KEY...]: the language dialog, Escape first (nothing
# happens, so the keys after it reach the same dialog), then the keys that move
# the focus to the control showing FOCUS, and Return there confirms.
start_at_options() {
  local focus=$1 language_dialog
  shift
  run_installer "$FIXTURE"
  expect_window --title "$TITLE"
  language_dialog=$(json_get "$WINDOW_JSON" hwnd)
  expect_focus OK
  keys Escape "$@"
  expect_focus "$focus"
  keys Return
  driver wait-gone --hwnd "$language_dialog" --timeout "$E2E_TIMEOUT" >/dev/null || fail "the language dialog stayed"
  expect_window --title "$TITLE"
  expect_focus OK
}

expect_cancelled() {
  expect_exit_code 0
  expect_no_work_dir
  expect_no_path 'C:\Program Files\RQ Keys Check'
}

# Options dialog, focus on OK; Tab order: directory field, choose button, the
# option that is on (the other is no tab stop), Start-menu box, (folder field
# when enabled), desktop box, OK, Cancel.
start_at_options Cancel Tab
keys Tab Tab                 # OK -> Cancel -> directory field
expect_focus 'C:\Program Files\RQ Keys Check'
keys Return
expect_refused_check
keys Return                  # the field kept the focus: a second check
expect_refused_check
keys Tab                     # the choose button
expect_focus ...
keys Return
expect_refused_check
keys shift+Tab shift+Tab     # back over the field to Cancel
expect_focus Cancel
keys Return
expect_cancelled

start_at_options English Tab Tab  # the language list
keys Escape                  # on OK
expect_cancelled

start_at_options OK
keys Tab Tab
expect_focus 'C:\Program Files\RQ Keys Check'
keys Escape
expect_cancelled

start_at_options Cancel Tab
keys Tab Tab Tab
expect_focus ...
keys Escape
expect_cancelled

start_at_options OK
keys shift+Tab               # the desktop box
expect_focus 'Desktop shortcut'
keys Escape
expect_cancelled

start_at_options OK
keys shift+Tab shift+Tab space Tab  # tick the Start-menu box, into its folder field
expect_focus 'RQ Keys Folder'
keys Return
expect_refused_check
keys Escape
expect_cancelled

# The opened list: the arrow key picks the second language, which is loaded
# at once; Return confirms it and the options dialog comes in that language.
run_installer "$FIXTURE"
expect_window --title "$TITLE"
keys Tab Tab
expect_focus English
keys alt+Down Down Return
TITLE="Keys Check Einrichtung"
expect_window --title "^$TITLE\$"
keys Escape
expect_cancelled
