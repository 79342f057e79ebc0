# A same-user program replaced a recorded file of an installation in a folder
# it can change with a hard link to a read-only file outside (another
# program's settings). Removing a read-only file means making it writable
# first, and a file's attributes are its data's, shared by all its names:
# the elevated uninstaller would make the other file writable. It leaves the
# link instead (exit code 1); the other file stays read-only, with its bytes.
VICTIM=$WINEPREFIX/drive_c/rq_e2e_victim.txt
remove_removal_leftovers
cleanup() { rm -f "$VICTIM"; remove_removal_leftovers; }
trap 'status=$?; cleanup; (exit $status); scenario_exit' EXIT
cleanup
echo "another program's settings" >"$VICTIM"
chmod 444 "$VICTIM"
build_removal_installer hard_link_read_only app.txt cfg.txt
install_removal_fixture
dir=$(unix_path "$REMOVAL_DIR")
rm -f "$dir/cfg.txt"
ln "$VICTIM" "$dir/cfg.txt"

run_removal_uninstaller /S
driver wait-ended --exe app_uninstall.exe --timeout "$E2E_TIMEOUT" >/dev/null || fail "the uninstaller does not end"
[[ $(stat -c %a "$VICTIM") == 444 ]] || fail "the other file was made writable: $(stat -c %a "$VICTIM")"
[[ $(cat "$VICTIM") == "another program's settings" ]] || fail "the other file was changed"
expect_exit_code 1
[[ ! -e $dir/app.txt ]] || fail "app.txt was not removed"
