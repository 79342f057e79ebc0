# A large installer: a 200 MiB file (compressible, not trivially) and a second
# one like it, built at the fastest level. One such file alone installs in 1
# to 2 s here, too close to the second after which the progress window opens
# for a test that must not miss it; two give it a second or more on screen.
# The window is of its own class, bears the installation title, and is gone
# before the final question. The files arrive whole, and nothing of the
# decoding is left beside them. The project's one language is German, its file
# as a project of the last release has it: without the progress line, which
# the builder takes from its ready German translation, so the line is German.
project=$SCENARIO_DIR/project
cp -r "$PROJECTS/large_file" "$project"
sed -i 's/^Languages = en/Languages = de/' "$project/settings.txt"
sed 's/^Language = English/Language = Deutsch/' "$project/lang/en.lng" >"$project/lang/de.lng"
rm "$project/lang/en.lng"
mkdir -p "$project/files"
"$PYTHON" "$E2E_DIR/big_file.py" "$project/files/data.bin" 200 &
"$PYTHON" "$E2E_DIR/big_file.py" "$project/files/more.bin" 200 13 || fail "no second data file"
wait $! || fail "no data file"
dir=$WINEPREFIX/drive_c/rq_e2e/$SCENARIO
mkdir -p "$dir"
FIXTURE=$dir/large.exe
"$MKINSTALLER" build "$project" -o "$FIXTURE" --stub "$STUB" -l 1 >"$SCENARIO_DIR/build.txt" 2>&1 ||
  fail "mkinstaller build failed (build.txt)"
grep -q 'de.lng: "\[install\]" lacks .*"Label_Progress_Installing".*; taken from the ready translation' \
  "$SCENARIO_DIR/build.txt" || fail "no note of the texts taken from the ready translation (build.txt)"
target='C:\Program Files\Large Sample'
rm -rf "$(unix_path "$target")"

run_installer "$FIXTURE"
expect_window --title "Large Sample Setup"
press_button OK
expect_window --title "Large Sample Setup" --class RqDialogWindow
# Looked for from before the installation starts, so that it is found within
# the second or so it is shown.
driver wait-window --class RqProgressWindow --exe "$INSTALLER_EXE" --timeout "$E2E_TIMEOUT" \
  >"$SCENARIO_DIR/progress.json" &
watcher=$!
press_button OK
wait "$watcher" || fail "no progress window"
screenshot progress_window
progress=$(cat "$SCENARIO_DIR/progress.json")
note "progress window: $progress"
[[ $(json_get "$progress" title) == "Large Sample Setup" ]] || fail "the progress window's title is not the installation title"
line=$(json_get "$progress" controls 0 text)
[[ $line =~ ^Wird\ installiert:\ (data|more)\.bin\ —\ [0-9]+\ %$ ]] || fail "the progress line reads \"$line\""
"$PYTHON" - "$progress" <<'PY' || fail "the progress window has no progress bar"
import json, sys
window = json.loads(sys.argv[1])
sys.exit(0 if any(c["class"].lower() == "msctls_progress32" for c in window["controls"]) else 1)
PY
expect_message "Large Sample Setup" $'Setup is complete.\r\nOpen the program now?' Yes,No
left=$(driver list --class RqProgressWindow --exe "$INSTALLER_EXE") || fail "rqdriver list failed"
[[ -z $left ]] || fail "the progress window is still there beside the final question: $left"
press_button No
expect_exit_code 0
expect_no_work_dir
expect_file "$target\\data.bin" "$project/files/data.bin"
expect_file "$target\\more.bin" "$project/files/more.bin"
leftovers=$(ls "$(unix_path "$target")" | grep -v -x -e data.bin -e more.bin -e data_uninstall.exe -e data_install_log.txt)
[[ -z $leftovers ]] || fail "left in the installation directory: $leftovers"
rm -rf "$(unix_path "$target")" "$project" "$dir"
