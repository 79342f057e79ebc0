# A well-formed payload: settings with a [settings] section and Languages = en,
# one language file, one application file, an uninstaller entry. The run gets
# through its configuration steps and reaches the dialogs.
make_minimal_fixture minimal
run_installer "$FIXTURE"
# What the dialogs show. Until they exist, a run that reaches them counts as
# cancelled and shows nothing. With the language dialog this line becomes:
#   expect_window --title "Minimal Sample Setup"; press_button Cancel
expect_nothing_shown
expect_exit_code 0
expect_no_work_dir
expect_no_path 'C:\Program Files\Minimal Sample'
