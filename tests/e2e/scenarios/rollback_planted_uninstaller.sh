# A same-user program put a file of the uninstaller's size where the
# installation's uninstaller goes, before the installation, and makes its files
# step fail (a folder where a file goes). The size alone does not keep that
# file: the run writes its own uninstaller over it and records it, and the
# roll-back starts that one, never the planted program.
remove_removal_leftovers
trap 'status=$?; remove_removal_leftovers; (exit $status); scenario_exit' EXIT
make_blocked_files_fixture
built_in=$(dirname "$STUB")/uninstaller.exe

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
