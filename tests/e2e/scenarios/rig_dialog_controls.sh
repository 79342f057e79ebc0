# The rig itself, on a program of ours: the driver reads list, combo, check and
# radio states across processes, sets an edit field and presses through a window
# into the message box that follows it.
run_installer "$SAMPLES/rq_sample_dialog.exe"
expect_window --title "^Sample dialog$"
[[ $(json_get "$WINDOW_JSON" controls 0 items) == '["English", "Deutsch"]' ]] || fail "list items"
[[ $(json_get "$WINDOW_JSON" controls 0 selected) == 1 ]] || fail "list selection"
[[ $(json_get "$WINDOW_JSON" controls 1 text) == "Français" ]] || fail "combo text"
[[ $(json_get "$WINDOW_JSON" controls 3 checked) == 1 ]] || fail "check box state"
[[ $(json_get "$WINDOW_JSON" controls 5 checked) == 1 ]] || fail "radio state"
set_text 102 'D:\Ünïcode "dir"'
press_button OK
expect_message "Sample result" 'D:\Ünïcode "dir"' OK
press_button OK
expect_exit_code 0
