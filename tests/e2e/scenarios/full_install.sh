# A whole installation: the language dialog, the options dialog with the
# proposed directory, the files, the uninstaller and the log, then the success
# question, answered No.
make_minimal_fixture minimal
run_installer "$FIXTURE"
expect_window --title "Minimal Sample Setup"
language_dialog=$(json_get "$WINDOW_JSON" hwnd)
press_button OK
driver wait-gone --hwnd "$language_dialog" --timeout "$E2E_TIMEOUT" >/dev/null || fail "the language dialog stayed"
expect_window --title "Minimal Sample Setup"
screenshot options_dialog
press_button OK
expect_message "Minimal Sample Setup" $'Setup is complete.\r\nStart the program now?' Yes,No
press_button No
expect_exit_code 0
expect_no_work_dir
expect_file 'C:\Program Files\Minimal Sample\readme.txt' "$FIXTURES/minimal/files/readme.txt"
expect_file 'C:\Program Files\Minimal Sample\readme_uninstall.exe' "$FIXTURES/minimal/uninstaller.bin"
log=$(unix_path 'C:\Program Files\Minimal Sample\readme_install_log.txt')
[[ -f $log ]] || fail "no installation log"
head -c 3 "$log" | cmp -s - <(printf '\xEF\xBB\xBF') || fail "the log does not begin with a byte-order mark"
grep -q $'^CreatedFile\tC:\\\\Program Files\\\\Minimal Sample\\\\readme.txt\r$' "$log" || fail "the log does not record readme.txt"
expect_no_path 'C:\Program Files\Minimal Sample\temp.pack'
rm -rf "$(unix_path 'C:\Program Files\Minimal Sample')"
