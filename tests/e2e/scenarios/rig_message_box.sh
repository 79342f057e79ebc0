# The rig itself, on a program of ours: a box with no caption shows Wine's
# default caption, and a press of No reaches the program as IDNO (7).
run_installer "$SAMPLES/rq_sample_box.exe"
expect_message "$WINE_DEFAULT_CAPTION" "" OK
press_button OK
expect_exit_code 0

run_installer "$SAMPLES/rq_sample_box.exe" "Continue?"
expect_message "$WINE_DEFAULT_CAPTION" "Continue?" Yes,No
press_button No
expect_exit_code 7
