# A file held open by another program can't go: a removal shows its progress
# window while it waits for the file, lists the file and exits with 1; an
# unattended one (no window, no box) exits with 1 too and leaves that file,
# its folder, the uninstaller and a log that lists only those three; once the
# holder has ended, a second run exits with 0 and nothing of the installation
# is left.
[[ -f $PLATFORM_CHECKS ]] || fail "no platform checks at $PLATFORM_CHECKS (make build)"
remove_removal_leftovers
trap 'status=$?; [[ -z $HOLDER ]] || { touch "$SCENARIO_DIR/stop"; wait "$HOLDER"; }; remove_removal_leftovers; (exit $status); scenario_exit' EXIT
build_removal_installer held app.txt sub/held.txt sub/free.txt
drive_tree "$SCENARIO_DIR/tree.before"
install_removal_fixture

hold_open "$REMOVAL_DIR\\sub\\held.txt"

# With its boxes: while the copy waits for the held file (about two seconds),
# its progress window shows under the uninstaller's title; then it lists the file.
run_removal_uninstaller
expect_message "RQ Removal Removal" "Remove RQ Removal?" Yes,No
driver wait-window --class RqProgressWindow --exe rq_uninstall.exe --timeout "$E2E_TIMEOUT" \
  >"$SCENARIO_DIR/progress.json" &
watcher=$!
press_button Yes
wait "$watcher" || fail "no progress window while the copy waits for the held file"
[[ $(json_get "$(cat "$SCENARIO_DIR/progress.json")" title) == "RQ Removal Removal" ]] ||
  fail "the progress window: $(cat "$SCENARIO_DIR/progress.json")"
original=$INSTALLER_EXE
INSTALLER_EXE=rq_uninstall.exe
expect_message "RQ Removal Removal" $'Left behind:\r\n\r\nC:\\Program Files\\RQ Removal\\sub\\held.txt' OK
press_button OK
INSTALLER_EXE=$original
expect_exit_code 1

run_removal_uninstaller /S
expect_exit_code 1
expect_file "$REMOVAL_DIR\\sub\\held.txt"
expect_file "$REMOVAL_UNINSTALLER"
expect_no_path "$REMOVAL_DIR\\sub\\free.txt"
expect_no_path "$REMOVAL_DIR\\app.txt"
left=$(grep -a '^Created' "$(unix_path "$REMOVAL_DIR\\app_install_log.txt")" | tr -d '\r')
[[ $left == $'CreatedPath\tC:\\Program Files\\RQ Removal\\sub\\\nCreatedFile\tC:\\Program Files\\RQ Removal\\sub\\held.txt\nCreatedFile\tC:\\Program Files\\RQ Removal\\app_uninstall.exe' ]] ||
  fail "the log lists: $left"

release_hold
run_removal_uninstaller /S
expect_exit_code 0
expect_drive_tree_as "$SCENARIO_DIR/tree.before"
