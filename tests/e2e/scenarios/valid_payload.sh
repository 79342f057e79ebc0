# A well-formed payload: settings with a [settings] section and Languages = en,
# one language file, one application file, an uninstaller entry. The run gets
# through its configuration steps and opens the language dialog; cancelling it
# ends the run without a word and without installing anything.
make_minimal_fixture minimal
run_installer "$FIXTURE"
expect_window --title "Minimal Sample Setup"
screenshot language_dialog
press_button Cancel
expect_nothing_shown
expect_exit_code 0
expect_no_work_dir
expect_no_path 'C:\Program Files\Minimal Sample'
