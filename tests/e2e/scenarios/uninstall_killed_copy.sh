# The copy that removes is killed halfway (while it waits for a held file):
# Wine then reports its exit code as 0, but the copy left no result, so the
# original says so (one box) and exits with 2; the uninstaller and its log
# stay. Once the file is free, a second run removes everything (0).
[[ -f $PLATFORM_CHECKS ]] || fail "no platform checks at $PLATFORM_CHECKS (make build)"
remove_removal_leftovers
trap 'status=$?; [[ -z $HOLDER ]] || { touch "$SCENARIO_DIR/stop"; wait "$HOLDER"; }; remove_removal_leftovers; (exit $status); scenario_exit' EXIT
build_removal_installer killed app.txt sub/a.txt sub/held.txt
drive_tree "$SCENARIO_DIR/tree.before"
install_removal_fixture

# The Linux process of the removing copy of this prefix, by its command line.
copy_process() {
  local proc
  for proc in /proc/[0-9]*; do
    tr '\0' ' ' <"$proc/cmdline" 2>/dev/null | grep -q 'rq_uninstall_[0-9a-f]*\\rq_uninstall.exe.*--remove-for' &&
      tr '\0' '\n' <"$proc/environ" 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX" && echo "${proc#/proc/}"
  done
}

hold_open "$REMOVAL_DIR\\sub\\held.txt"
run_removal_uninstaller
expect_message "RQ Removal Removal" "Remove RQ Removal?" Yes,No
press_button Yes
uninstaller_copy
deadline=$((SECONDS + E2E_TIMEOUT))
until pid=$(copy_process); [[ -n $pid ]]; do
  ((SECONDS < deadline)) || fail "no process of the copy"
  sleep 0.05
done
# Once app.txt is gone, it is retrying the held file (for about two seconds).
until [[ ! -e $(unix_path "$REMOVAL_DIR\\app.txt") ]]; do
  ((SECONDS < deadline)) || fail "the copy removed nothing"
  sleep 0.05
done
kill -9 "$pid"
expect_message "RQ Removal Removal" \
  $'The removal of RQ Removal ended without reporting its result; some items may be left. Run the uninstaller again:\r\n\r\nC:\\Program Files\\RQ Removal\\app_install_log.txt' OK
press_button OK
expect_exit_code 2
[[ ! -e $UNINSTALLER_COPY_DIR/result.txt ]] || fail "the killed copy left a result"
expect_file "$REMOVAL_UNINSTALLER"
expect_file "$REMOVAL_DIR\\app_install_log.txt"

release_hold
run_removal_uninstaller /S
expect_exit_code 0
expect_drive_tree_as "$SCENARIO_DIR/tree.before"
