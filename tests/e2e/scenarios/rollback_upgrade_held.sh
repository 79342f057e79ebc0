# An upgrade that meets a file held open by a running program: that file can't
# be replaced, so the files step fails. The uninstaller of the first
# installation stays where it is (the same size), the log is closed, and after
# the report the installer starts it; it asks first, and No leaves everything.
[[ -f $PLATFORM_CHECKS ]] || fail "no platform checks at $PLATFORM_CHECKS (make build)"
remove_removal_leftovers
trap 'status=$?; [[ -z $HOLDER ]] || { touch "$SCENARIO_DIR/stop"; wait "$HOLDER"; }; remove_removal_leftovers; (exit $status); scenario_exit' EXIT
build_removal_installer first app.txt docs/readme.txt
install_removal_fixture

# The second version: the same app.txt (left alone by the update rule), a
# longer readme, which the upgrade has to write.
cp -a "$SCENARIO_DIR/first" "$SCENARIO_DIR/second"
printf 'readme, second version\n' >"$SCENARIO_DIR/second/files/docs/readme.txt"
build_installer "$SCENARIO_DIR/second" second
hold_open "$REMOVAL_DIR\\docs\\readme.txt"

log=$(unix_path "$REMOVAL_DIR\\app_install_log.txt")
run_installer "$FIXTURE"
through_both_dialogs "RQ Removal Setup"
expect_message "RQ Removal Setup" "Setup failed." OK
expect_log_closed "$log"
[[ $(grep -c '^\[[0-9]' "$log") == 2 ]] || fail "the log does not hold the two installations' records"
press_button OK
expect_exit_code 0

INSTALLER_EXE=app_uninstall.exe
expect_message "RQ Removal Removal" "Remove RQ Removal?" Yes,No
press_button No
driver wait-ended --exe app_uninstall.exe --timeout "$E2E_TIMEOUT" || fail "the uninstaller did not end after No"
release_hold
expect_file "$REMOVAL_DIR\\docs\\readme.txt" "$SCENARIO_DIR/first/files/docs/readme.txt"
expect_file "$REMOVAL_DIR\\app.txt"
