# A file above the size the installer decodes whole (12 MiB here; 8 MiB and
# less are held whole), beside a small one, through the update rule and broken
# installers. The large file must come out as the small one does: the same log
# lines, its date set, replaced when older; there in the same size and date,
# the small file is left alone and the large one, the program, written again. A broken large entry (a flipped byte
# inside its stream, its data cut short) fails the run, leaves the file that
# was there byte for byte, and leaves no new file beside it.
project=$SCENARIO_DIR/project
cp -r "$PROJECTS/large_file" "$project"
mkdir -p "$project/files"
"$PYTHON" "$E2E_DIR/big_file.py" "$project/files/data.bin" 12 || fail "no data file"
printf 'a small file beside the large one\r\n' >"$project/files/small.txt"
touch -d '2024-03-01 12:00:00' "$project/files/data.bin" "$project/files/small.txt"
build_installer "$project" large_entry -l 1
good=$FIXTURE
app='C:\rq_large_entry\App'
dir=$(unix_path "$app")
rm -rf "$(dirname "$dir")"

install() {  # EXE QUESTION: through both dialogs into $app, the last box answered
  run_installer "$1"
  through_both_dialogs "Large Sample Setup" "$app"
  if [[ $2 == ok ]]; then
    expect_message "Large Sample Setup" $'Setup is complete.\r\nOpen the program now?' Yes,No
    press_button No
  else
    expect_message "Large Sample Setup" "Setup failed." OK
    press_button OK
  fi
  expect_exit_code 0
  expect_no_work_dir
}
# The log's lines for one file, its name replaced by NAME, so that two files
# can be compared.
log_lines_of() { grep -F "$1" "$dir/data_install_log.txt" | sed "s/$1/NAME/g"; }
same_as_small() {
  [[ $(log_lines_of data.bin) == "$(log_lines_of small.txt)" ]] ||
    fail "the log has other lines for data.bin than for small.txt: $(cat -A "$dir/data_install_log.txt")"
}
expect_nothing_beside() {
  local left
  left=$(ls -A "$dir" | grep -v -x -e data.bin -e small.txt -e data_uninstall.exe -e data_install_log.txt)
  [[ -z $left ]] || fail "left in the installation directory: $left"
}
stamp() { stat -c '%i %Y %Z' "$dir/$1"; }  # inode, modified, changed

# First installation: both files, their dates, one log line each.
install "$good" ok
cmp -s "$dir/data.bin" "$project/files/data.bin" || fail "data.bin did not arrive whole"
for name in data.bin small.txt; do
  [[ $(stat -c %Y "$dir/$name") == $(stat -c %Y "$project/files/$name") ]] ||
    fail "$name has the date $(stat -c %y "$dir/$name"), not its packed date"
done
grep -qxF $'CreatedFile\t'"$app"$'\\data.bin\r' "$dir/data_install_log.txt" || fail "data.bin is not recorded"
same_as_small
expect_nothing_beside

# Again: same size, same date: small.txt is not written. data.bin is, with
# the same bytes and date: it is the program the success question starts,
# which is kept only when it was compared byte for byte, and a large entry is
# not compared (another program could have planted a file of its size and
# date). The update rule's pass over a large entry is the unit tests' to show.
before_data=$(stamp data.bin) before_small=$(stamp small.txt)
sleep 1  # a rewrite would show in the change time
install "$good" ok
[[ $(stamp data.bin) != "$before_data" ]] || fail "the large program data.bin was kept uncompared"
cmp -s "$dir/data.bin" "$project/files/data.bin" || fail "data.bin did not arrive whole again"
[[ $(stat -c %Y "$dir/data.bin") == $(stat -c %Y "$project/files/data.bin") ]] || fail "the rewritten data.bin lost its date"
[[ $(stamp small.txt) == "$before_small" ]] || fail "unchanged small.txt was rewritten"
same_as_small

# Older copies of the same size are replaced, and take the packed date.
head -c "$(stat -c %s "$dir/data.bin")" /dev/zero >"$dir/data.bin"
touch -d '2020-01-01' "$dir/data.bin" "$dir/small.txt"
install "$good" ok
cmp -s "$dir/data.bin" "$project/files/data.bin" || fail "the older data.bin was not replaced"
[[ $(stat -c %Y "$dir/data.bin") == $(stat -c %Y "$project/files/data.bin") ]] || fail "the replaced data.bin kept its old date"
same_as_small
expect_nothing_beside

# Broken copies of the installer: block 3's only entry (data.bin) with a byte
# flipped in the middle of its stream, and with its data cut short (the
# header's packed size kept, the payload's lengths made to fit the rest).
broken() {  # HOW OUT
  "$PYTHON" - "$good" "$1" "$2" <<'PY'
import struct, sys
data, how, out = bytearray(open(sys.argv[1], "rb").read()), sys.argv[2], sys.argv[3]
length = struct.unpack_from("<I", data, len(data) - 4)[0]
at, blocks = len(data) - 4 - length, []
for _ in range(4):
    n = struct.unpack_from("<I", data, at)[0]
    blocks.append(bytearray(data[at + 4:at + 4 + n]))
    at += 4 + n
files = blocks[2]
unpacked, packed = struct.unpack_from("<II", files, 0)
assert unpacked > 8 << 20 and packed != unpacked, "block 3 does not start with the large entry"
if how == "flip":
    files[8 + packed // 2] ^= 0x10
else:
    del files[8 + packed // 2:8 + packed]  # the small file's entry goes with it
payload = b"".join(struct.pack("<I", len(b)) + b for b in blocks)
open(out, "wb").write(data[:len(data) - 4 - length] + payload + struct.pack("<I", len(payload)))
PY
}
printf 'the old data.bin\r\n' >"$SCENARIO_DIR/old.bin"
for how in flip cut; do
  broken "$how" "${good%.exe}_$how.exe" || fail "no $how installer"
  cp "$SCENARIO_DIR/old.bin" "$dir/data.bin"
  install "${good%.exe}_$how.exe" failed
  cmp -s "$dir/data.bin" "$SCENARIO_DIR/old.bin" || fail "the $how installer changed the existing data.bin"
  expect_nothing_beside
  expect_log_closed "$dir/data_install_log.txt"
done
rm -rf "$(dirname "$dir")" "$project" "$(dirname "$good")"
