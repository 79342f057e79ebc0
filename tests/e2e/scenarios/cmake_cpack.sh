# A CMake project's setup from a plain `cpack`, with the release archive's
# CMake package, unpacked into a folder whose path holds a space and a
# non-ASCII letter:
# - find_package from a project of its own: what it finds, a version it is
#   not, a release folder that lacks a part;
# - a project of two components and a language file of its own, and the
#   refusals of a version that is not numbers, of a program not installed
#   and of no program named;
# - the example examples/cmake-app, cross-compiled with the MinGW toolchain
#   file, built and packed; the archive's mkinstaller.exe under Wine makes the
#   same bytes from the generator's project and reports the same icon and
#   version; the setup is installed through both dialogs with real key
#   presses, and the program, its README and both shortcuts are checked;
# - cpack under RQ_INSTALLER_STRICT passes the example and refuses a warning;
# - two cpacks of the same tree with other file dates, in two time zones,
#   under one SOURCE_DATE_EPOCH give the same bytes;
# - the release pipeline's steps on Linux (strict, report, sign, inspect
#   --json of the signed file) hold together.
command -v xdotool >/dev/null || fail "no xdotool"
root=$E2E_DIR/../..
work=$SCENARIO_DIR/cmake
rm -rf "$work"
mkdir -p "$work/Release Ü" || fail "no folder $work"
"$PYTHON" "$root/scripts/make-dist.py" "$(dirname "$MKINSTALLER")" "$(dirname "$STUB")" "$work/dist" >&2 ||
  fail "make-dist.py failed"
archive=$(compgen -G "$work/dist/rq-installer-*.zip") || fail "no archive in $work/dist"
unzip -q "$archive" -d "$work/Release Ü" || fail "the archive does not unpack"
release=$(compgen -G "$work/Release Ü/rq-installer-*") || fail "no folder in the archive"
version=${release##*-}

# says LOG TEXT: the log holds TEXT, however CMake broke its lines.
says() { tr -s ' \n' '  ' <"$1" | grep -qF -- "$2"; }

# timed NAME COMMAND...: runs it into NAME.log and notes how long it took.
timed() {
  local name=$1 start=$SECONDS
  shift
  "$@" >"$work/$name.log" 2>&1 || fail "$name failed: $(tail -n 20 "$work/$name.log")"
  note "$name: $((SECONDS - start))s"
}

# find_package alone, from a project of its own: what it finds, the version
# file's answers, and a release folder that lacks the stub.
probe=$work/probe
mkdir -p "$probe"
cat >"$probe/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.19)
project(probe LANGUAGES NONE)
find_package(RqInstaller ${WANT} REQUIRED)
foreach(part BUILDER STUB UNINSTALLER LANGUAGES_DIR)
  file(REAL_PATH "${RqInstaller_${part}}" path)
  message(STATUS "${part}=${path}")
endforeach()
message(STATUS "LANGUAGES=${RqInstaller_LANGUAGES}")
CMAKE
probe() { cmake -S "$probe" -B "$work/probe-build-$1" -DCMAKE_PREFIX_PATH="$2" -DWANT="$3"; }
probe found "$release" "$version" >"$work/probe.log" 2>&1 || fail "find_package: $(tail -n 5 "$work/probe.log")"
real_release=$(realpath "$release")
for line in "BUILDER=$real_release/mkinstaller" "STUB=$real_release/stub.exe" \
  "UNINSTALLER=$real_release/uninstaller.exe" "LANGUAGES_DIR=$real_release/languages" \
  "LANGUAGES=en;de;es;fr;it;ja;ko;nl;pl;pt-BR;ru;zh-CN"; do
  grep -qxF -- "-- $line" "$work/probe.log" || fail "find_package does not give $line: $(grep -- '^-- ' "$work/probe.log")"
done
probe newer "$release" 99 >"$work/probe-newer.log" 2>&1 && fail "find_package(RqInstaller 99) took release $version"
grep -q 'RqInstallerConfig.cmake, version: '"$version" "$work/probe-newer.log" ||
  fail "find_package(RqInstaller 99) does not name the version found: $(cat "$work/probe-newer.log")"
cp -r "$release" "$work/incomplete" && rm "$work/incomplete/stub.exe"
probe incomplete "$work/incomplete" "" >"$work/probe-incomplete.log" 2>&1 && fail "a release without stub.exe was found"
says "$work/probe-incomplete.log" 'lacks stub.exe: unpack the whole release archive' ||
  fail "a release without stub.exe: $(cat "$work/probe-incomplete.log")"

# The generator on a project of two components, with a language file of its
# own, and its refusals: a version that is not numbers, a program that is not
# installed. (No compiler: the "program" is a file of bytes.)
parts=$work/parts
mkdir -p "$parts/lang"
printf 'MZ not run\n' >"$parts/tool.exe"
printf 'notes\n' >"$parts/notes.txt"
cp "$release/languages/en.lng" "$parts/lang/en.lng"
cat >"$parts/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.19)
project(parts LANGUAGES NONE)
install(PROGRAMS tool.exe DESTINATION bin COMPONENT app)
install(FILES notes.txt DESTINATION doc COMPONENT docs)
find_package(RqInstaller REQUIRED)
set(CPACK_PACKAGE_NAME Parts)
set(CPACK_PACKAGE_VERSION ${VERSION_TEXT})
set(CPACK_PACKAGE_INSTALL_DIRECTORY Parts)
if(PROGRAM)
  set(CPACK_PACKAGE_EXECUTABLES ${PROGRAM} Parts)
endif()
set(CPACK_GENERATOR External)
rq_installer_cpack(LANGUAGES en LANG_DIR "${CMAKE_CURRENT_SOURCE_DIR}/lang" STRICT)
include(CPack)
CMAKE
# pack NAME VERSION PROGRAM: configures and packs into parts-NAME, output in NAME.log.
pack() {
  cmake -S "$parts" -B "$work/parts-$1" -DCMAKE_PREFIX_PATH="$release" -DVERSION_TEXT="$2" -DPROGRAM="$3" \
    >"$work/$1.log" 2>&1 && (cd "$work/parts-$1" && cpack) >>"$work/$1.log" 2>&1
}
pack both 2.0.1 tool || fail "cpack of two components: $(tail -n 20 "$work/both.log")"
"$MKINSTALLER" inspect --json "$work/parts-both/Parts-2.0.1-setup.exe" >"$work/parts.json" ||
  fail "inspect refuses the components' setup"
"$PYTHON" - "$work/parts.json" <<'PY' || fail "the components' setup: $(cat "$work/parts.json")"
import json, sys
r = json.load(open(sys.argv[1]))
assert [e["path"] for e in r["blocks"][2]["entries"]] == ["files/bin/tool.exe", "files/doc/notes.txt"]
assert r["languages"] == [{"id": "en", "ready_translation": False}], r["languages"]
PY
pack rc 2.0-rc1 tool && fail "cpack took the version 2.0-rc1"
says "$work/rc.log" 'the version "2.0-rc1" is not one to four numbers joined by dots' || fail "the version's refusal: $(tail -n 5 "$work/rc.log")"
pack missing 2.0.1 absent && fail "cpack took a program that is not installed"
says "$work/missing.log" 'holds no absent.exe: install it to bin/ or to the top' || fail "the program's refusal: $(tail -n 5 "$work/missing.log")"
pack none 2.0.1 "" && fail "cpack under STRICT took a project with no CPACK_PACKAGE_EXECUTABLES"
says "$work/none.log" 'CPACK_PACKAGE_EXECUTABLES is empty, so the setup names no program' ||
  fail "no program's refusal: $(tail -n 5 "$work/none.log")"

# The example, as its CMakeLists.txt says to build it.
build=$work/build
timed configure cmake -S "$root/examples/cmake-app" -B "$build" -G Ninja -DCMAKE_PREFIX_PATH="$release" \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake"
timed build cmake --build "$build"
(cd "$build" && timed cpack cpack)
setup=$build/CMakeApp-1.4.2-setup.exe
[[ -f $setup ]] || fail "cpack wrote no CMakeApp-1.4.2-setup.exe: $(ls "$build")"
"$MKINSTALLER" inspect --json "$setup" >"$work/inspect.json" || fail "inspect refuses the setup: $(cat "$work/inspect.json")"
"$PYTHON" - "$work/inspect.json" <<'PY' || fail "the setup is not what CPack's variables say: $(cat "$work/inspect.json")"
import json, sys
r = json.load(open(sys.argv[1]))
assert r["version"]["file_version"] == "1.4.2.0", r["version"]
assert r["version"]["texts"]["CompanyName"] == "Example Vendor", r["version"]
assert [(i["width"], i["height"]) for i in r["icon"]["images"]] == [(16, 16), (32, 32)], r["icon"]
paths = [e["path"] for e in r["blocks"][2]["entries"]]
assert paths == ["files/README.txt", "files/bin/cmake-app.exe"], paths
assert [l["id"] for l in r["languages"]] == ["en", "de", "fr"] and all(l["ready_translation"] for l in r["languages"])
assert r["uninstaller"] == "built-in"
PY

# What the package runs on a Windows machine: the archive's mkinstaller.exe,
# under Wine, on the project the generator's script wrote, with paths spelled
# as CMake spells them (forward slashes), gives the same bytes.
(cd "$work" && wine "$release/mkinstaller.exe" build "Z:$build/_CPack_Packages/win64/External/rq-installer-project" \
  -o "Z:$work/windows-setup.exe" --icon "Z:$root/examples/cmake-app/src/cmake-app.ico") >"$work/windows-build.log" 2>&1 ||
  fail "mkinstaller.exe on the generator's project failed: $(tail -n 5 "$work/windows-build.log")"
cmp "$setup" "$work/windows-setup.exe" >&2 || fail "mkinstaller.exe wrote another setup than cpack's"
# The archive's mkinstaller.exe reports the same icon sizes and version fields
# under Wine as the Linux builder, in text and in JSON.
(cd "$work" && wine "$release/mkinstaller.exe" inspect "Z:$setup") >"$work/windows-inspect.txt" 2>&1 ||
  fail "mkinstaller.exe inspect: $(cat "$work/windows-inspect.txt")"
"$MKINSTALLER" inspect "$setup" >"$work/linux-inspect.txt" || fail "inspect refuses the setup"
resource_lines() { tr -d '\r' <"$1" | grep -E '^(icon|version): |^  [A-Za-z]+: '; }
[[ $(resource_lines "$work/windows-inspect.txt") == "$(resource_lines "$work/linux-inspect.txt")" &&
  -n $(resource_lines "$work/linux-inspect.txt") ]] ||
  fail "mkinstaller.exe inspect gives other icon or version lines: $(resource_lines "$work/windows-inspect.txt")"
(cd "$work" && wine "$release/mkinstaller.exe" inspect --json "Z:$setup") >"$work/windows-inspect.json" 2>&1 ||
  fail "mkinstaller.exe inspect --json: $(cat "$work/windows-inspect.json")"
"$PYTHON" - "$work/windows-inspect.json" "$work/inspect.json" <<'PY' || fail "mkinstaller.exe inspect --json differs"
import json, sys
windows, linux = (json.load(open(p, encoding="utf-8")) for p in sys.argv[1:])
for report in windows, linux:
    report.pop("file")
assert windows == linux, [k for k in linux if windows.get(k) != linux[k]]
PY

# Installed through both dialogs, with keys: Return confirms each, and Tab
# then Return answers No to starting the program.
TITLE="CMakeApp Setup"
keys() {
  local wid
  wid=$(xdotool search --onlyvisible --name "^$TITLE\$" | head -n 1)
  [[ -n $wid ]] || fail "xdotool finds no window $TITLE"
  xdotool windowfocus --sync "$wid" || fail "could not focus $TITLE"
  xdotool key --delay 50 "$@" || fail "xdotool key $* failed"
}
mkdir -p "$WINEPREFIX/drive_c/rq_e2e" && cp "$setup" "$WINEPREFIX/drive_c/rq_e2e/" || fail "setup not copied"
run_installer "$WINEPREFIX/drive_c/rq_e2e/$(basename "$setup")"
expect_window --title "^$TITLE\$"
language_dialog=$(json_get "$WINDOW_JSON" hwnd)
keys Return
driver wait-gone --hwnd "$language_dialog" --timeout "$E2E_TIMEOUT" >/dev/null || fail "the language dialog stayed"
answered "$language_dialog"
expect_window --title "^$TITLE\$"
[[ $WINDOW_JSON == *'C:\\Program Files\\CMake App'* ]] || fail "the options dialog proposes another folder: $WINDOW_JSON"
keys Return
expect_message "$TITLE" $'CMakeApp is installed.\r\nStart it now?' Yes,No
keys Tab Return
expect_exit_code 0
expect_no_work_dir
expect_file 'C:\Program Files\CMake App\bin\cmake-app.exe' "$build/cmake-app.exe"
expect_file 'C:\Program Files\CMake App\README.txt' "$root/examples/cmake-app/README.txt"
expect_file 'C:\Program Files\CMake App\cmake-app_uninstall.exe' "$release/uninstaller.exe"
user_dir=$(unix_path 'C:\users')/$(whoami)
for link in "$user_dir/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/CMake App/CMake App.lnk" \
  "$user_dir/Desktop/CMake App.lnk"; do
  [[ -f $link ]] || fail "no shortcut $link"
  [[ $(lnk_field "$link" "Local path") == 'C:\Program Files\CMake App\bin\cmake-app.exe' ]] ||
    fail "$link points at $(lnk_field "$link" "Local path")"
  [[ $(lnk_field "$link" "Working directory") == 'C:\Program Files\CMake App\bin\' ]] ||
    fail "$link starts in $(lnk_field "$link" "Working directory")"
done
rm -f "$user_dir/Desktop/CMake App.lnk"

# --strict through the package: the example passes it with the same bytes; a
# settings line the installer would not read is refused and cpack fails.
cp "$setup" "$work/plain-setup.exe"
timed configure-strict cmake -S "$root/examples/cmake-app" -B "$build" -DRQ_INSTALLER_STRICT=ON
(cd "$build" && timed cpack-strict cpack)
cmp "$setup" "$work/plain-setup.exe" >&2 || fail "the setup under --strict differs"
cmake -S "$root/examples/cmake-app" -B "$build" "-DRQ_INSTALLER_SETTINGS=CreateDesktopIten = 0" >"$work/typo.log" 2>&1 ||
  fail "configure with a settings line failed"
(cd "$build" && cpack) >"$work/cpack-typo.log" 2>&1 && fail "cpack under --strict took a warning: $(cat "$work/cpack-typo.log")"
grep -q 'CreateDesktopIten' "$work/cpack-typo.log" || fail "cpack's refusal names no warning: $(cat "$work/cpack-typo.log")"
cmake -S "$root/examples/cmake-app" -B "$build" -URQ_INSTALLER_SETTINGS -DRQ_INSTALLER_STRICT=OFF >"$work/untypo.log" 2>&1 ||
  fail "configure again failed"

# One SOURCE_DATE_EPOCH, other file dates and another time zone: the same bytes.
epoch=1767225600
touch -d '2026-06-01 10:00' "$build/cmake-app.exe"
(cd "$build" && SOURCE_DATE_EPOCH=$epoch TZ=UTC timed cpack-date1 cpack)
cp "$setup" "$work/first.exe"
touch -d '2026-09-15 22:30' "$build/cmake-app.exe"
(cd "$build" && SOURCE_DATE_EPOCH=$epoch TZ=Asia/Tokyo timed cpack-date2 cpack)
cmp "$setup" "$work/first.exe" >&2 || fail "two cpacks under one SOURCE_DATE_EPOCH differ"
"$MKINSTALLER" inspect --json "$setup" >"$work/dated.json" || fail "inspect refuses the dated setup"
"$PYTHON" - "$work/dated.json" "$epoch" <<'PY' || fail "the dated setup's files: $(cat "$work/dated.json")"
import json, sys
dates = [e["date"] for e in json.load(open(sys.argv[1]))["blocks"][2]["entries"]]
assert dates == [int(sys.argv[2])] * 2, dates
PY

# The release pipeline's steps as the guide gives them, on Linux: --strict and
# --report through the package, then signing, then inspect --json of the
# signed file, whose signature must cover the payload.
timed configure-release cmake -S "$root/examples/cmake-app" -B "$build" -DRQ_INSTALLER_STRICT=ON \
  -DRQ_INSTALLER_REPORT="$work/setup-report.json"
(cd "$build" && SOURCE_DATE_EPOCH=$epoch timed cpack-release cpack)
openssl req -x509 -newkey rsa:2048 -nodes -keyout "$work/key.pem" -out "$work/cert.pem" -days 30 \
  -subj "/CN=rq end-to-end test" 2>"$work/openssl.log" || fail "no certificate: $(cat "$work/openssl.log")"
osslsigncode sign -certs "$work/cert.pem" -key "$work/key.pem" -in "$setup" -out "$work/signed.exe" >&2 ||
  fail "osslsigncode could not sign the setup"
"$MKINSTALLER" inspect --json "$work/signed.exe" >"$work/signed.json" || fail "inspect refuses the signed setup"
"$PYTHON" - "$work/setup-report.json" "$work/signed.json" "$(stat -c %s "$setup")" <<'PY' ||
import json, sys
report, signed = (json.load(open(p)) for p in sys.argv[1:3])
assert report["format"] == 1 and report["ok"] and report["warnings"] == [] and report["build"]["strict"], report
assert set(report["times"]) == {"check", "pack", "write", "total"}, report["times"]
assert signed["ok"] and signed["signature"]["signed"] and signed["signature"]["covers_payload"], signed["signature"]
assert signed["signature"]["offset"] == int(sys.argv[3]), signed["signature"]
assert {k: v for k, v in signed.items() if k not in ("file", "size", "signature")} == \
       {k: v for k, v in report.items() if k not in ("file", "size", "signature", "build", "warnings", "times")}
PY
  fail "the release pipeline's reports: $(cat "$work/setup-report.json" "$work/signed.json")"
