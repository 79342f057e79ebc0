# The last step (the copy started with --finish-for) removes the uninstaller,
# its log and the installation folder once the original has ended; a reader
# holds the uninstaller's file, so it retries. Meanwhile the installation
# folder is renamed away and a link to another folder with files of those
# names put in its place (a Linux rename and link, standing in for a
# junction): the last step removes nothing there, neither the two files nor
# the folder, and what was the installation folder keeps the uninstaller.
[[ -f $PLATFORM_CHECKS ]] || fail "no platform checks at $PLATFORM_CHECKS (make build)"
VICTIM=$WINEPREFIX/drive_c/rq_e2e_victim
cleanup() {
  [[ -z $HOLDER ]] || { touch "$SCENARIO_DIR/stop"; wait "$HOLDER"; HOLDER=; }
  rm -rf "$VICTIM" "$(unix_path "$REMOVAL_DIR").moved"
  remove_removal_leftovers
}
trap 'status=$?; cleanup; (exit $status); scenario_exit' EXIT
cleanup
mkdir -p "$VICTIM"
echo "another program" >"$VICTIM/app_uninstall.exe"
echo "another program's log" >"$VICTIM/app_install_log.txt"
build_removal_installer last_link app.txt
install_removal_fixture
dir=$(unix_path "$REMOVAL_DIR")

hold_open "$REMOVAL_UNINSTALLER" --hold-read
run_removal_uninstaller /S
# The original has ended: the last step is retrying its held file now.
expect_exit_code 0
mv "$dir" "$dir.moved"
ln -s "$VICTIM" "$dir"
driver wait-ended --exe rq_uninstall.exe --timeout "$E2E_TIMEOUT" >/dev/null || fail "the last step does not end"

[[ -f $VICTIM/app_uninstall.exe ]] || fail "the last step removed the other folder's app_uninstall.exe"
[[ -f $VICTIM/app_install_log.txt ]] || fail "the last step removed the other folder's app_install_log.txt"
[[ -d $VICTIM && -L $dir ]] || fail "the other folder or the link is gone"
[[ -f $dir.moved/app_uninstall.exe ]] || fail "the held uninstaller is gone"
[[ ! -e $dir.moved/app.txt ]] || fail "app.txt was not removed"
