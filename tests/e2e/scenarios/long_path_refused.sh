# An installation folder so deep that a file of the installation would pass
# the 259 characters Windows takes (here the installation log,
# readme_install_log.txt, the longest) is refused with one message, in the
# installer's built-in English as the project's language has no text for it,
# before anything is made; the options dialog stays open. One character less
# installs, its paths 259 characters long.
TITLE="Minimal Sample Setup"
ROOT='C:\rq_e2e_long'
trap 'status=$?; rm -rf "$(unix_path "$ROOT")"; (exit $status); scenario_exit' EXIT
make_minimal_fixture long_path
rm -rf "$(unix_path "$ROOT")"

# A folder of LENGTH characters below ROOT, in two levels.
folder_of_length() {
  local rest=$(($1 - ${#ROOT} - 2)) a b
  a=$(printf 'a%.0s' $(seq $((rest / 2))))
  b=$(printf 'b%.0s' $(seq $((rest - rest / 2))))
  FOLDER="$ROOT\\$a\\$b"
  ((${#FOLDER} == $1)) || fail "the folder is ${#FOLDER} characters long, not $1"
}

run_installer "$FIXTURE"
expect_window --title "$TITLE"
press_button OK
expect_window --title "$TITLE" --class RqDialogWindow
# 237 + "\readme_install_log.txt" (23) = 260.
folder_of_length 237
set_text 101 "$FOLDER"
press_button OK
expect_message "$TITLE" $'This folder\'s path is too long: its files\' paths would pass 259 characters.\r\nPlease choose a shorter one.' OK
press_button OK --class '#32770'
expect_window --title "$TITLE" --class RqDialogWindow
expect_no_path "$ROOT"

folder_of_length 236
set_text 101 "$FOLDER"
press_button OK
expect_message "$TITLE" $'Setup is complete.\r\nStart the program now?' Yes,No
press_button No
expect_exit_code 0
expect_file "$FOLDER\\readme.txt" "$FIXTURES/minimal/files/readme.txt"
expect_file "$FOLDER\\readme_install_log.txt"
expect_log_closed "$(unix_path "$FOLDER\\readme_install_log.txt")"
grep -qxF $'CreatedFile\t'"$FOLDER"$'\\readme.txt\r' "$(unix_path "$FOLDER\\readme_install_log.txt")" ||
  fail "the log does not name readme.txt by its full path"
rm -rf "$(unix_path "$ROOT")"
