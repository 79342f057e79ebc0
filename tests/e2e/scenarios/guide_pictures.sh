# The guide's pictures: the sample project's language window, its options
# window as it opens, and its progress window, each taken alone from the screen
# into guide-pictures/ of the scenario's folder (scripts/guide-pictures.sh
# copies them into docs/guide-pictures/), at 100 % display scale and again at
# 150 % (LogPixels 144, put back afterwards; NAME-150.png). Two large files of data beside the
# sample's own keep the progress window up long enough to be taken. A picture
# in docs/ of another size than its window now is out of date: the windows
# changed, and the guide would show the old ones.
[[ -x $MKINSTALLER ]] || fail "the builder is not built (build/native/mkinstaller)"
root=$E2E_DIR/../..
pictures=$SCENARIO_DIR/guide-pictures
project=$SCENARIO_DIR/project
mkdir -p "$pictures"
cp -r "$root/examples/hello" "$project" && rm -rf "$project/src" ||
  fail "the sample project is not copied"
cp "$(dirname "$STUB")/examples/hello/hello.exe" "$project/files/" || fail "the sample's program is not built"
"$PYTHON" "$E2E_DIR/big_file.py" "$project/files/data/sample-1.bin" 200 &
"$PYTHON" "$E2E_DIR/big_file.py" "$project/files/data/sample-2.bin" 200 13 || fail "no second data file"
wait $! || fail "no data file"
build_installer "$project" hello-setup -l 1
MENU="$WINEPREFIX/drive_c/users/$(whoami)/AppData/Roaming/Microsoft/Windows/Start Menu/Programs"
remove_the_installation() {
  rm -rf "$WINEPREFIX/drive_c/Program Files/Hello Sample" "$MENU/Hello Sample" \
    "$WINEPREFIX/drive_c/users/$(whoami)/Desktop/Hello Sample.lnk"
}
desktop='HKCU\Control Panel\Desktop'
old_dpi=$(wine reg query "$desktop" /v LogPixels 2>/dev/null | tr -d '\r' | sed -n 's/^ *LogPixels *REG_DWORD *//p')
set_dpi() { wine reg add "$desktop" /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1; }
restore_dpi() {
  if [[ -n $old_dpi ]]; then set_dpi "$((old_dpi))"; else wine reg delete "$desktop" /v LogPixels /f >/dev/null 2>&1; fi
}
trap 'status=$?; remove_the_installation; rm -rf "$project"; restore_dpi; (exit $status); scenario_exit' EXIT

# take NAME: the one visible window titled like the sample's installer, as
# pictures/NAME.png, without the dates that would make each picture new bytes.
take() {
  local ids
  ids=$(xdotool search --onlyvisible --name '^Hello Sample Setup$') || fail "no X window for $1"
  (($(wc -l <<<"$ids") == 1)) || fail "more than one window for $1: $ids"
  import -display "$DISPLAY" -window "$ids" "$pictures/$1.full.png" || fail "the $1 could not be taken"
  convert "$pictures/$1.full.png" -strip -define png:exclude-chunks=date,time "$pictures/$1.png" ||
    fail "the $1 could not be written"
  rm -f "$pictures/$1.full.png"
}

for scale in 100 150; do
  set_dpi $((scale * 96 / 100)) || fail "LogPixels can't be set for $scale %"
  suffix=${scale/#100/}
  suffix=${suffix:+-$suffix}
  ANSWERED_FILTER=()
  run_installer "$FIXTURE"
  expect_window --title "Hello Sample Setup"
  take "language-window$suffix"
  language_dialog=$(json_get "$WINDOW_JSON" hwnd)
  press_button OK
  driver wait-gone --hwnd "$language_dialog" --timeout "$E2E_TIMEOUT" >/dev/null || fail "the language dialog stayed"
  answered "$language_dialog"
  expect_window --title "Hello Sample Setup" --class RqDialogWindow
  take "options-window$suffix"
  driver wait-window --class RqProgressWindow --labels moving --exe "$INSTALLER_EXE" --timeout "$E2E_TIMEOUT" \
    >/dev/null &
  watcher=$!
  press_button OK
  expect_message "Hello Sample Setup" $'The folder does not exist yet.\r\nCreate it?' Yes,No
  press_button Yes
  wait "$watcher" || fail "no progress window"
  take "progress-window$suffix"
  expect_message "Hello Sample Setup" $'Hello Sample is installed.\r\nStart it now?' Yes,No
  press_button No
  expect_exit_code 0
  remove_the_installation
done

# Each picture against the guide's: the same size, or the guide's is old.
if [[ ${RQ_GUIDE_PICTURES_TAKE:-} != 1 ]]; then
  for picture in "$pictures"/*.png; do
    name=$(basename "$picture")
    shown=$root/docs/guide-pictures/$name
    [[ -f $shown ]] || fail "the guide has no $name: scripts/guide-pictures.sh takes it"
    now=$(identify -format '%wx%h' "$picture") && then=$(identify -format '%wx%h' "$shown") ||
      fail "the size of $name can't be read"
    [[ $now == "$then" ]] ||
      fail "the guide's $name is $then, the window now $now: scripts/guide-pictures.sh takes it anew"
  done
fi
