# The stub with nothing appended: no payload to find, so the run fails and says
# so with one box of empty text under the default caption.
make_fixture bare --break bare
run_installer "$FIXTURE"
expect_message "$WINE_DEFAULT_CAPTION" "" OK
expect_window_count 1
expect_no_work_dir  # removed before the report is shown
press_button OK
expect_exit_code 0
expect_no_work_dir
