# A fresh installation whose third file can't be written: a folder made for the
# second file stands where it should go. The files step fails, yet the
# uninstaller is written and recorded all the same; the installer reports the
# failure with a closed log and starts it, and its Yes leaves the drive as it
# was before the installation.
remove_removal_leftovers
trap 'status=$?; remove_removal_leftovers; (exit $status); scenario_exit' EXIT
make_blocked_files_fixture
drive_tree "$SCENARIO_DIR/tree.before"

run_installer "$FIXTURE"
through_both_dialogs "RQ Removal Setup"
expect_message "RQ Removal Setup" "Setup failed." OK
log=$(unix_path "$REMOVAL_DIR\\app_install_log.txt")
expect_log_closed "$log"
grep -qxF $'CreatedFile\t'"$REMOVAL_UNINSTALLER"$'\r' "$log" || fail "the log does not record the uninstaller"
expect_file "$REMOVAL_UNINSTALLER" "$(dirname "$STUB")/uninstaller.exe"
note_uninstaller_copies
press_button OK
expect_exit_code 0

INSTALLER_EXE=app_uninstall.exe
confirm_removal
expect_drive_tree_as "$SCENARIO_DIR/tree.before"
