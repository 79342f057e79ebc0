# A same-user program put a file of the uninstaller's size where the
# installation's uninstaller goes, before the installation, and makes its files
# step fail (a folder where a file goes). The size alone does not keep that
# file: the run writes its own uninstaller over it and records it, and the
# roll-back starts that one, never the planted program.
remove_removal_leftovers
trap 'status=$?; remove_removal_leftovers; (exit $status); scenario_exit' EXIT
settings=$SCENARIO_DIR/settings.txt
{
  cat "$FIXTURES/removal/settings.txt"
  printf '\r\n[files]\r\napp.txt\t4\t0\r\ndocs/readme.txt\t7\t0\r\ndocs\t5\t0\r\n'
} >"$settings"
printf 'app\n' >"$SCENARIO_DIR/app.txt"
printf 'readme\n' >"$SCENARIO_DIR/readme.txt"
printf 'docs\n' >"$SCENARIO_DIR/docs"
built_in=$(dirname "$STUB")/uninstaller.exe
make_fixture blocked --settings "$settings" --lang "$FIXTURES/removal/en.lng" --file "$SCENARIO_DIR/app.txt" \
  --file "$SCENARIO_DIR/readme.txt" --file "$SCENARIO_DIR/docs" --uninstaller "$built_in"

uninstaller=$(unix_path "$REMOVAL_UNINSTALLER")
mkdir -p "$(dirname "$uninstaller")"
cp "$STARTED_MARKER" "$uninstaller"
truncate -s "$(stat -c %s "$built_in")" "$uninstaller"
[[ $(stat -c %s "$uninstaller") == $(stat -c %s "$built_in") ]] || fail "the planted program is not of the uninstaller's size"

run_installer "$FIXTURE"
through_both_dialogs "RQ Removal Setup"
expect_message "RQ Removal Setup" "Setup failed." OK
expect_file "$REMOVAL_UNINSTALLER" "$built_in"
log=$(unix_path "$REMOVAL_DIR\\app_install_log.txt")
grep -qxF $'CreatedFile\t'"$REMOVAL_UNINSTALLER"$'\r' "$log" || fail "the log does not record the uninstaller written over the planted file"
press_button OK
expect_exit_code 0
INSTALLER_EXE=app_uninstall.exe
expect_message "RQ Removal Removal" "Remove RQ Removal?" Yes,No
press_button No
expect_not_started "$uninstaller"
