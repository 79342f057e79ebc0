# A same-user program poses as the uninstaller's copy: it puts the installed
# uninstaller into a folder named like a copy's in the temporary folder and
# starts it with the copy's switches, handles it made up, the process id form
# of earlier versions, and beside it a result file of a finished removal as
# earlier versions read it. Without the handles that only the original (or its
# copy) gives, each start is refused (exit 1, no box with /S) and nothing of
# the installation is removed.
remove_removal_leftovers
forged_dir=$(temp_dir)/rq_uninstall_forged
trap 'status=$?; rm -rf "$forged_dir"; remove_removal_leftovers; (exit $status); scenario_exit' EXIT
build_removal_installer forged app.txt
install_removal_fixture
drive_tree "$SCENARIO_DIR/tree.installed"
mkdir -p "$forged_dir"
cp "$(unix_path "$REMOVAL_UNINSTALLER")" "$forged_dir/rq_uninstall.exe"
printf '0\r\n%s\r\n' "$REMOVAL_UNINSTALLER" >"$forged_dir/result.txt"
: >"$forged_dir/result_taken.txt"
forged='C:\users\'"$(whoami)"'\Temp\rq_uninstall_forged\rq_uninstall.exe'

for switches in "--finish-for|$REMOVAL_UNINSTALLER|--after|0" "--finish-for|$REMOVAL_UNINSTALLER|--handles|4,8" \
  "--remove-for|$REMOVAL_UNINSTALLER|--handles|4,8,12" "--remove-for|$REMOVAL_UNINSTALLER|--owner|1"; do
  IFS='|' read -r -a words <<<"$switches"
  run_installer "$forged" "${words[@]}" /S
  INSTALLER_EXE=rq_uninstall.exe
  expect_exit_code 1
  drive_tree "$SCENARIO_DIR/tree.now"
  cmp -s "$SCENARIO_DIR/tree.installed" "$SCENARIO_DIR/tree.now" ||
    { diff "$SCENARIO_DIR/tree.installed" "$SCENARIO_DIR/tree.now" >&2; fail "${words[*]}: the installation changed"; }
done
