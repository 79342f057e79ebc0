# As uninstall_retry_through_link, but it is the installation folder itself,
# the removal's root, that is renamed away while a held file is retried, and a
# link put in its place to another folder holding files of the same names
# (the held file's and the log's). Neither a retry nor the rewrite of the log
# (items are left) lands behind the link: the other folder's files keep their
# bytes, the held file is left in the renamed folder, exit code 1.
[[ -f $PLATFORM_CHECKS ]] || fail "no platform checks at $PLATFORM_CHECKS (make build)"
VICTIM=$WINEPREFIX/drive_c/rq_e2e_victim
dir=$(unix_path "$REMOVAL_DIR")
cleanup() {
  [[ -z $HOLDER ]] || { touch "$SCENARIO_DIR/stop"; wait "$HOLDER"; HOLDER=; }
  rm -rf "$VICTIM" "$dir.moved"
  rm -f "$dir" 2>/dev/null
  remove_removal_leftovers
}
trap 'status=$?; cleanup; (exit $status); scenario_exit' EXIT
cleanup
mkdir -p "$VICTIM/sub"
echo "another program's file" >"$VICTIM/sub/z_held.txt"
echo "another program's log" >"$VICTIM/app_install_log.txt"
victim_tree=$(cd "$VICTIM" && find . -type f -exec sha1sum {} + | sort)
build_removal_installer retry_root app.txt sub/a_free.txt sub/z_held.txt
install_removal_fixture

remove_past_first_pass "$REMOVAL_DIR\\sub\\z_held.txt"
mv "$dir" "$dir.moved"
ln -s "$VICTIM" "$dir"

driver wait-ended --exe app_uninstall.exe --timeout "$E2E_TIMEOUT" >/dev/null || fail "the uninstaller does not end"
[[ $(cd "$VICTIM" && find . -type f -exec sha1sum {} + | sort) == "$victim_tree" ]] ||
  fail "the other folder was changed through the link: $(cd "$VICTIM" && find . -type f)"
expect_exit_code 1
[[ -f $dir.moved/sub/z_held.txt ]] || fail "the held file is gone"
[[ -L $dir ]] || fail "the link is gone"
