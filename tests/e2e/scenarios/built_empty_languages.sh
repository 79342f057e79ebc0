# The sample project with an empty "Languages": there is no language to show the
# dialogs in, so the run ends as failed with the one empty box.
sed 's/^Languages = .*/Languages =/' "$PROJECTS/sample_viewer/settings.txt" >"$SCENARIO_DIR/settings.txt"
make_sample_viewer_fixture no_languages "$SCENARIO_DIR/settings.txt"
run_installer "$FIXTURE"
expect_empty_failure_report
