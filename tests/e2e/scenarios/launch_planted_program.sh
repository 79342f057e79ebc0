# A same-user program put a file of the program's size where the installation's
# program goes (app.exe, the one "Start the program now?" starts), before an
# installation into that folder. Size and date alone would keep it under the
# update rule, and the elevated run would start it. The program the success
# question starts is kept only when it is byte for byte the one the setup
# carries: here it is written over, and Yes starts the run's own program,
# never the planted one.
remove_removal_leftovers
trap 'status=$?; remove_removal_leftovers; (exit $status); scenario_exit' EXIT
real=$SAMPLES/rq_sample_dialog.exe
settings=$SCENARIO_DIR/settings.txt
{
  sed -e 's/^ExecutableFileName = .*/ExecutableFileName = app.exe/' "$FIXTURES/removal/settings.txt"
  printf '\r\n[files]\r\napp.exe\t%s\t0\r\n' "$(stat -c %s "$real")"
} >"$settings"
cp "$real" "$SCENARIO_DIR/app.exe"
make_fixture planted_program --settings "$settings" --lang "$FIXTURES/removal/en.lng" \
  --file "$SCENARIO_DIR/app.exe" --uninstaller "$(dirname "$STUB")/uninstaller.exe"

program=$(unix_path "$REMOVAL_DIR\\app.exe")
mkdir -p "$(dirname "$program")"
cp "$STARTED_MARKER" "$program"
truncate -s "$(stat -c %s "$real")" "$program"
touch -d '2030-01-01' "$program"
[[ $(stat -c %s "$program") == $(stat -c %s "$real") ]] || fail "the planted program is not of the program's size"

run_installer "$FIXTURE"
through_both_dialogs "RQ Removal Setup"
expect_message "RQ Removal Setup" $'Setup is complete.\r\nStart the program now?' Yes,No
press_button Yes
expect_exit_code 0
INSTALLER_EXE=app.exe
if ! WINDOW_JSON=$(driver wait-window --exe app.exe --title '^Sample dialog$' --timeout "$E2E_TIMEOUT"); then
  expect_not_started "$program"
  fail "the run's own program was not started"
fi
driver close --hwnd "$(json_get "$WINDOW_JSON" hwnd)" >/dev/null || fail "the program's window could not be closed"
expect_not_started "$program"
cmp -s "$program" "$real" || fail "the planted program was kept"
