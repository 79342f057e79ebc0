# The same project with its "[settings]" line taken out (the builder would refuse
# it, so the fixture writer packs it): the settings step fails, and the run ends
# with the one empty box.
project=$PROJECTS/sample_viewer
sed '/^\[settings\]$/d' "$project/settings.txt" >"$SCENARIO_DIR/settings.txt"
make_fixture no_settings --settings "$SCENARIO_DIR/settings.txt" \
  --lang "$project/lang/en.lng" --lang "$project/lang/fr.lng" \
  --file "$project/files/viewer.exe" --uninstaller "$project/uninstaller.exe"
run_installer "$FIXTURE"
expect_message "$WINE_DEFAULT_CAPTION" "" OK
expect_window_count 1
press_button OK
expect_exit_code 0
expect_no_work_dir
