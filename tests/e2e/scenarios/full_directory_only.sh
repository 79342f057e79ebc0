# The options dialog takes only a full directory. Typed relative ones (below
# the installer's current directory, the current directory of drive C:, the
# root of the current drive) are refused with "Message_Error_CreateDirectory",
# nothing is made, and the dialog stays open. A network path is a full one: a
# share mapped to a folder here takes the installation, and the log and the
# shortcut name it. So is a drive letter and colon alone, which the folder
# chooser gives for a drive root: the files go into the root of that drive.
TITLE="Minimal Sample Setup"
SHARE_LINK=$WINEPREFIX/dosdevices/unc/rqserver/share
DRIVE_LINK=$WINEPREFIX/dosdevices/s:
trap 'status=$?; rm -f "$SHARE_LINK" "$DRIVE_LINK"; (exit $status); scenario_exit' EXIT
mkdir -p "$SCENARIO_DIR/share" "$SCENARIO_DIR/drive" "$SCENARIO_DIR/started_here" "$(dirname "$SHARE_LINK")"
ln -sfn "$SCENARIO_DIR/share" "$SHARE_LINK"
ln -sfn "$SCENARIO_DIR/drive" "$DRIVE_LINK"
settings=$SCENARIO_DIR/settings.txt
sed -e 's/^CreateDesktopItem = .*/CreateDesktopItem = 1/' \
  -e 's/^Languages = en/&\nDesktopItem = RQ Network Readme\treadme.txt\treadme.txt\t0/' \
  "$FIXTURES/minimal/settings.txt" >"$settings"
make_fixture full_directory --settings "$settings" --lang "$FIXTURES/minimal/en.lng" \
  --file "$FIXTURES/minimal/files/readme.txt" --uninstaller "$FIXTURES/minimal/uninstaller.bin"
LINK=$(unix_path 'C:\users')/$(whoami)/Desktop/'RQ Network Readme.lnk'
rm -f "$LINK"

# Started from a folder of its own (Z:\... in Wine), so that what a relative
# directory would make shows there.
cd "$SCENARIO_DIR/started_here" || fail "no folder to start in"
run_installer "$FIXTURE"
expect_window --title "$TITLE"
press_button OK
expect_window --title "$TITLE" --class RqDialogWindow
for directory in 'relative\dir' 'relative' 'C:relative' '\relative' '.\here'; do
  set_text 101 "$directory"
  press_button OK
  expect_message "$TITLE" "The folder could not be created." OK
  press_button OK --class '#32770'
  expect_window --title "$TITLE" --class RqDialogWindow
done
[[ -z $(ls -A "$SCENARIO_DIR/started_here") ]] || fail "a relative directory was made where the installer started"
expect_no_path 'C:\relative'
[[ ! -e /relative ]] || fail "a directory /relative was made"

set_text 101 '\\rqserver\share\App'
press_button OK
expect_message "$TITLE" $'Setup is complete.\r\nStart the program now?' Yes,No
press_button No
expect_exit_code 0
cmp -s "$SCENARIO_DIR/share/App/readme.txt" "$FIXTURES/minimal/files/readme.txt" || fail "readme.txt is not on the share"
grep -qxF $'CreatedFile\t\\\\rqserver\\share\\App\\readme.txt\r' "$SCENARIO_DIR/share/App/readme_install_log.txt" ||
  fail "the log does not name readme.txt by its network path"
[[ $(lnk_field "$LINK" 'Working directory') == '\\rqserver\share\App\' ]] ||
  fail "the shortcut's working directory is not the network path"
rm -f "$LINK"

run_installer "$FIXTURE"
through_both_dialogs "$TITLE" 'S:'
expect_message "$TITLE" $'Setup is complete.\r\nStart the program now?' Yes,No
press_button No
expect_exit_code 0
cmp -s "$SCENARIO_DIR/drive/readme.txt" "$FIXTURES/minimal/files/readme.txt" || fail "readme.txt is not in the root of S:"
grep -qxF $'CreatedFile\tS:\\readme.txt\r' "$SCENARIO_DIR/drive/readme_install_log.txt" ||
  fail "the log does not name S:\\readme.txt"
rm -f "$LINK"
