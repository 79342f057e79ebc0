# An installer built by mkinstaller from a project like the one in the guide (two
# languages, one with a non-ASCII name): it unpacks its settings and languages,
# reads them, and opens the language dialog with both display names; cancelling
# it leaves nothing behind.
build_installer "$PROJECTS/sample_viewer" sample_viewer
run_installer "$FIXTURE"
expect_window --title "Sample Viewer Setup"
[[ $(json_get "$WINDOW_JSON" controls 1 items) == '["English", "Français"]' ]] ||
  fail "the list does not offer English and Français: $(json_get "$WINDOW_JSON" controls 1 items)"
press_button Cancel
expect_nothing_shown
expect_exit_code 0
expect_no_work_dir
expect_no_path 'C:\Program Files\Sample Viewer'
