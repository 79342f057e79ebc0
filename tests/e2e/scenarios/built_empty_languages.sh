# The same project with an empty "Languages": there is no language to show the
# dialogs in, so the run ends as failed with the one empty box.
project=$PROJECTS/sample_viewer
sed 's/^Languages = .*/Languages =/' "$project/settings.txt" >"$SCENARIO_DIR/settings.txt"
make_fixture no_languages --settings "$SCENARIO_DIR/settings.txt" \
  --lang "$project/lang/en.lng" --lang "$project/lang/fr.lng" \
  --file "$project/files/viewer.exe" --uninstaller "$project/uninstaller.exe"
run_installer "$FIXTURE"
expect_message "$WINE_DEFAULT_CAPTION" "" OK
expect_window_count 1
press_button OK
expect_exit_code 0
expect_no_work_dir
