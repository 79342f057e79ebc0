# What removes nothing, with the exit code a script sees: the question answered
# No (1); the usage box of /? (0); a log that can't be read, held open by
# another program or saved again as UTF-16 (with or without its mark) or in a
# code page, gives one box (2), and with /S no box (2); so does a log whose
# installation folder was renamed since. The drive tree stays as installed
# and no copy of the uninstaller is made; a last unattended run with the log
# as it was removes everything (0).
[[ -f $PLATFORM_CHECKS ]] || fail "no platform checks at $PLATFORM_CHECKS (make build)"
renamed=$(unix_path 'C:\Program Files\RQ Renamed')
rm -rf "$renamed"
remove_removal_leftovers
trap 'status=$?; [[ -z $HOLDER ]] || { touch "$SCENARIO_DIR/stop"; wait "$HOLDER"; }; rm -rf "$renamed"; remove_removal_leftovers; (exit $status); scenario_exit' EXIT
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

# Saved as UTF-16 without its mark, or in a code page (ANSI, its French
# texts' accents then no UTF-8): no log either, one box, 2, the log unchanged.
for form in utf-16-le cp1252; do
  "$PYTHON" - "$LOG_FILE" "$form" <<'EOF_PY'
import sys
path, form = sys.argv[1], sys.argv[2]
text = open(path, "rb").read().decode("utf-8-sig").replace("Remove RQ Removal?", "Désinstaller RQ Removal ?")
open(path, "wb").write(text.encode(form))
EOF_PY
  cp "$LOG_FILE" "$SCENARIO_DIR/log.$form"
  run_removal_uninstaller
  expect_message "Uninstall" $'The installation log could not be read, so nothing was removed:\r\n\r\nC:\\Program Files\\RQ Removal\\app_install_log.txt' OK
  press_button OK
  expect_exit_code 2
  cmp -s "$LOG_FILE" "$SCENARIO_DIR/log.$form" || fail "the $form log was changed"
  cp "$SCENARIO_DIR/log.kept" "$LOG_FILE"
  expect_untouched "$form log"
done

# The installation folder renamed after the installation: its log names the
# old folder, so nothing is removed (one box in the log's language, 2).
mv "$(unix_path "$REMOVAL_DIR")" "$renamed"
note_uninstaller_copies
run_installer 'C:\Program Files\RQ Renamed\app_uninstall.exe'
INSTALLER_EXE=app_uninstall.exe
expect_message "RQ Removal Removal" $'The installation log of RQ Removal names another folder than the one it lies in (was the folder moved or renamed?), so nothing was removed:\r\n\r\nC:\\Program Files\\RQ Renamed\\app_install_log.txt' OK
press_button OK
expect_exit_code 2
mv "$renamed" "$(unix_path "$REMOVAL_DIR")"
expect_untouched "folder renamed"

run_removal_uninstaller /S
expect_exit_code 0
expect_drive_tree_as "$SCENARIO_DIR/tree.before"
