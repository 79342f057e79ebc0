# A hand-made payload whose "Languages" holds identifiers that are no plain
# file names: separators, a drive colon, "." and "..", device names (COM1 held
# the installer up for good). They are left out with their entries: the list
# shows the first and the last language only, and after Cancel nothing is left
# in the temporary directory.
TITLE="Minimal Sample Setup"
identifiers='en sub\de .. a:b . sub/x ..\up com1 NUL fr'
langs=()
n=0
for identifier in $identifiers; do
  n=$((n + 1))
  sed "s/^Language = .*/Language = Language $n/" "$FIXTURES/minimal/en.lng" >"$SCENARIO_DIR/$n.lng"
  langs+=(--lang "$SCENARIO_DIR/$n.lng")
done
settings=$SCENARIO_DIR/settings.txt
IDENTIFIERS=$identifiers "$PYTHON" -c 'import os, sys
text = open(sys.argv[1], newline="").read().replace("Languages = en", "Languages = " + os.environ["IDENTIFIERS"])
open(sys.argv[2], "w", newline="").write(text)' "$FIXTURES/minimal/settings.txt" "$settings"
make_fixture identifiers --settings "$settings" "${langs[@]}" \
  --file "$FIXTURES/minimal/files/readme.txt" --uninstaller "$FIXTURES/minimal/uninstaller.bin"
temp=$(temp_dir)
before=$(ls -A "$temp")

run_installer "$FIXTURE"
expect_window --title "$TITLE"
[[ $(json_get "$WINDOW_JSON" controls 1 items) == "[\"Language 1\", \"Language $n\"]" ]] ||
  fail "the list holds $(json_get "$WINDOW_JSON" controls 1 items)"
press_button Cancel
expect_exit_code 0
expect_no_work_dir
[[ $(ls -A "$temp") == "$before" ]] || fail "left in the temporary directory: $(ls -A "$temp")"
