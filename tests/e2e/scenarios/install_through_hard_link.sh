# A same-user program put hard links into an installation folder that was
# already there, each to a file outside it (another program's settings): in
# the place of the log, then of a file the update rule writes again. A hard
# link is no reparse point and lies, by its name, where it is named; written
# through, it would change the other file. The installation opens neither:
# it fails with the error report, and the other file keeps its bytes.
VICTIM=$WINEPREFIX/drive_c/rq_e2e_victim.txt
remove_removal_leftovers
cleanup() { rm -f "$VICTIM"; remove_removal_leftovers; }
trap 'status=$?; cleanup; (exit $status); scenario_exit' EXIT
cleanup
echo "another program's settings" >"$VICTIM"
victim_sum=$(sha1sum <"$VICTIM")
build_removal_installer hard_links app.txt cfg.txt
dir=$(unix_path "$REMOVAL_DIR")

# install_over_link NAME: the run with NAME in the folder a hard link to the
# victim; the victim must be as it was when the first box shows.
install_over_link() {
  mkdir -p "$dir"
  ln "$VICTIM" "$dir/$1"
  [[ $(stat -c %h "$VICTIM") == 2 ]] || fail "no hard link $1"
  run_installer "$FIXTURE"
  through_both_dialogs "RQ Removal Setup"
  expect_message "RQ Removal Setup"
  [[ $(sha1sum <"$VICTIM") == "$victim_sum" ]] || fail "written through the hard link $1: $(head -c 200 "$VICTIM")"
  expect_message "RQ Removal Setup" "Setup failed." OK
  press_button OK
}

install_over_link app_install_log.txt
expect_exit_code 0
remove_removal_leftovers

install_over_link cfg.txt
expect_exit_code 0
# The roll-back: the uninstaller this run wrote, asked and answered No.
INSTALLER_EXE=app_uninstall.exe
expect_message "RQ Removal Removal" "Remove RQ Removal?" Yes,No
press_button No
[[ $(sha1sum <"$VICTIM") == "$victim_sum" ]] || fail "the other file was changed"
