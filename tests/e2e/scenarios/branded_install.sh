# A setup file with the vendor's icon and a version resource from settings.txt,
# read back by readers that are not the builder's (wrestool, objdump and a few
# lines of Python over wrestool's output), seen in both dialogs' captions, then
# installed under Wine.
#
# The stub's manifest asks for the highest available execution level. Wine
# runs every program with the same rights and shows no elevation prompt, so
# what Windows does with it can't be observed here; only the manifest's
# content is checked.
work=$SCENARIO_DIR/branding
rm -rf "$work"
make_minimal_project "$work/project"
sed -i 's/^ApplicationTitle = .*/&\nProductVersion = 3.1.4\nCompanyName = Example Vendor Ltd/' \
  "$work/project/settings.txt"

# An icon of two sizes, drawn here and put together by icotool.
"$PYTHON" - "$work" <<'PY' || fail "no icon images"
import struct, sys, zlib
def png(size, rgba):
    rows = b"".join(b"\0" + bytes(rgba) * size for _ in range(size))
    chunk = lambda kind, data: struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))
for size, colour in ((16, (200, 30, 30, 255)), (32, (30, 30, 200, 255))):
    open(f"{sys.argv[1]}/icon{size}.png", "wb").write(png(size, colour))
PY
icotool -c -o "$work/vendor.ico" "$work/icon16.png" "$work/icon32.png" || fail "icotool made no icon"
build_installer "$work/project" branded --icon "$work/vendor.ico"
setup=$FIXTURE

# Icon group 1, put back together as an icon file, is the vendor's file.
# wrestool 0.32 writes as many stray bytes behind the icon file as the group
# resource has (seen with the linker's own stub too): compare the file's length.
wrestool -x --type=14 --name=1 "$setup" >"$work/read_back.ico" || fail "wrestool finds no icon group 1"
cmp -s -n "$(stat -c %s "$work/vendor.ico")" "$work/read_back.ico" "$work/vendor.ico" ||
  fail "icon group 1 is not the vendor's icon"
[[ $(wrestool -l --type=3 "$setup" | grep -c .) == 2 ]] ||
  fail "the setup file does not carry exactly the two icons: $(wrestool -l --type=3 "$setup")"

wrestool -x --raw --type=16 --name=1 "$setup" >"$work/version.bin" || fail "wrestool finds no version resource"
"$PYTHON" "$E2E_DIR/pe_facts.py" version "$work/version.bin" >"$work/version.txt" || fail "version resource unreadable"
for line in fixed=3.1.4.0 "ProductName=Minimal Sample" "FileDescription=Minimal Sample" \
  "CompanyName=Example Vendor Ltd" ProductVersion=3.1.4 FileVersion=3.1.4; do
  grep -qxF "$line" "$work/version.txt" || fail "the version resource lacks $line: $(tr '\n' ';' <"$work/version.txt")"
done

wrestool -x --raw --type=24 "$setup" >"$work/manifest.xml" || fail "wrestool finds no manifest"
grep -q '<requestedExecutionLevel level="highestAvailable"' "$work/manifest.xml" ||
  fail "the manifest does not ask for the highest available level: $(grep -o '<requestedExecutionLevel[^>]*>' "$work/manifest.xml")"

# The headers fit the moved sections: the resource and relocation directories
# start their sections, the image size covers the last one, the checksum is right.
x86_64-w64-mingw32-objdump -h -p "$setup" >"$work/objdump.txt" || fail "objdump can't read the setup file"
"$PYTHON" - "$work/objdump.txt" <<'PY' || fail "objdump's view of the headers: $(grep -E 'SizeOfImage|Entry [25] ' "$work/objdump.txt")"
import re, sys
text = open(sys.argv[1]).read()
sections = {m[0]: (int(m[1], 16), int(m[2], 16)) for m in
            re.findall(r"^\s*\d+\s+(\.\w+)\s+([0-9a-f]+)\s+([0-9a-f]+)", text, re.M)}
image_base = int(re.search(r"^ImageBase\s+([0-9a-f]+)", text, re.M)[1], 16)
size_of_image = int(re.search(r"^SizeOfImage\s+([0-9a-f]+)", text, re.M)[1], 16)
directory = lambda n: int(re.search(rf"^Entry {n} ([0-9a-f]+) ([0-9a-f]+)", text, re.M)[1], 16)
rsrc, reloc = sections[".rsrc"], sections[".reloc"]
assert directory(2) == (rsrc[1] - image_base), "resource directory"
assert directory(5) == (reloc[1] - image_base), "relocation directory"
assert reloc[1] - image_base >= rsrc[1] - image_base + rsrc[0], "relocations overlap the resources"
assert size_of_image >= reloc[1] - image_base + reloc[0], "image size"
PY
checksum=$("$PYTHON" "$E2E_DIR/pe_facts.py" checksum "$setup")
stored=${checksum%% *}
[[ ${stored#stored=} == "${checksum##*computed=}" ]] || fail "PE checksum: $checksum"

"$MKINSTALLER" inspect "$setup" >"$work/inspect.txt" || fail "inspect refuses the setup file"
# inspect gives the same icon sizes and version fields as the readers above
# (icotool for the sizes and depths), on any system, in its text report and in
# its JSON.
icons=$(icotool -l "$work/vendor.ico" | sed -E 's/.*--width=([0-9]+) --height=([0-9]+) --bit-depth=([0-9]+).*/\1x\2 (\3-bit)/' |
  paste -sd, | sed 's/,/, /g')
for line in "icon: $icons" "version: file 3.1.4.0, product 3.1.4.0" \
  "  ProductName: Minimal Sample" "  CompanyName: Example Vendor Ltd" "  ProductVersion: 3.1.4"; do
  grep -qxF "$line" "$work/inspect.txt" || fail "inspect does not say \"$line\": $(cat "$work/inspect.txt")"
done
"$MKINSTALLER" inspect --json "$setup" >"$work/inspect.json" || fail "inspect --json refuses the setup file"
"$PYTHON" - "$work/inspect.json" <<'PY' || fail "inspect --json: $(cat "$work/inspect.json")"
import json, sys
report = json.load(open(sys.argv[1]))
assert report["format"] == 1 and report["ok"], "not ok"
assert [(i["width"], i["height"]) for i in report["icon"]["images"]] == [(16, 16), (32, 32)], report["icon"]
assert report["version"]["file_version"] == "3.1.4.0", report["version"]
assert report["version"]["texts"]["CompanyName"] == "Example Vendor Ltd", report["version"]
PY

# Both dialogs show the vendor's icon: its 16-pixel image, all of one red,
# stands in the caption Wine draws at the window's top left.
expect_vendor_icon_in_caption() {
  local wid X Y WIDTH HEIGHT WINDOW SCREEN red
  wid=$(xdotool search --onlyvisible --name "^Minimal Sample Setup\$" | head -n 1)
  [[ -n $wid ]] || fail "xdotool finds no window Minimal Sample Setup"
  eval "$(xdotool getwindowgeometry --shell "$wid")"
  screenshot "$work/$1.png"
  red=$(convert "$work/$1.png" -crop "40x30+$X+$Y" +repage txt:- | grep -c "(200,30,30")
  ((red >= 200)) || fail "the $1 shows no vendor icon in its caption ($red red pixels; see $work/$1.png)"
}
run_installer "$setup"
expect_window --title "Minimal Sample Setup"
language_dialog=$(json_get "$WINDOW_JSON" hwnd)
expect_vendor_icon_in_caption language-dialog
press_button OK
driver wait-gone --hwnd "$language_dialog" --timeout "$E2E_TIMEOUT" >/dev/null || fail "the language dialog stayed"
expect_window --title "Minimal Sample Setup"
expect_vendor_icon_in_caption options-dialog
press_button Cancel
expect_exit_code 0

expect_minimal_installation "$setup"
