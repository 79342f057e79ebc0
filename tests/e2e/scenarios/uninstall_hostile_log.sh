# Lines a standard user could add to the log of an installation before an
# administrator removes it, one per run: each names something the
# installation never made (a system file, another program's files and
# folder, the user's documents, the same in other spellings, a device, a
# folder the shell names). The removal goes on as usual; the line is skipped
# and counted in the final box, exit code 0, and the drive tree is as it was
# before installing, what the line names included. A folder the installation
# made inside StartUp goes, and StartUp stays.
remove_removal_leftovers
USER_DIR=$WINEPREFIX/drive_c/users/$(whoami)
MENU_WIN="C:\\users\\$(whoami)\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs"
STARTUP=$USER_DIR/AppData/Roaming/Microsoft/Windows/Start\ Menu/Programs/StartUp
cleanup() {
  rm -rf "$WINEPREFIX/drive_c/OtherApp" "$USER_DIR/Documents/thesis.docx" "$STARTUP/RQ Removal"
  remove_removal_leftovers
}
trap 'status=$?; cleanup; (exit $status); scenario_exit' EXIT
cleanup
mkdir -p "$WINEPREFIX/drive_c/OtherApp/sub" "$STARTUP"
echo "another program's data" >"$WINEPREFIX/drive_c/OtherApp/data.txt"
echo "the user's thesis" >"$USER_DIR/Documents/thesis.docx"
WIN_INI=$WINEPREFIX/drive_c/windows/win.ini
win_ini_before=$(sha1sum "$WIN_INI")
build_removal_installer hostile app.txt sub/a.txt
drive_tree "$SCENARIO_DIR/tree.before"

SKIPPED=$'\r\n\r\nLines of the installation log that name something outside the installation folder and the shortcut folders, or a link, were skipped: 1'
cases=(
  $'CreatedFile\tC:\\windows\\win.ini'
  $'CreatedFile\tC:\\OtherApp\\data.txt'
  $'CreatedFile\tC:\\users\\'"$(whoami)"$'\\Documents\\thesis.docx'
  $'CreatedPath\tC:\\OtherApp\\sub\\'
  $'CreatedFile\tC:/OtherApp/data.txt'
  $'CreatedFile\tC:\\OtherApp\\data.txt.'
  $'CreatedFile\tC:\\OtherApp\\data.txt '
  $'CreatedFile\t\\\\?\\C:\\OtherApp\\data.txt'
  $'CreatedFile\tC:\\Program Files\\RQ Removal\\..\\..\\OtherApp\\data.txt'
  $'CreatedFile\tC:\\Program Files\\RQ Removal\\NUL'
  $'CreatedFile\tC:\\Program Files\\RQ Removal\\COM1'
  $'CreatedPath\t'"$MENU_WIN"$'\\StartUp\\'
)
for line in "${cases[@]}" "made in StartUp"; do
  install_removal_fixture
  expected_done="RQ Removal is gone.$SKIPPED"
  if [[ $line == "made in StartUp" ]]; then
    mkdir -p "$STARTUP/RQ Removal"
    line=$'CreatedPath\t'"$MENU_WIN"$'\\StartUp\\RQ Removal\\'
    expected_done="RQ Removal is gone."
  fi
  # Into the run's record, right after its date line.
  "$PYTHON" - "$(unix_path "$REMOVAL_DIR\\app_install_log.txt")" "$line" <<'EOF_PY'
import re, sys
path, line = sys.argv[1], sys.argv[2]
log = open(path, "rb").read()
date = re.search(rb"\[\d{4}-\d\d-\d\d_\d\d:\d\d:\d\d\]\r\n", log)
open(path, "wb").write(log[:date.end()] + line.encode("utf-8") + b"\r\n" + log[date.end():])
EOF_PY
  note "line: $line"
  run_removal_uninstaller
  confirm_removal "$expected_done"
  expect_exit_code 0
  expect_drive_tree_as "$SCENARIO_DIR/tree.before"
  [[ $(sha1sum "$WIN_INI") == "$win_ini_before" ]] || fail "win.ini changed ($line)"
done
