# What removes nothing, with the exit code a script sees: the question answered
# No (1); the usage box of /? (0); a log that can't be read, held open by
# another program or saved again as UTF-16, gives one box (2), and with /S no
# box (2). The drive tree stays as installed and no copy of the uninstaller is
# made; a last unattended run with the log as it was removes everything (0).
[[ -f $PLATFORM_CHECKS ]] || fail "no platform checks at $PLATFORM_CHECKS (make build)"
remove_removal_leftovers
trap 'status=$?; [[ -z $HOLDER ]] || { touch "$SCENARIO_DIR/stop"; wait "$HOLDER"; }; remove_removal_leftovers; (exit $status); scenario_exit' EXIT
build_removal_installer refusals app.txt sub/a.txt
drive_tree "$SCENARIO_DIR/tree.before"
install_removal_fixture
drive_tree "$SCENARIO_DIR/tree.installed"
LOG_FILE=$(unix_path "$REMOVAL_DIR\\app_install_log.txt")
cp "$LOG_FILE" "$SCENARIO_DIR/log.kept"

# Nothing happened: the tree is as installed and no copy was made since note_uninstaller_copies.
expect_untouched() {
  drive_tree "$SCENARIO_DIR/tree.now"
  cmp -s "$SCENARIO_DIR/tree.installed" "$SCENARIO_DIR/tree.now" ||
    { diff "$SCENARIO_DIR/tree.installed" "$SCENARIO_DIR/tree.now" >&2; fail "$1: the drive tree changed"; }
  local copies
  copies=$(uninstaller_copies)
  [[ $copies == "$KNOWN_COPIES" ]] || fail "$1: the uninstaller made a copy of itself"
}

run_removal_uninstaller
expect_message "RQ Removal Removal" "Remove RQ Removal?" Yes,No
press_button No
expect_exit_code 1
expect_untouched "answered No"

run_removal_uninstaller '/?'
expect_message "Uninstall"
[[ $(json_get "$MESSAGE_JSON" text) == *'/S or --quiet'* ]] || fail "the usage box says: $MESSAGE_JSON"
press_button OK
expect_exit_code 0
expect_untouched "/?"

# Held open with no sharing by another Wine program (signals through files outside drive C:).
hold_open "$REMOVAL_DIR\\app_install_log.txt"
run_removal_uninstaller
expect_message "Uninstall" $'The installation log could not be read, so nothing was removed:\r\n\r\nC:\\Program Files\\RQ Removal\\app_install_log.txt' OK
press_button OK
expect_exit_code 2
run_removal_uninstaller /S
expect_exit_code 2
expect_untouched "log held open"
release_hold

# Saved again as UTF-16 by an editor: no log this uninstaller reads.
"$PYTHON" - "$LOG_FILE" <<'EOF_PY'
import sys
path = sys.argv[1]
text = open(path, "rb").read().decode("utf-8-sig")
open(path, "wb").write(b"\xff\xfe" + text.encode("utf-16-le"))
EOF_PY
cp "$LOG_FILE" "$SCENARIO_DIR/log.utf16"
run_removal_uninstaller /S
expect_exit_code 2
cmp -s "$LOG_FILE" "$SCENARIO_DIR/log.utf16" || fail "the UTF-16 log was changed"
cp "$SCENARIO_DIR/log.kept" "$LOG_FILE"
expect_untouched "UTF-16 log"

run_removal_uninstaller /S
expect_exit_code 0
expect_drive_tree_as "$SCENARIO_DIR/tree.before"
