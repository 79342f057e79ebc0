# An installer from mkinstaller, which stores nothing: an incompressible file
# (raw runs, a stream longer than the file), one of 3 bytes (too short for a
# checksum), an empty one, and one whose stream came out exactly as long as the
# file (made one word longer, so that it does not read as stored). The whole
# installation puts each in place byte for byte; inspect verifies every entry.
[[ -x $MKINSTALLER ]] || fail "the builder is not built (build/native/mkinstaller)"
project=$SCENARIO_DIR/project
rm -rf "$project"
mkdir -p "$project/files" "$project/lang"
cp "$PROJECTS/sample_viewer/lang/en.lng" "$project/lang/en.lng"
printf 'MZ' >"$project/uninstaller.exe"
printf '%s\n' '[settings]' 'ApplicationTitle = Checked Entries' 'ExecutableFileName = noise.bin' \
  'InstallDirectoryName = Checked Entries' 'Languages = en' 'CreateStartMenuEntry = 0' \
  'CreateDesktopItem = 0' >"$project/settings.txt"
"$PYTHON" - "$project/files" "$MKINSTALLER" "$SCENARIO_DIR" <<'EOF' || fail "project files not made"
import os, random, subprocess, sys
files, mkinstaller, work = sys.argv[1:]
rng = random.Random(9)
def write(name, data):
    with open(os.path.join(files, name), "wb") as out:
        out.write(data)
write("noise.bin", bytes(rng.randrange(256) for _ in range(70000)))
write("abc.txt", b"abc")
write("empty.txt", b"")
# Streams are 10 + 4k bytes long; for a size of that form, repeating more and
# more of the start at the end shrinks the stream word by word past the size.
size = 1002
base = bytes(rng.randrange(256) for _ in range(size))
probe, stream = os.path.join(work, "probe.bin"), os.path.join(work, "probe.jc")
for repeated in range(0, size, 2):
    data = base[:size - repeated] + base[:repeated]
    with open(probe, "wb") as out:
        out.write(data)
    subprocess.run([mkinstaller, "compress", probe, stream, "-l", "6"], check=True)
    if os.path.getsize(stream) == size:
        write("even.bin", data)
        sys.exit(0)
sys.exit("no file found whose level-6 stream is as long as itself")
EOF
build_installer "$project" checked
"$MKINSTALLER" inspect "$FIXTURE" >"$SCENARIO_DIR/inspect.txt" || fail "inspect does not verify the installer"
stored=$(grep -c ' stored ' "$SCENARIO_DIR/inspect.txt")
[[ $stored == 1 ]] && grep -q ' stored .*files/empty.txt$' "$SCENARIO_DIR/inspect.txt" ||
  fail "entries other than the empty file are stored: $(cat "$SCENARIO_DIR/inspect.txt")"
grep -Eq '^ +[0-9]+ +1002 +1006 .*files/even.bin$' "$SCENARIO_DIR/inspect.txt" ||
  fail "even.bin is not one word longer than itself: $(cat "$SCENARIO_DIR/inspect.txt")"

run_installer "$FIXTURE"
through_both_dialogs "Checked Entries Setup"
expect_message "Checked Entries Setup" $'Setup is complete.\r\nOpen the program now?' Yes,No
press_button No
expect_exit_code 0
expect_no_work_dir
for name in noise.bin abc.txt empty.txt even.bin; do
  expect_file "C:\\Program Files\\Checked Entries\\$name" "$project/files/$name"
done
expect_file 'C:\Program Files\Checked Entries\noise_uninstall.exe' "$project/uninstaller.exe"
rm -rf "$(unix_path 'C:\Program Files\Checked Entries')"
