# The sample project with its "[settings]" line taken out (the builder would
# refuse it, so the fixture writer packs it): the settings step fails, and the
# run ends with the one empty box.
sed '/^\[settings\]$/d' "$PROJECTS/sample_viewer/settings.txt" >"$SCENARIO_DIR/settings.txt"
make_sample_viewer_fixture no_settings "$SCENARIO_DIR/settings.txt"
run_installer "$FIXTURE"
expect_empty_failure_report
