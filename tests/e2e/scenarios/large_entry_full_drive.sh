# An update whose large file (12 MiB, above the size decoded whole) no longer
# fits on its drive: the files block's copy still fits, the new file beside
# the target fills the drive. The run fails, the file that was there stays as
# it was, and neither the new file nor temp.pack is left on the drive. The
# drive is a 24 MiB tmpfs mapped to the Wine drive R:.
trap 'status=$?; release_small_drive; (exit $status); scenario_exit' EXIT
map_small_drive 24m large_entry_drive
APP=$DRIVE/App

project=$SCENARIO_DIR/project
cp -r "$PROJECTS/large_file" "$project"
mkdir -p "$project/files"
"$PYTHON" "$E2E_DIR/big_file.py" "$project/files/data.bin" 12 || fail "no data file"
build_installer "$project" large_drive -l 1

install() {  # TEXT BUTTONS PRESS: the last box, and the button pressed
  run_installer "$FIXTURE"
  through_both_dialogs "Large Sample Setup" 'R:\App'
  expect_message "Large Sample Setup" "$1" "$2"
  press_button "$3"
  expect_exit_code 0
  expect_no_work_dir
}
install $'Setup is complete.\r\nOpen the program now?' Yes,No No
cmp -s "$APP/data.bin" "$project/files/data.bin" || fail "the first installation did not install data.bin"

# An older, smaller data.bin, and the drive filled up to 8 MiB: room for the
# block's copy (3.7 MB), not for the whole file.
printf 'the old data.bin\r\n' >"$SCENARIO_DIR/old.bin"
cp "$SCENARIO_DIR/old.bin" "$APP/data.bin"
avail=$(df -B1 --output=avail "$DRIVE" | tail -n 1)
head -c $((avail - (8 << 20))) /dev/zero >"$DRIVE/filler" || fail "could not fill the drive"
note "free on R: before the update: $(df -B1 --output=avail "$DRIVE" | tail -n 1) bytes"

install "Setup failed." OK OK
cmp -s "$APP/data.bin" "$SCENARIO_DIR/old.bin" || fail "the full drive changed the existing data.bin"
left=$(ls -A "$APP" | grep -v -x -e data.bin -e data_uninstall.exe -e data_install_log.txt)
[[ -z $left ]] || fail "left on the drive: $left"
expect_log_closed "$APP/data_install_log.txt"
rm -rf "$APP" "$DRIVE/filler" "$project"
