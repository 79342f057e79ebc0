# Two installations into one folder, the second with another set of files:
# the log holds two records, and one unattended removal takes both away.
remove_removal_leftovers
trap 'status=$?; remove_removal_leftovers; (exit $status); scenario_exit' EXIT
build_removal_installer first app.txt one/a.txt
first=$FIXTURE
build_removal_installer second app.txt two/deep/b.txt
second=$FIXTURE
drive_tree "$SCENARIO_DIR/tree.before"

FIXTURE=$first
install_removal_fixture
FIXTURE=$second
install_removal_fixture
log=$(unix_path "$REMOVAL_DIR\\app_install_log.txt")
records=$(grep -c '^\[20' "$log")
((records == 2)) || fail "the log holds $records records, expected 2"
expect_file "$REMOVAL_DIR\\one\\a.txt"
expect_file "$REMOVAL_DIR\\two\\deep\\b.txt"

run_removal_uninstaller /S
expect_exit_code 0
expect_drive_tree_as "$SCENARIO_DIR/tree.before"
