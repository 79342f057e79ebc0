# The rig itself: a run of the driver that Wine loses on the way (it ends
# without a verdict of rqdriver's own, as when Wine cannot start it) is made
# again within the same deadline, and the log says so; a wait that rqdriver
# itself gives up is not made again.
run_installer "$SAMPLES/rq_sample_box.exe"
wine() {
  if [[ $1 == "$RQDRIVER" && ${LOST:-0} -lt 2 ]]; then
    LOST=$((${LOST:-0} + 1))
    echo "wine: could not load kernel32.dll, status c0000135" >&2
    return 1
  fi
  command wine "$@"
}
expect_message "$WINE_DEFAULT_CAPTION" "" OK
[[ $(grep -c '^rqdriver message ended with 1 without a verdict of its own' "$SCENARIO_DIR/log") == 2 ]] ||
  fail "the log does not name the two lost runs"
unset -f wine

start=$SECONDS
if driver wait-window --exe rq_sample_box.exe --title 'no such title' --timeout 2 >/dev/null 2>"$SCENARIO_DIR/gave_up.txt"; then
  fail "a window with no such title was found"
fi
((SECONDS - start < 10)) || fail "a wait that rqdriver gave up was made again ($((SECONDS - start))s)"
grep -q '^rqdriver: timed out after 2 s: no fitting window appeared' "$SCENARIO_DIR/gave_up.txt" ||
  fail "rqdriver did not say that it timed out: $(head -c 300 "$SCENARIO_DIR/gave_up.txt")"
grep -q '"exe":"rq_sample_box.exe"' "$SCENARIO_DIR/gave_up.txt" ||
  fail "the timed-out wait does not name the windows that were there"
press_button OK
expect_exit_code 0
