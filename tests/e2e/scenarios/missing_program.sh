# After success, Yes to starting a program that is not there: neither the
# installer nor the shell shows anything more, and the installer ends.
DIR_WIN='C:\Program Files\RQ Missing Program'
settings=$SCENARIO_DIR/settings.txt
sed -e 's/^InstallDirectoryName = .*/InstallDirectoryName = RQ Missing Program/' \
  -e 's/^ExecutableFileName = .*/ExecutableFileName = bin\\missing.exe/' "$FIXTURES/minimal/settings.txt" >"$settings"
make_fixture missing --settings "$settings" --lang "$FIXTURES/minimal/en.lng" \
  --file "$FIXTURES/minimal/files/readme.txt" --uninstaller "$FIXTURES/minimal/uninstaller.bin"
rm -rf "$(unix_path "$DIR_WIN")"

run_installer "$FIXTURE"
through_both_dialogs "Minimal Sample Setup"
expect_message "Minimal Sample Setup" $'Setup is complete.\r\nStart the program now?' Yes,No
press_button Yes
# A box of the shell's own would hold the installer open past the deadline.
expect_exit_code 0
expect_no_path "$DIR_WIN\\bin\\missing.exe"
rm -rf "$(unix_path "$DIR_WIN")"
