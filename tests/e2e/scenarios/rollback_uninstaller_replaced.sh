# A same-user program makes the files step fail (a folder where a file goes)
# and, while the failure box is up, tries to put its own program in place of
# the uninstaller the run just wrote: over it, or by renaming it away. The run
# holds that file from its writing to its start, so both are refused, and OK
# starts the uninstaller the run wrote, never that program.
remove_removal_leftovers
trap 'status=$?; remove_removal_leftovers; (exit $status); scenario_exit' EXIT
make_blocked_files_fixture
uninstaller=$(unix_path "$REMOVAL_UNINSTALLER")

run_installer "$FIXTURE"
through_both_dialogs "RQ Removal Setup"
expect_message "RQ Removal Setup" "Setup failed." OK
expect_file "$REMOVAL_UNINSTALLER" "$(dirname "$STUB")/uninstaller.exe"
if driver replace-file --file "$REMOVAL_UNINSTALLER" --with "Z:${STARTED_MARKER//\//\\}" --timeout 5; then
  note "a same-user program replaced the uninstaller while the failure box was up"
fi
press_button OK
expect_exit_code 0
expect_file "$REMOVAL_UNINSTALLER" "$(dirname "$STUB")/uninstaller.exe"
INSTALLER_EXE=app_uninstall.exe
expect_message "RQ Removal Removal" "Remove RQ Removal?" Yes,No
press_button No
expect_not_started "$uninstaller"
