# Both programs load DLLs from the system folder only. The sample is installed
# from the Downloads folder and removed again, with DLLs planted under the names
# the programs load (version, uxtheme, msimg32) in Downloads and in the
# temporary folder, where the uninstaller's copy runs. Wine's trace of every DLL
# it loads (+loaddll: the path it found, even where it then takes its own copy)
# names neither folder for any DLL, and no planted DLL ran. Nor does either
# program import a DLL the usual way, which is looked for before its first
# statement, but kernel32 and the C runtime, both known DLLs (the planted names
# show only the DLLs the programs happen to load).
for program in "$STUB" "$(dirname "$STUB")/uninstaller.exe"; do
  imported=$(x86_64-w64-mingw32-objdump -p "$program" | awk '/DLL Name:/ { print tolower($3) }' | sort -u | xargs)
  [[ $imported == "kernel32.dll msvcrt.dll" ]] || fail "$(basename "$program") imports: $imported"
done
HELLO_EXE=$(dirname "$STUB")/examples/hello/hello.exe
[[ -f $HELLO_EXE ]] || fail "no sample program at $HELLO_EXE (make build)"
MARKER_DLL=$SAMPLES/rq_loaded_marker.dll
[[ -f $MARKER_DLL ]] || fail "no marker DLL at $MARKER_DLL (make build)"
MENU="$WINEPREFIX/drive_c/users/$(whoami)/AppData/Roaming/Microsoft/Windows/Start Menu/Programs"
DOWNLOADS="$WINEPREFIX/drive_c/users/$(whoami)/Downloads"
PLANTED=(version.dll uxtheme.dll msimg32.dll)
remove_all() {
  rm -rf "$WINEPREFIX/drive_c/Program Files/Hello Sample" "$MENU/Hello Sample" \
    "$WINEPREFIX/drive_c/users/$(whoami)/Desktop/Hello Sample.lnk" "$DOWNLOADS/hello-setup.exe"
  for name in "${PLANTED[@]}"; do rm -f "$DOWNLOADS/$name"* "$(temp_dir)/$name"*; done
}
remove_all
trap 'status=$?; remove_all; (exit $status); scenario_exit' EXIT

project=$SCENARIO_DIR/project
rm -rf "$project"
mkdir -p "$project" "$DOWNLOADS"
cp -r "$E2E_DIR/../../examples/hello/settings.txt" "$E2E_DIR/../../examples/hello/lang" \
  "$E2E_DIR/../../examples/hello/files" "$project/"
cp "$HELLO_EXE" "$project/files/hello.exe"
build_installer "$project" hello-setup --strict
cp "$FIXTURE" "$DOWNLOADS/hello-setup.exe"
for name in "${PLANTED[@]}"; do cp "$MARKER_DLL" "$DOWNLOADS/$name" && cp "$MARKER_DLL" "$(temp_dir)/$name"; done

# The trace goes to the programs' output, installer.log; the uninstaller's
# copy inherits the setting.
export WINEDEBUG=+loaddll
run_installer "$DOWNLOADS/hello-setup.exe"
export WINEDEBUG=-all
through_both_dialogs "Hello Sample Setup"
expect_message "Hello Sample Setup" $'The folder does not exist yet.\r\nCreate it?' Yes,No
press_button Yes
expect_message "Hello Sample Setup" $'Hello Sample is installed.\r\nStart it now?' Yes,No
press_button No
expect_exit_code 0

note_uninstaller_copies
export WINEDEBUG=+loaddll
run_installer "$(unix_path 'C:\Program Files\Hello Sample\hello_uninstall.exe')"
export WINEDEBUG=-all
confirm_removal "Hello Sample has been removed." "Hello Sample Removal" "Remove Hello Sample from this computer?"
expect_exit_code 0
driver wait-ended --exe "$UNINSTALLER_COPY" --timeout "$E2E_TIMEOUT" >/dev/null || fail "the uninstaller's copy does not end"

trace=$SCENARIO_DIR/installer.log
grep -q 'Loaded L"C:\\\\users\\\\[^"]*\\\\Downloads\\\\hello-setup.exe"' "$trace" || fail "no DLL trace of the setup in $trace"
grep -q 'Loaded L"[^"]*\\\\Temp\\\\[^"]*\\\\rq_uninstall.exe"' "$trace" || fail "no DLL trace of the uninstaller's copy in $trace"
looked_up=$(grep -o 'Loaded L"[^"]*"' "$trace" | grep -iE '\\\\(Downloads|Temp)\\\\' | grep -viE '\.exe"$' || true)
[[ -z $looked_up ]] || fail "DLLs looked for in a folder others can write: $looked_up"
for name in "${PLANTED[@]}"; do
  [[ ! -e $DOWNLOADS/$name.loaded && ! -e $(temp_dir)/$name.loaded ]] || fail "the planted $name ran"
done
