# What an installer ended midway left in the installation folder: its copy of
# the files block and new files of an entry ("<target>.rq<ticks>.part"). The
# next run replaces the copy and removes the new files of the target it
# writes, except one that a running program (another installer) holds open.
[[ -f $PLATFORM_CHECKS ]] || fail "no platform checks at $PLATFORM_CHECKS (make build)"
DIR_WIN='C:\Program Files\Minimal Sample'
DIR=$(unix_path "$DIR_WIN")
trap 'status=$?; [[ -z $HOLDER ]] || { touch "$SCENARIO_DIR/stop"; wait "$HOLDER"; }; rm -rf "$DIR"; (exit $status); scenario_exit' EXIT
rm -rf "$DIR"
mkdir -p "$DIR"
printf 'block copy of an ended run' >"$DIR/temp.pack"
printf 'partial' >"$DIR/readme.txt.rq1234567.part"
printf 'partial' >"$DIR/readme.txt.rq-2345.part"
printf 'still written' >"$DIR/readme.txt.rq7654321.part"
printf 'the user'"'"'s' >"$DIR/readme.txt.part"
make_minimal_fixture leftovers
hold_open "$DIR_WIN\\readme.txt.rq7654321.part"

run_installer "$FIXTURE"
through_both_dialogs "Minimal Sample Setup"
expect_message "Minimal Sample Setup" $'Setup is complete.\r\nStart the program now?' Yes,No
press_button No
expect_exit_code 0
release_hold
expect_file "$DIR_WIN\\readme.txt" "$FIXTURES/minimal/files/readme.txt"
expect_no_path "$DIR_WIN\\temp.pack"
expect_no_path "$DIR_WIN\\readme.txt.rq1234567.part"
expect_no_path "$DIR_WIN\\readme.txt.rq-2345.part"
expect_file "$DIR_WIN\\readme.txt.rq7654321.part"
expect_file "$DIR_WIN\\readme.txt.part"
