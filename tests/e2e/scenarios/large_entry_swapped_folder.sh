# A large entry is decoded into a new file beside its target, which then takes
# the target's name. While it is being written, the installation folder is
# renamed away and a link to another folder put in its place, holding a file
# of the new file's name and one of the target's (a Linux rename and link,
# standing in for a junction; the installer is stopped for that moment, so
# that the swap always falls between the write and the rename). The new file
# takes no name in the other folder and nothing is written there: the run
# fails with the error report, and the other folder stays as it was.
project=$SCENARIO_DIR/project
cp -r "$PROJECTS/large_file" "$project"
mkdir -p "$project/files"
"$PYTHON" "$E2E_DIR/big_file.py" "$project/files/data.bin" 12 || fail "no data file"
printf 'a small file beside the large one\r\n' >"$project/files/small.txt"
build_installer "$project" large_swap -l 1
app='C:\rq_large_swap\App'
dir=$(unix_path "$app")
VICTIM=$WINEPREFIX/drive_c/rq_e2e_victim
STOPPED=
cleanup() {
  [[ -z $STOPPED ]] || kill -CONT "$STOPPED" 2>/dev/null
  rm -rf "$(dirname "$dir")" "$VICTIM"
}
trap 'status=$?; cleanup; (exit $status); scenario_exit' EXIT
cleanup
mkdir -p "$VICTIM"
echo "the other folder's data" >"$VICTIM/data.bin"

run_installer "$FIXTURE"
through_both_dialogs "Large Sample Setup" "$app"
deadline=$((SECONDS + E2E_TIMEOUT))
part=
until part=$(compgen -G "$dir/data.bin.rq*.part"); do
  ((SECONDS < deadline)) || fail "no new file of data.bin appeared"
done
kill -STOP "$INSTALLER_PID" && STOPPED=$INSTALLER_PID
# The Wine process of the installer shows its program as its command line.
note "stopped $(tr '\0' ' ' </proc/"$INSTALLER_PID"/cmdline) while it writes $(basename "$part")"
echo "planted" >"$VICTIM/$(basename "$part")"
mv "$dir" "$dir.moved"
ln -s "$VICTIM" "$dir"
kill -CONT "$STOPPED" && STOPPED=

# By the report, the files step is over.
driver message --exe "$INSTALLER_EXE" --timeout "$E2E_TIMEOUT" >/dev/null || fail "no report"
[[ $(cat "$VICTIM/data.bin") == "the other folder's data" ]] || fail "data.bin of the other folder was replaced"
[[ $(cat "$VICTIM/$(basename "$part")") == planted ]] || fail "the planted file changed"
left=$(ls -A "$VICTIM" | grep -v -x -e data.bin -e "$(basename "$part")")
[[ -z $left ]] || fail "written into the other folder: $left"
expect_message "Large Sample Setup" "Setup failed." OK
press_button OK
expect_exit_code 0
