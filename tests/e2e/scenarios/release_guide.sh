# The guide as the release archive (make dist) carries it, followed by a
# Windows user who has only the unpacked archive: guide.html is there, its
# links and pictures resolve inside the archive, and neither it nor guide.md
# nor README.txt names what only the source tree has (release_guide_check.py).
# Then the commands of its "Getting started" run as typed, from a batch file in
# a command prompt in the archive's folder: a new project for a program in
# C:\src\my-tool\release, the sample, and the setups they write, which start
# with their language window.
root=$E2E_DIR/../..
work=$WINEPREFIX/drive_c/rq_e2e/$SCENARIO
rm -rf "$work"
mkdir -p "$work" || fail "no folder $work"
"$PYTHON" "$root/scripts/make-dist.py" "$(dirname "$MKINSTALLER")" "$(dirname "$STUB")" "$work/dist" >&2 ||
  fail "make-dist.py failed"
archive=$(compgen -G "$work/dist/rq-installer-*.zip") || fail "no archive in $work/dist"
"$PYTHON" "$E2E_DIR/release_guide_check.py" "$archive" >"$SCENARIO_DIR/commands.txt" ||
  fail "the archive's guide does not hold for a user of the archive"
unzip -q "$archive" -d "$work/unpacked" || fail "the archive does not unpack"
release=$(compgen -G "$work/unpacked/rq-installer-*") || fail "no folder in the archive"
note "the guide's first steps: $(cat "$SCENARIO_DIR/commands.txt")"
grep -q '^mkinstaller.exe new ' "$SCENARIO_DIR/commands.txt" || fail "the guide's first steps make no project"

# The program the guide's copy command takes, where the guide has it.
program_from=$(sed -n 's/^copy \([^ ]*\) .*/\1/p' "$SCENARIO_DIR/commands.txt")
[[ -n $program_from ]] || fail "the guide's first steps copy no program"
mkdir -p "$(dirname "$(unix_path "$program_from")")"
cp "$release/sample/files/hello.exe" "$(unix_path "$program_from")" || fail "no program at $program_from"

# Each command stops the batch file when it fails; a setup is started below.
{
  while IFS= read -r line; do
    [[ $line =~ ^[A-Za-z0-9_-]+\.exe$ ]] && continue
    printf '%s\r\nif errorlevel 1 exit /b 1\r\n' "$line"
  done <"$SCENARIO_DIR/commands.txt"
} >"$release/first-steps.bat"
(cd "$release" && wine cmd /c first-steps.bat) >"$SCENARIO_DIR/first-steps.log" 2>&1 ||
  fail "the guide's first steps fail in a command prompt (first-steps.log)"
grep -q "^verified: all " "$SCENARIO_DIR/first-steps.log" ||
  fail "inspect's report of the sample is not in first-steps.log"

# Every setup the commands wrote (their -o, from the archive's folder) starts
# with its language window.
outputs=$(sed -n 's/^mkinstaller\.exe build .* -o \([^ ]*\).*/\1/p' "$SCENARIO_DIR/commands.txt")
[[ -n $outputs ]] || fail "the guide's first steps build nothing"
for output in $outputs; do
  if [[ $output == [A-Za-z]:\\* ]]; then file=$(unix_path "$output"); else file=$release/$output; fi
  [[ -f $file ]] || fail "the first steps wrote no $output"
  run_installer "$file"
  expect_window --title ' Setup$'
  press_button Cancel
  expect_exit_code 0
done
rm -rf "$work"
