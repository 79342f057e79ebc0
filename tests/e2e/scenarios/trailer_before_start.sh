# A trailer larger than the file puts the payload before its first byte: the
# first block copy finds nothing, the run fails with one plain box.
make_minimal_fixture trailer --break trailer-before-start
run_installer "$FIXTURE"
expect_message "$WINE_DEFAULT_CAPTION" "" OK
expect_window_count 1
expect_no_work_dir  # removed before the report is shown
press_button OK
expect_exit_code 0
expect_no_work_dir
expect_no_path 'C:\Program Files\Minimal Sample'
