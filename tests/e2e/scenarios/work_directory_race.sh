# The same user's ordinary program beside the installer (rq_work_racer) tries,
# while the language dialog and then the options dialog are shown, to rename
# the work directory and to write to, rename and delete each file in it: every
# attempt is refused (the run holds the directory and its files open without
# delete or write sharing), and the installation ends as usual. A Linux process
# is bound by no Windows sharing rule, so a swap from the Linux side is not
# something Wine can stop, and not tried here.
RACER=$SAMPLES/rq_work_racer.exe
[[ -f $RACER ]] || fail "no racer at $RACER (make build)"
TEMP_WIN='C:\users\'"$(whoami)"'\Temp'

# race WHEN: one round of attempts; its report goes to the scenario's log.
race() {
  wine "$RACER" "$TEMP_WIN" >"$SCENARIO_DIR/race_$1.log" 2>&1
  local status=$?
  cat "$SCENARIO_DIR/race_$1.log" >&2
  ((status == 0)) || fail "during the $1: the work directory could be changed (exit $status)"
  grep -q '^refused write .*settings.txt' "$SCENARIO_DIR/race_$1.log" || fail "during the $1: settings.txt was not tried"
}

make_minimal_fixture race
run_installer "$FIXTURE"
expect_window --title "Minimal Sample Setup"
language_dialog=$(json_get "$WINDOW_JSON" hwnd)
race "language dialog"
press_button OK
driver wait-gone --hwnd "$language_dialog" --timeout "$E2E_TIMEOUT" >/dev/null || fail "the language dialog stayed"
expect_window --title "Minimal Sample Setup"
race "options dialog"
press_button OK
expect_message "Minimal Sample Setup" $'Setup is complete.\r\nStart the program now?' Yes,No
press_button No
expect_exit_code 0
expect_no_work_dir
expect_file 'C:\Program Files\Minimal Sample\readme.txt' "$FIXTURES/minimal/files/readme.txt"
[[ -z $(compgen -G "$(temp_dir)/rq_installer_temp_*_moved") ]] || fail "a renamed work directory is left"
rm -rf "$(unix_path 'C:\Program Files\Minimal Sample')"
