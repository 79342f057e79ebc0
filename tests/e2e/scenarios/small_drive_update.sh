# A reinstall onto a small drive that has filled up since the first
# installation: the files block's copy comes up short, so the run fails with
# "Message_Result_Error" instead of the success question, closes the log with
# its empty line, leaves no temp.pack filling the drive, and starts the first
# installation's uninstaller, which lies there whole (this run left it alone). The drive is a 4 MiB tmpfs
# mapped to the Wine drive R:.
# Then a first installation whose uninstaller no longer fits: this run wrote
# it short, so the roll-back does not start it, although the part written
# would still run (the program comes first, padding makes up the rest).
trap 'status=$?; release_small_drive; (exit $status); scenario_exit' EXIT
map_small_drive 4m small_drive
APP=$DRIVE/App

# One file of 1 MiB, which doesn't compress; the uninstaller records its start.
head -c 1048576 /dev/urandom >"$SCENARIO_DIR/big.bin"
settings=$SCENARIO_DIR/settings.txt
sed -e 's/^ExecutableFileName = .*/ExecutableFileName = big.bin/' -e '/^readme.txt/d' \
  "$FIXTURES/minimal/settings.txt" >"$settings"
printf 'big.bin\t1048576\t0\n' >>"$settings"
make_fixture small_drive --settings "$settings" --lang "$FIXTURES/minimal/en.lng" \
  --file "$SCENARIO_DIR/big.bin" --uninstaller "$STARTED_MARKER"

run_installer "$FIXTURE"
through_both_dialogs "Minimal Sample Setup" 'R:\App'
expect_message "Minimal Sample Setup" $'Setup is complete.\r\nStart the program now?' Yes,No
press_button No
expect_exit_code 0
cmp -s "$APP/big.bin" "$SCENARIO_DIR/big.bin" || fail "the first installation did not install big.bin"
[[ -f $APP/big_uninstall.exe ]] || fail "the first installation wrote no uninstaller"

# Fill the drive up to 256 KiB, far less than the files block needs.
avail=$(df -B1 --output=avail "$DRIVE" | tail -n 1)
head -c $((avail - 262144)) /dev/zero >"$DRIVE/filler" || fail "could not fill the drive"
note "free on R: before the update: $(df -B1 --output=avail "$DRIVE" | tail -n 1) bytes"

install_expecting_failure "$FIXTURE" "Minimal Sample Setup" 'R:\App'
expect_no_work_dir
[[ ! -e $APP/temp.pack ]] || fail "temp.pack was left on the drive ($(stat -c %s "$APP/temp.pack") bytes)"
expect_started "$APP/big_uninstall.exe"
expect_log_closed "$APP/big_install_log.txt"

# The drive with 256 KiB free again: the small files and their pack copy fit,
# the 2 MiB uninstaller does not.
rm -rf "$APP" "$DRIVE/filler"
cp "$STARTED_MARKER" "$SCENARIO_DIR/padded_uninstaller.exe"
head -c 2097152 /dev/urandom >>"$SCENARIO_DIR/padded_uninstaller.exe"
make_fixture cut_uninstaller --settings "$FIXTURES/minimal/settings.txt" --lang "$FIXTURES/minimal/en.lng" \
  --file "$FIXTURES/minimal/files/readme.txt" --uninstaller "$SCENARIO_DIR/padded_uninstaller.exe"
avail=$(df -B1 --output=avail "$DRIVE" | tail -n 1)
head -c $((avail - 262144)) /dev/zero >"$DRIVE/filler" || fail "could not fill the drive"

install_expecting_failure "$FIXTURE" "Minimal Sample Setup" 'R:\App'
size=$(stat -c %s "$APP/readme_uninstall.exe") || fail "no uninstaller was written"
((size > 0 && size < $(stat -c %s "$SCENARIO_DIR/padded_uninstaller.exe"))) || fail "the uninstaller is $size bytes, not cut short"
expect_not_started "$APP/readme_uninstall.exe"
expect_log_closed "$APP/readme_install_log.txt"
grep -qxF $'CreatedFile\tR:\\App\\readme_uninstall.exe\r' "$APP/readme_install_log.txt" ||
  fail "the cut-short uninstaller is not recorded"
