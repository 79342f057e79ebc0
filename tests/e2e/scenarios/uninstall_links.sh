# Links a standard user put into the installation before an administrator
# removes it (Wine shows a Linux symbolic link as a reparse point): a recorded
# folder replaced by a link to another folder holding a file of the same
# name, a recorded folder on the way to recorded files replaced likewise, and
# a recorded file replaced by a link to another file. Nothing is removed
# through a link: the linked folders stay as links with all they point at, and
# so does the file link with its target (Windows would delete a file link
# itself; Wine deletes what a Linux link points at, so the uninstaller leaves
# it). The skipped lines are no reason to stay: exit code 0, and only the
# installation folder with the three links is left of the installation.
VICTIM=$WINEPREFIX/drive_c/rq_e2e_victim
remove_removal_leftovers
cleanup() { rm -rf "$VICTIM"; remove_removal_leftovers; }
trap 'status=$?; cleanup; (exit $status); scenario_exit' EXIT
cleanup
mkdir -p "$VICTIM/docs" "$VICTIM/deep/inner"
echo "the user's readme" >"$VICTIM/docs/readme.txt"
echo "the user's x" >"$VICTIM/deep/inner/x.txt"
echo "another program's settings" >"$VICTIM/settings.cfg"
build_removal_installer links app.txt cfg.txt docs/readme.txt deep/inner/x.txt
drive_tree "$SCENARIO_DIR/tree.before"
install_removal_fixture

dir=$(unix_path "$REMOVAL_DIR")
rm -rf "$dir/docs" "$dir/deep" "$dir/cfg.txt"
ln -s "$VICTIM/docs" "$dir/docs"
ln -s "$VICTIM/deep" "$dir/deep"
ln -s "$VICTIM/settings.cfg" "$dir/cfg.txt"

run_removal_uninstaller /S
expect_exit_code 0
expected=$SCENARIO_DIR/tree.expected
{
  cat "$SCENARIO_DIR/tree.before"
  echo "dir  Program Files/RQ Removal"
  echo "dir  Program Files/RQ Removal/deep"
  echo "dir  Program Files/RQ Removal/docs"
  echo "file Program Files/RQ Removal/cfg.txt  $(sha1sum <"$VICTIM/settings.cfg" | cut -c1-40)"
} | LC_ALL=C sort >"$expected"
expect_drive_tree_as "$expected"
[[ -L $dir/docs && -L $dir/deep && -L $dir/cfg.txt ]] || fail "a link is gone"
