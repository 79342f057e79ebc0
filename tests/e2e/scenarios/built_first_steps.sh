# An installer built by mkinstaller from a project like the one in the guide (two
# languages, one with a non-ASCII name): it unpacks its settings and languages,
# reads them, and reaches the dialogs. Until they exist that counts as cancelled:
# nothing is shown, and nothing is left behind.
build_installer "$PROJECTS/sample_viewer" sample_viewer
run_installer "$FIXTURE"
expect_nothing_shown
expect_exit_code 0
expect_no_work_dir
expect_no_path 'C:\Program Files\Sample Viewer'
