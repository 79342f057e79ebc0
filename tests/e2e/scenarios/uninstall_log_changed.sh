# While the uninstaller's question is up, another program (on the Linux side,
# which no Windows sharing rule binds) puts a log in its place that also
# records a file the user put into the installation folder. The copy removes
# what the original read and asked about: it reads the log through the
# original's handle, never again by name, so the user's file stays.
remove_removal_leftovers
trap 'status=$?; remove_removal_leftovers; (exit $status); scenario_exit' EXIT
build_removal_installer changed app.txt
install_removal_fixture
mine=$(unix_path "$REMOVAL_DIR\\mine.txt")
printf 'my own notes\n' >"$mine"
log=$(unix_path "$REMOVAL_DIR\\app_install_log.txt")

run_removal_uninstaller
expect_message "RQ Removal Removal" "Remove RQ Removal?" Yes,No
{
  cat "$log"
  printf '[2030-01-01_00:00:00]\r\nCreatedFile\t%s\r\n\r\n' "$REMOVAL_DIR\\mine.txt"
} >"$log.new"
mv "$log.new" "$log"
press_button Yes
uninstaller_copy
INSTALLER_EXE=$UNINSTALLER_COPY
expect_message "RQ Removal Removal" "RQ Removal is gone." OK
press_button OK
INSTALLER_EXE=app_uninstall.exe
expect_exit_code 0
driver wait-ended --exe rq_uninstall.exe --timeout "$E2E_TIMEOUT" || fail "the last step did not end"
[[ -f $mine ]] || fail "the copy removed a file that only the log put in place after the question names"
expect_no_path "$REMOVAL_DIR\\app.txt"
