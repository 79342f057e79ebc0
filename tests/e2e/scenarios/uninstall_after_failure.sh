# A failed installation (the desktop shortcut is asked for but not configured,
# after the Start-menu folder and its shortcut were made): the installer
# reports the failure and starts the uninstaller, which asks; after Yes nothing
# of that installation is left, the Start-menu folder included.
remove_removal_leftovers
trap 'status=$?; remove_removal_leftovers; (exit $status); scenario_exit' EXIT
build_removal_installer failed app.txt docs/readme.txt "CreateStartMenuEntry=1" \
  "StartMenuFolderName=RQ Removal" "CreateDesktopItem=1"
drive_tree "$SCENARIO_DIR/tree.before"

run_installer "$FIXTURE"
through_both_dialogs "RQ Removal Setup"
expect_message "RQ Removal Setup" "Setup failed." OK
[[ -f "$(removal_menu_dir)/Uninstall.lnk" ]] || fail "no uninstall shortcut was made before the failure"
note_uninstaller_copies
press_button OK
expect_exit_code 0

INSTALLER_EXE=app_uninstall.exe
confirm_removal
expect_drive_tree_as "$SCENARIO_DIR/tree.before"
