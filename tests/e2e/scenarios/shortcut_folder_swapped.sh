# The user's Start-menu folder of the shortcuts, "RQ Swap Vendor", is renamed
# away while the files step runs and a link to another folder put in its place
# (a Linux rename and link, standing in for a junction a program of the user's
# makes while an elevated run works; the installer is stopped for that moment,
# during a large entry's write, so that the swap always falls before the
# shortcuts). The run would make "Tool" below it and save the shortcuts there:
# neither the folder nor a shortcut lands in the other folder, nor in the one
# renamed away, and the run fails with the error report.
project=$SCENARIO_DIR/project
cp -r "$PROJECTS/large_file" "$project"
mkdir -p "$project/files"
"$PYTHON" "$E2E_DIR/big_file.py" "$project/files/data.bin" 12 || fail "no data file"
sed -i -e 's/^CreateStartMenuEntry = .*/CreateStartMenuEntry = 1/' "$project/settings.txt"
printf 'StartMenuFolderName = RQ Swap Vendor\\Tool\nStartMenuItem_0 = Data\tdata.bin\tdata.bin\n' >>"$project/settings.txt"
build_installer "$project" shortcut_swap -l 1
app='C:\rq_shortcut_swap\App'
dir=$(unix_path "$app")
MENU=$WINEPREFIX/drive_c/users/$(whoami)/AppData/Roaming/Microsoft/Windows/Start\ Menu/Programs/RQ\ Swap\ Vendor
VICTIM=$WINEPREFIX/drive_c/rq_e2e_victim
STOPPED=
cleanup() {
  [[ -z $STOPPED ]] || kill -CONT "$STOPPED" 2>/dev/null
  rm -rf "$(dirname "$dir")" "$VICTIM" "$MENU" "$MENU.moved"
}
trap 'status=$?; cleanup; (exit $status); scenario_exit' EXIT
cleanup
mkdir -p "$VICTIM" "$MENU"

run_installer "$FIXTURE"
through_both_dialogs "Large Sample Setup" "$app"
deadline=$((SECONDS + E2E_TIMEOUT))
until compgen -G "$dir/data.bin.rq*.part" >/dev/null; do
  ((SECONDS < deadline)) || fail "no new file of data.bin appeared"
done
kill -STOP "$INSTALLER_PID" && STOPPED=$INSTALLER_PID
mv "$MENU" "$MENU.moved"
ln -s "$VICTIM" "$MENU"
kill -CONT "$STOPPED" && STOPPED=

# By the report, the shortcuts step is over.
driver message --exe "$INSTALLER_EXE" --timeout "$E2E_TIMEOUT" >/dev/null || fail "no report"
[[ -z $(ls -A "$VICTIM") ]] || fail "made in the other folder: $(ls -AR "$VICTIM")"
[[ -z $(ls -A "$MENU.moved") ]] || fail "made in the folder renamed away: $(ls -AR "$MENU.moved")"
expect_message "Large Sample Setup" "Setup failed." OK
press_button OK
expect_exit_code 0
