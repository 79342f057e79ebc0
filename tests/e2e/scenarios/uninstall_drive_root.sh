# Installed into the root of a drive (U:, mapped to a folder), where the log
# records every path with a doubled separator (U:\\app.txt) while the
# uninstaller started there knows itself as U:\app_uninstall.exe; removed
# unattended through the uninstall shortcut's target: exit code 0, nothing is
# left on the drive but its root, and drive C: is as it was (the Start-menu
# folder gone).
DRIVE=$SCENARIO_DIR/drive
LINK=$WINEPREFIX/dosdevices/u:
remove_removal_leftovers
trap 'status=$?; rm -f "$LINK"; remove_removal_leftovers; (exit $status); scenario_exit' EXIT
rm -rf "$DRIVE"
mkdir -p "$DRIVE"
ln -sfn "$DRIVE" "$LINK" || fail "could not map U: to $DRIVE"
build_removal_installer root app.txt sub/b.txt "CreateStartMenuEntry=1" "StartMenuFolderName=RQ Removal"
drive_tree "$SCENARIO_DIR/tree.before"

run_installer "$FIXTURE"
through_both_dialogs "RQ Removal Setup" 'U:\'
expect_message "RQ Removal Setup" $'Setup is complete.\r\nStart the program now?' Yes,No
press_button No
expect_exit_code 0
grep -aq $'^CreatedFile\tU:\\\\\\\\app_uninstall.exe\r$' "$DRIVE/app_install_log.txt" ||
  fail "the log does not record U:\\\\app_uninstall.exe"

uninstaller=$(lnk_field "$(removal_menu_dir)/Uninstall.lnk" "Local path")
[[ $uninstaller == 'U:\app_uninstall.exe' ]] || fail "the uninstall shortcut points at '$uninstaller'"
note_uninstaller_copies
run_installer "$uninstaller" /S
INSTALLER_EXE=app_uninstall.exe
expect_exit_code 0
expect_drive_tree_as "$SCENARIO_DIR/tree.before"
# The uninstaller and the log go just after the exit code arrives.
deadline=$((SECONDS + E2E_TIMEOUT))
until [[ -z $(ls -A "$DRIVE") ]]; do
  ((SECONDS < deadline)) || fail "left on U:: $(cd "$DRIVE" && find . -mindepth 1 | tr '\n' ' ')"
  sleep 0.2
done
[[ -d $DRIVE && -L $LINK ]] || fail "the drive's root is gone"
