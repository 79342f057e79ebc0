# The roll-back after a failed shortcut step. The Start-menu folder
# "RQ Rollback Apps\Tool?" can't be made whole: its first level is made, then
# "Tool?" fails. The log names the level that was made, so that the uninstaller
# removes it, and the uninstaller is started: first the one this run wrote,
# then, on a second run, the same one left in place (this run did not write
# it). An uninstaller that is no program at all is started too, and the shell
# shows no box of its own about it: the installer ends after its one report.
TITLE="Minimal Sample Setup"
DIR_WIN='C:\RQ Rollback'
DIR=$(unix_path "$DIR_WIN")
PROGRAMS=$(unix_path 'C:\users')/$(whoami)/AppData/Roaming/Microsoft/Windows/'Start Menu'/Programs
clean_up() { rm -rf "$DIR" "$PROGRAMS/RQ Rollback Apps"; }
trap 'status=$?; clean_up; (exit $status); scenario_exit' EXIT
clean_up
settings=$SCENARIO_DIR/settings.txt
sed -e 's/^CreateStartMenuEntry = .*/CreateStartMenuEntry = 1/' \
  -e 's/^Languages = en/&\nStartMenuFolderName = RQ Rollback Apps\\Tool?/' "$FIXTURES/minimal/settings.txt" >"$settings"
make_fixture not_a_program --settings "$settings" --lang "$FIXTURES/minimal/en.lng" \
  --file "$FIXTURES/minimal/files/readme.txt" --uninstaller "$FIXTURES/minimal/uninstaller.bin"
NOT_A_PROGRAM=$FIXTURE
make_fixture marker --settings "$settings" --lang "$FIXTURES/minimal/en.lng" \
  --file "$FIXTURES/minimal/files/readme.txt" --uninstaller "$STARTED_MARKER"

failed_run() {
  install_expecting_failure "$1" "$TITLE" "$DIR_WIN"
  expect_log_closed "$DIR/readme_install_log.txt"
}

failed_run "$FIXTURE"
expect_started "$DIR/readme_uninstall.exe"
[[ -d "$PROGRAMS/RQ Rollback Apps" && ! -e "$PROGRAMS/RQ Rollback Apps/Tool?" ]] ||
  fail "the Start-menu folder's first level is not there alone"
programs_win='C:\users\'$(whoami)'\AppData\Roaming\Microsoft\Windows\Start Menu\Programs'
grep -qxF $'CreatedPath\t'"$programs_win"$'\\RQ Rollback Apps\\\r' "$DIR/readme_install_log.txt" ||
  fail "the log does not name the Start-menu folder that was made"

# The same size: left in place, not written (the log records a written one).
failed_run "$FIXTURE"
[[ $(grep -cxF $'CreatedFile\t'"$DIR_WIN"$'\\readme_uninstall.exe\r' "$DIR/readme_install_log.txt") == 1 ]] ||
  fail "the second run wrote the uninstaller again"
expect_started "$DIR/readme_uninstall.exe"

# Another size: this run writes it, whole, and it is not a program.
failed_run "$NOT_A_PROGRAM"
cmp -s "$DIR/readme_uninstall.exe" "$FIXTURES/minimal/uninstaller.bin" || fail "the uninstaller was not replaced"
