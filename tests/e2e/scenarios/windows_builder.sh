# The builder for Windows from the unpacked release archive (make dist), run
# under Wine: it builds the sample and a project of many files, whose folder's
# path holds spaces and non-ASCII letters and whose languages are the ready
# translations, into the same bytes as the archive's Linux builder; each finds
# the stub, the built-in uninstaller and the translations beside itself. The
# Windows-built setup of the second project then installs.
[[ -x $MKINSTALLER ]] || fail "the builder is not built (build/native/mkinstaller)"
root=$E2E_DIR/../..
work=$WINEPREFIX/drive_c/rq_e2e/$SCENARIO
rm -rf "$work"
mkdir -p "$work/Releases ü" || fail "no folder $work"
"$PYTHON" "$root/scripts/make-dist.py" "$(dirname "$MKINSTALLER")" "$(dirname "$STUB")" "$work/dist" >&2 ||
  fail "make-dist.py failed"
archive=$(compgen -G "$work/dist/rq-installer-*.zip") || fail "no archive in $work/dist"
unzip -q "$archive" -d "$work/Releases ü" || fail "the archive does not unpack"
release=$(compgen -G "$work/Releases ü/rq-installer-*") || fail "no folder in the archive"
windows_release='C:\rq_e2e\'$SCENARIO'\Releases ü\'$(basename "$release")
[[ -x $release/mkinstaller && -f $release/mkinstaller.exe ]] || fail "the archive lacks a builder"

# windows_build PROJECT_WINDOWS_PATH OUT_NAME [OPTIONS]: mkinstaller.exe of the
# archive, started from another folder, with no --stub.
windows_build() {
  (cd "$work" && wine "$release/mkinstaller.exe" build "$1" -o "C:\\rq_e2e\\$SCENARIO\\$2" "${@:3}") \
    >>"$SCENARIO_DIR/windows_builder.log" 2>&1 || fail "mkinstaller.exe build $1 failed (windows_builder.log)"
}
# windows_build_raw PROJECT OUT: the same, its exit code and output left to the caller.
windows_build_raw() {
  local out=$2
  [[ $out == *\\* ]] || out="C:\\rq_e2e\\$SCENARIO\\$out"
  (cd "$work" && env -u RQ_STUB wine "$release/mkinstaller.exe" build "$1" -o "$out")
}
linux_build() {
  "$release/mkinstaller" build "$1" -o "$work/$2" "${@:3}" >&2 || fail "the archive's mkinstaller build $1 failed"
}
same_bytes() {
  cmp "$work/$1" "$work/$2" >&2 || fail "$1 (Windows builder) and $2 (Linux builder) differ"
}

windows_build "$windows_release\\sample" sample-windows.exe --strict
linux_build "$release/sample" sample-linux.exe --strict
same_bytes sample-windows.exe sample-linux.exe

# Many files, some in folders, one empty, one named outside ASCII, and one of
# more than 8 MiB, which is compressed in segments on several threads.
project="$work/Projekt Ärger 東京"
mkdir -p "$project/files/bin" "$project/files/docs/Übersicht" "$project/files/data" || fail "no project"
cp "$release/sample/files/hello.exe" "$project/files/bin/viewer.exe" || fail "no program"
for i in $(seq 1 24); do
  printf 'Seite %s der Anleitung\n%.0s' $(seq 1 $((i * 40))) >"$project/files/docs/page$i.txt"
done
printf 'Grüße\n' >"$project/files/docs/Übersicht/Größen.txt"
: >"$project/files/data/empty.dat"
"$PYTHON" "$E2E_DIR/big_file.py" "$project/files/data/large.bin" 9 || fail "no large file"
cat >"$project/settings.txt" <<'SETTINGS'
[settings]
ApplicationTitle = Vielteil Test
ExecutableFileName = bin\viewer.exe
InstallDirectoryName = Vielteil Test
Languages = de ja ko
CreateStartMenuEntry = 0
SETTINGS
windows_build 'C:\rq_e2e\'"$SCENARIO"'\Projekt Ärger 東京' many-windows.exe -j 4 --strict
linux_build "$project" many-linux.exe -j 4 --strict
same_bytes many-windows.exe many-linux.exe
(cd "$work" && wine "$release/mkinstaller.exe" inspect 'C:\rq_e2e\'"$SCENARIO"'\many-windows.exe') \
  >"$SCENARIO_DIR/inspect.txt" 2>&1 || fail "mkinstaller.exe inspect finds a fault (inspect.txt)"
grep -q "^languages from the builder's ready translations: de ja ko" "$SCENARIO_DIR/inspect.txt" ||
  fail "inspect does not name the ready translations"

# On a console (here Wine's, on a terminal of its own) the progress bar is
# drawn, and names outside ASCII show as they are.
printf 'cd %q && wine %q build %q -o console.exe\n' "$work" "$release/mkinstaller.exe" \
  'C:\rq_e2e\'"$SCENARIO"'\Projekt Ärger 東京' >"$work/on_console.sh"
script -qec "bash '$work/on_console.sh'" "$SCENARIO_DIR/console.txt" >/dev/null 2>&1 || fail "the build on a console failed (console.txt)"
shown=$(sed 's/\x1b\[[0-9;?]*[a-zA-Z]//g' "$SCENARIO_DIR/console.txt" | tr '\r' '\n')
grep -q '^packing \[#*-*\] 100%' <<<"$shown" || fail "no progress bar on the console (console.txt)"
grep -qF 'Releases ü' <<<"$shown" || fail "a name outside ASCII does not show as it is on the console (console.txt)"
same_bytes console.exe many-linux.exe

# An output that is one of the inputs, spelt another way, is found by the file's
# identity and refused; the input stays.
(cd "$work" && wine "$release/mkinstaller.exe" build 'C:\rq_e2e\'"$SCENARIO"'\Projekt Ärger 東京' \
  -o 'C:/rq_e2e/'"$SCENARIO"'/Projekt Ärger 東京/files/data/../bin/viewer.exe') >"$SCENARIO_DIR/refused.txt" 2>&1
status=$?
((status == 1)) || fail "an output that is an input gave exit code $status, not 1 (refused.txt)"
grep -q "the same file as the input" "$SCENARIO_DIR/refused.txt" || fail "the refusal does not say why (refused.txt)"
cmp -s "$project/files/bin/viewer.exe" "$release/sample/files/hello.exe" || fail "the input was overwritten"

# A device is written into and a folder refused, never replaced by a file.
(cd "$work" && wine "$release/mkinstaller.exe" compress "$windows_release\\guide.md" NUL) >&2 ||
  fail "compress into NUL failed"
(cd "$work" && wine "$release/mkinstaller.exe" compress "$windows_release\\guide.md" "$windows_release\\sample") \
  >"$SCENARIO_DIR/folder.txt" 2>&1 && fail "a folder was taken as an output"
grep -q "is a folder" "$SCENARIO_DIR/folder.txt" || fail "the refusal of a folder does not say why (folder.txt)"
[[ -d $release/sample ]] || fail "the folder given as an output is gone"

# A project to start from, written and built by the Windows builder.
(cd "$work" && wine "$release/mkinstaller.exe" new 'C:\rq_e2e\'"$SCENARIO"'\Neues Werk' --program Werk.exe) >&2 ||
  fail "mkinstaller.exe new failed"
cp "$release/sample/files/hello.exe" "$work/Neues Werk/files/Werk.exe" || fail "the new project has no files/"
windows_build 'C:\rq_e2e\'"$SCENARIO"'\Neues Werk' new-windows.exe --strict
linux_build "$work/Neues Werk" new-linux.exe --strict
same_bytes new-windows.exe new-linux.exe
# It installs the program and nothing else (no note of the project's).
(cd "$work" && wine "$release/mkinstaller.exe" inspect 'C:\rq_e2e\'"$SCENARIO"'\new-windows.exe') \
  >"$SCENARIO_DIR/new.txt" 2>&1 || fail "mkinstaller.exe inspect finds a fault in the new project's setup (new.txt)"
new_report=$(tr -d '\r' <"$SCENARIO_DIR/new.txt")
grep -q '^block 3 (files): .*, 1 entry$' <<<"$new_report" && grep -q ' files/Werk.exe$' <<<"$new_report" ||
  fail "the new project's setup installs more than its program (new.txt)"

# windows_refusal NAME COMMAND...: a run of the Windows builder that is to
# fail with exit code 1; its output in NAME.txt, which the caller greps.
windows_refusal() {
  local name=$1 status
  shift
  "$@" >"$SCENARIO_DIR/$name.txt" 2>&1
  status=$?
  ((status == 1)) || fail "$name: exit code $status, not 1 ($name.txt)"
}

# The output's folder is checked before the packing.
windows_refusal no_folder windows_build_raw 'C:\rq_e2e\'"$SCENARIO"'\Neues Werk' 'C:\rq_e2e\'"$SCENARIO"'\none\t.exe'
grep -q 'none\\t.exe: the folder .* does not exist: create it' "$SCENARIO_DIR/no_folder.txt" ||
  fail "a missing output folder is not named (no_folder.txt)"
! grep -q '^packed' "$SCENARIO_DIR/no_folder.txt" || fail "the project was packed before the output folder was checked"

# A trailing backslash before the closing quote, typed at a prompt (a batch
# file keeps the command line as typed): Windows keeps the quote in the
# argument, and the builder says so with the fix.
printf '@mkinstaller.exe build "C:\\rq_e2e\\%s\\Neues Werk\\" -o C:\\rq_e2e\\%s\\quoted.exe\r\n' \
  "$SCENARIO" "$SCENARIO" >"$work/quoted.bat"
(cd "$release" && wine cmd /c 'C:\rq_e2e\'"$SCENARIO"'\quoted.bat') >"$SCENARIO_DIR/quoted.txt" 2>&1 &&
  fail "the argument with a quote in it was taken (quoted.txt)"
grep -qF "holds a quote with more text after it" "$SCENARIO_DIR/quoted.txt" &&
  grep -qF 'drop the trailing backslash: "C:\rq_e2e\'"$SCENARIO"'\Neues Werk" -o C:\rq_e2e\'"$SCENARIO"'\quoted.exe' \
    "$SCENARIO_DIR/quoted.txt" || fail "the swallowed quote is not named with its fix (quoted.txt)"

# The builder copied alone looks beside itself only (not in ..\windows\,
# where the source tree's build keeps the stub), and says what must stand there.
mkdir -p "$work/tools" "$work/windows" || fail "no folder for the builder alone"
cp "$release/mkinstaller.exe" "$work/tools/" && cp "$release/stub.exe" "$work/windows/" || fail "no copies"
windows_refusal alone env -u RQ_STUB wine "$work/tools/mkinstaller.exe" build 'C:\rq_e2e\'"$SCENARIO"'\Neues Werk' \
  -o 'C:\rq_e2e\'"$SCENARIO"'\alone.exe'
grep -qF 'tools\stub.exe: missing; mkinstaller needs stub.exe, uninstaller.exe and the languages folder beside it' \
  "$SCENARIO_DIR/alone.txt" && grep -qF 'as they come in the release zip' "$SCENARIO_DIR/alone.txt" ||
  fail "the builder alone does not say what must stand beside it (alone.txt)"

run_installer "$work/many-windows.exe"
# Building again over the setup while it runs: the builder names the cause.
expect_window --title "Vielteil Test installieren"
windows_refusal running windows_build_raw 'C:\rq_e2e\'"$SCENARIO"'\Projekt Ärger 東京' many-windows.exe
grep -qF 'many-windows.exe: can'"'"'t be replaced: ' "$SCENARIO_DIR/running.txt" &&
  grep -qF 'is it still running? Close it' "$SCENARIO_DIR/running.txt" ||
  fail "a rebuild over the running setup does not ask whether it is still running (running.txt)"
! grep -q '^packed' "$SCENARIO_DIR/running.txt" || fail "the project was packed before the held output was found"
same_bytes many-windows.exe many-linux.exe
through_both_dialogs "Vielteil Test installieren"
expect_message "Vielteil Test installieren" $'Vielteil Test ist installiert.\r\nJetzt starten?' Yes,No
press_button No
expect_exit_code 0
target='C:\Program Files\Vielteil Test'
expect_file "$target\\bin\\viewer.exe" "$project/files/bin/viewer.exe"
expect_file "$target\\docs\\Übersicht\\Größen.txt" "$project/files/docs/Übersicht/Größen.txt"
expect_file "$target\\docs\\page24.txt" "$project/files/docs/page24.txt"
expect_file "$target\\data\\large.bin" "$project/files/data/large.bin"
expect_file "$target\\data\\empty.dat" "$project/files/data/empty.dat"
rm -rf "$(unix_path "$target")" "$work"
