# A file the user put into a folder of the installation stays, and so does
# that folder (and the installation folder above it); everything else goes.
remove_removal_leftovers
trap 'status=$?; remove_removal_leftovers; (exit $status); scenario_exit' EXIT
build_removal_installer keep app.txt data/a.txt data/b.txt
drive_tree "$SCENARIO_DIR/tree.before"
install_removal_fixture
mine=$(unix_path "$REMOVAL_DIR\\data\\mine.txt")
printf 'my own notes\n' >"$mine"

run_removal_uninstaller
confirm_removal
expect_exit_code 0

expected=$SCENARIO_DIR/tree.expected
{
  cat "$SCENARIO_DIR/tree.before"
  echo "dir  Program Files/RQ Removal"
  echo "dir  Program Files/RQ Removal/data"
  echo "file Program Files/RQ Removal/data/mine.txt  $(sha1sum <"$mine" | cut -c1-40)"
} | LC_ALL=C sort >"$expected"
expect_drive_tree_as "$expected"
