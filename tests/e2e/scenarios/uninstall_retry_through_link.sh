# A file held by another program can't go at the first attempt. While the
# uninstaller retries it (every 250 ms), its folder is renamed away and a link
# to another folder holding a file of that name put in its place (a Linux
# rename and link, standing in for a junction). No retry removes anything
# behind the link: the other folder's file stays, the held file is left where
# its folder went, and the removal says so (exit code 1).
[[ -f $PLATFORM_CHECKS ]] || fail "no platform checks at $PLATFORM_CHECKS (make build)"
VICTIM=$WINEPREFIX/drive_c/rq_e2e_victim
cleanup() {
  [[ -z $HOLDER ]] || { touch "$SCENARIO_DIR/stop"; wait "$HOLDER"; HOLDER=; }
  rm -rf "$VICTIM"
  remove_removal_leftovers
}
trap 'status=$?; cleanup; (exit $status); scenario_exit' EXIT
cleanup
mkdir -p "$VICTIM"
echo "another program's file" >"$VICTIM/z_held.txt"
# Removed in the reverse of their order: z_held.txt first, app.txt last.
build_removal_installer retry_link app.txt sub/a_free.txt sub/z_held.txt
install_removal_fixture
dir=$(unix_path "$REMOVAL_DIR")

remove_past_first_pass "$REMOVAL_DIR\\sub\\z_held.txt"
mv "$dir/sub" "$dir/sub.moved"
ln -s "$VICTIM" "$dir/sub"

driver wait-ended --exe app_uninstall.exe --timeout "$E2E_TIMEOUT" >/dev/null || fail "the uninstaller does not end"
[[ -f $VICTIM/z_held.txt ]] || fail "a retry removed the other folder's z_held.txt through the link"
expect_exit_code 1
[[ -f $dir/sub.moved/z_held.txt ]] || fail "the held file is gone"
[[ ! -e $dir/sub.moved/a_free.txt ]] || fail "a_free.txt was not removed"
[[ -L $dir/sub ]] || fail "the link is gone"
