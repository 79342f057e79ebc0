# The keyboard rules of both dialogs, with real key presses through X on the
# focused control. Language dialog: Escape does nothing, Return confirms also
# with Cancel focused. Options dialog (the proposed directory is missing and the
# creation question is on, so each directory check shows that question, which
# is answered No): Return in the directory field checks, a second Return after
# the refusal checks again, Return on the choose button checks (no chooser),
# Return on Cancel cancels; Escape cancels on the OK button and in the
# Start-menu folder field.
command -v xdotool >/dev/null || fail "no xdotool"
TITLE="Keys Check Setup"
QUESTION=$'The folder does not exist.\r\nCreate it?'
make_fixture keys --settings "$FIXTURES/keys/settings.txt" --lang "$FIXTURES/minimal/en.lng" \
  --file "$FIXTURES/minimal/files/readme.txt" --uninstaller "$FIXTURES/minimal/uninstaller.bin"

# keys KEY...: typed into the installer's only window, on its focused control.
keys() {
  local wid
  wid=$(xdotool search --onlyvisible --name "^$TITLE\$" | head -n 1)
  [[ -n $wid ]] || fail "xdotool finds no window $TITLE"
  xdotool windowfocus --sync "$wid" || fail "could not focus $TITLE"
  xdotool key --delay 50 "$@" || fail "xdotool key $* failed"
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

# The language dialog: Escape first (nothing happens, so the Return after it
# reaches the same dialog), then Return with Cancel focused confirms.
start_at_options() {
  run_installer "$FIXTURE"
  expect_window --title "$TITLE"
  local language_dialog
  language_dialog=$(json_get "$WINDOW_JSON" hwnd)
  keys Escape Tab Return
  driver wait-gone --hwnd "$language_dialog" --timeout "$E2E_TIMEOUT" >/dev/null || fail "the language dialog stayed"
  expect_window --title "$TITLE"
}

expect_cancelled() {
  expect_exit_code 0
  expect_no_work_dir
  expect_no_path 'C:\Program Files\RQ Keys Check'
}

# Focus starts on OK; Tab order: directory field, choose button, two options,
# Start-menu box, (folder field when enabled), desktop box, OK, Cancel.
start_at_options
keys Tab Tab Return          # OK -> Cancel -> directory field
expect_refused_check
keys Return                  # the field kept the focus: a second check
expect_refused_check
keys Tab Return              # the choose button
expect_refused_check
keys shift+Tab shift+Tab Return  # back over the field to Cancel
expect_cancelled

start_at_options
keys Escape                  # on OK
expect_cancelled

start_at_options
keys shift+Tab shift+Tab space Tab Escape  # tick the Start-menu box, into its folder field
expect_cancelled
