# A same-user program races the uninstaller for its copy in the temporary
# folder the whole time (overwriting it, deleting and replacing it, writing
# into it, renaming its folder and making a new one with itself inside),
# through three removals: it never gets to run in the copy's place, each
# removal ends with 0 and leaves the drive tree as it was before installing.
[[ -f $COPY_RACER ]] || fail "no racing program at $COPY_RACER (make build)"
RAN=$WINEPREFIX/drive_c/rq_e2e_racer_ran.txt
RACER=
stop_racer() {
  [[ -n $RACER ]] || return 0
  touch "$SCENARIO_DIR/stop"
  wait "$RACER"
  RACER=
}
cleanup() {
  stop_racer
  rm -rf "$(temp_dir)"/rq_uninstall_*.moved
  remove_removal_leftovers
}
cleanup
rm -f "$RAN" "$SCENARIO_DIR/stop" "$SCENARIO_DIR/race.txt"
trap 'status=$?; cleanup; (exit $status); scenario_exit' EXIT
build_removal_installer race app.txt sub/a.txt sub/b.txt
drive_tree "$SCENARIO_DIR/tree.before"

windows_scenario_dir="Z:${SCENARIO_DIR//\//\\}"
wine "$COPY_RACER" --race "$windows_scenario_dir\\stop" "$windows_scenario_dir\\race.txt" \
  >>"$SCENARIO_DIR/racer.log" 2>&1 &
RACER=$!

for round in 1 2 3; do
  install_removal_fixture
  run_removal_uninstaller /S
  expect_exit_code 0
  expect_drive_tree_as "$SCENARIO_DIR/tree.before"
  [[ ! -e $RAN ]] || fail "round $round: the racing program ran as the copy: $(iconv -f UTF-16LE -t UTF-8 "$RAN")"
done
stop_racer
note "racer: $(cat "$SCENARIO_DIR/race.txt" 2>/dev/null)"
[[ -f $SCENARIO_DIR/race.txt ]] || fail "the racing program wrote no report"
# It saw the copies (at least the ones earlier rounds left behind).
[[ $(cat "$SCENARIO_DIR/race.txt") != "found 0 "* ]] || fail "the racing program never found a copy"
[[ ! -e $RAN ]] || fail "the racing program ran as the copy"
