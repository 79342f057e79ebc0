# The file-system operations and the work directory on real Windows calls: drive
# sizes, dates that read back, a pack another process holds open for writing,
# a work directory that keeps its read-only file.
[[ -f $PLATFORM_CHECKS ]] || fail "no platform checks at $PLATFORM_CHECKS (make build)"
wine "$PLATFORM_CHECKS" >"$SCENARIO_DIR/checks.log" 2>&1
status=$?
cat "$SCENARIO_DIR/checks.log"
((status == 0)) || fail "platform checks failed (exit $status)"
