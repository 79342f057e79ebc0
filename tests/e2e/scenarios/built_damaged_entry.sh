# An installer from mkinstaller with one byte flipped inside a file's stream,
# once in a small file and once in one large enough to be decoded piecewise
# (above 8 MiB). inspect names the damaged entry; the installer installs the
# file before it, refuses the damaged one (no corrupt file, no partial file
# left) and stops there with "Setup failed.", its log closed.
[[ -x $MKINSTALLER ]] || fail "the builder is not built (build/native/mkinstaller)"
DIR_WIN='C:\Program Files\Minimal Sample'
DIR=$(unix_path "$DIR_WIN")

# damaged_install NAME BYTES: a.txt, then b.bin of BYTES bytes with a byte of its
# stream flipped, then c.txt.
damaged_install() {
  local name=$1 size=$2 project=$SCENARIO_DIR/$1
  rm -rf "$project" "$DIR"
  make_minimal_project "$project"
  sed -i '/^\[files\]/,$d' "$project/settings.txt"
  sed -i 's/^ExecutableFileName = .*/ExecutableFileName = a.txt/' "$project/settings.txt"
  rm "$project/files/readme.txt"
  printf 'the file before\r\n' >"$project/files/a.txt"
  printf 'the file after\r\n' >"$project/files/c.txt"
  "$PYTHON" - "$project/files/b.bin" "$size" <<'EOF' || fail "b.bin not made"
import random, sys
rng = random.Random(12)
words = [bytes(rng.randrange(97, 123) for _ in range(rng.randrange(2, 9))) for _ in range(500)]
out = bytearray()
while len(out) < int(sys.argv[2]):
    out += rng.choice(words) + b" "
open(sys.argv[1], "wb").write(out[:int(sys.argv[2])])
EOF
  build_installer "$project" "$name"
  "$PYTHON" - "$FIXTURE" <<'EOF' || fail "no byte flipped"
import struct, sys
data = bytearray(open(sys.argv[1], "rb").read())
at = len(data) - 4 - struct.unpack("<I", data[-4:])[0]
for _ in range(2):  # past blocks 1 and 2
    at += 4 + struct.unpack("<I", data[at:at + 4])[0]
at += 4
for _ in range(1):  # past a.txt's entry
    at += 8 + struct.unpack("<I", data[at + 4:at + 8])[0]
packed = struct.unpack("<I", data[at + 4:at + 8])[0]
data[at + 8 + packed // 2] ^= 0x10
open(sys.argv[1], "wb").write(data)
EOF
  "$MKINSTALLER" inspect "$FIXTURE" >"$SCENARIO_DIR/$name.inspect.txt" 2>&1 && fail "inspect verifies the damaged installer"
  grep -q 'block 3 entry 2 (files/b.bin)' "$SCENARIO_DIR/$name.inspect.txt" ||
    fail "inspect does not name b.bin: $(cat "$SCENARIO_DIR/$name.inspect.txt")"

  install_expecting_failure "$FIXTURE" "Minimal Sample Setup"
  expect_no_work_dir
  expect_file "$DIR_WIN\\a.txt" "$project/files/a.txt"
  expect_no_path "$DIR_WIN\\b.bin"
  expect_no_path "$DIR_WIN\\c.txt"
  [[ -z $(compgen -G "$DIR/b.bin*") ]] || fail "left beside b.bin: $(compgen -G "$DIR/b.bin*")"
  expect_log_closed "$DIR/a_install_log.txt"
  rm -rf "$DIR"
}

damaged_install small 3000
damaged_install large $((9 * 1024 * 1024))
