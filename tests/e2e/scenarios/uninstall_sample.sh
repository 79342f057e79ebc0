# The sample, built with the built-in uninstaller, installed with a nested
# Start-menu folder ("Vendor\App") and a desktop shortcut, then removed through
# the program the Start-menu uninstall shortcut points at, started in the
# shortcut's working directory as the shell starts it (the installation folder,
# which the removal can take only when its copies don't run in it too): the
# drive tree is as it was before, Start-menu folders included.
command -v lnkinfo >/dev/null || fail "no lnkinfo (liblnk-utils)"
HELLO_EXE=$(dirname "$STUB")/examples/hello/hello.exe
[[ -f $HELLO_EXE ]] || fail "no sample program at $HELLO_EXE (make build)"
MENU="$WINEPREFIX/drive_c/users/$(whoami)/AppData/Roaming/Microsoft/Windows/Start Menu/Programs"
DESKTOP_LINK="$WINEPREFIX/drive_c/users/$(whoami)/Desktop/Hello Sample.lnk"

# What a failed run may leave, removed before (so the tree starts clean) and after.
remove_the_installation() { rm -rf "$WINEPREFIX/drive_c/Program Files/Hello Sample" "$MENU/Vendor" "$DESKTOP_LINK"; }
remove_the_installation
trap 'status=$?; remove_the_installation; (exit $status); scenario_exit' EXIT

project=$SCENARIO_DIR/project
rm -rf "$project"
mkdir -p "$project"
cp -r "$E2E_DIR/../../examples/hello/settings.txt" "$E2E_DIR/../../examples/hello/lang" \
  "$E2E_DIR/../../examples/hello/files" "$project/"
cp "$HELLO_EXE" "$project/files/hello.exe"
sed -i 's/^StartMenuFolderName = .*/StartMenuFolderName = Vendor\\App/' "$project/settings.txt"
# The sample draws no warning from the project check (a label it would cut, a
# text one language lacks): --strict refuses it otherwise.
build_installer "$project" hello-setup --strict
drive_tree "$SCENARIO_DIR/tree.before"

run_installer "$FIXTURE"
through_both_dialogs "Hello Sample Setup"
expect_message "Hello Sample Setup" $'The folder does not exist yet.\r\nCreate it?' Yes,No
press_button Yes
expect_message "Hello Sample Setup" $'Hello Sample is installed.\r\nStart it now?' Yes,No
press_button No
expect_exit_code 0
[[ -f "$MENU/Vendor/App/Hello Sample.lnk" ]] || fail "no Start-menu shortcut in Vendor\\App"
[[ -f $DESKTOP_LINK ]] || fail "no desktop shortcut"

uninstaller=$(lnk_field "$MENU/Vendor/App/Uninstall Hello Sample.lnk" "Local path")
[[ $uninstaller == 'C:\Program Files\Hello Sample\hello_uninstall.exe' ]] ||
  fail "the uninstall shortcut points at '$uninstaller'"
working_directory=$(lnk_field "$MENU/Vendor/App/Uninstall Hello Sample.lnk" "Working directory")
[[ $working_directory == 'C:\Program Files\Hello Sample\' ]] ||
  fail "the uninstall shortcut works in '$working_directory'"
note_uninstaller_copies
cd "$(unix_path "$working_directory")" || fail "no folder $working_directory"
run_installer "$uninstaller"
cd "$SCENARIO_DIR" || fail "no scenario folder"
INSTALLER_EXE=hello_uninstall.exe
confirm_removal "Hello Sample has been removed." "Hello Sample Removal" "Remove Hello Sample from this computer?"
expect_exit_code 0
expect_drive_tree_as "$SCENARIO_DIR/tree.before"
