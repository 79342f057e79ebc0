# A settings block of length 0 cannot be copied: the run fails at its first
# step, removes its work directory and shows one plain box.
make_minimal_fixture empty_settings --break empty-settings
run_installer "$FIXTURE"
expect_message "$WINE_DEFAULT_CAPTION" "" OK
expect_window_count 1
expect_no_work_dir  # removed before the report is shown
press_button OK
expect_exit_code 0
expect_no_work_dir
expect_no_path 'C:\Program Files\Minimal Sample'
