# Both dialogs and the progress window at 100, 125, 150 and 200 % display
# scale (the user's LogPixels: 96, 120, 144, 192 dpi). At each scale the client
# areas are 240, 400 and 360 pixels wide times dpi / 96, every label, option,
# check box and button text fits the room its control leaves it (measured by
# rqdriver in the control's own font), and the progress window's line says
# which file is written and how far it has come. At 96 dpi both dialogs keep
# the geometry they always had. The screenshots (each window cut out of the
# screen as SCALE-WINDOW.png) and the width report (widths.txt: client widths,
# and each text's width against its room) stay in the scenario's folder.
[[ -x $MKINSTALLER ]] || fail "the builder is not built (build/native/mkinstaller)"

desktop='HKCU\Control Panel\Desktop'
old_dpi=$(wine reg query "$desktop" /v LogPixels 2>/dev/null | tr -d '\r' | sed -n 's/^ *LogPixels *REG_DWORD *//p')
set_dpi() { wine reg add "$desktop" /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1; }
restore_dpi() {
  if [[ -n $old_dpi ]]; then set_dpi "$((old_dpi))"; else wine reg delete "$desktop" /v LogPixels /f >/dev/null 2>&1; fi
}
trap 'status=$?; restore_dpi; (exit $status); scenario_exit' EXIT

# Two files large enough that the progress window shows for a second or more
# (as in large_installer), built once at the fastest level, each under a
# name too long for the progress line at any scale: the line keeps the name's
# start and end and the share done, and still fits.
project=$SCENARIO_DIR/project
cp -r "$PROJECTS/large_file" "$project"
# Every text of the dialogs: the ready English translation instead of the
# project's few lines.
rm "$project/lang/en.lng"
mkdir -p "$project/files"
first=first-part-of-the-sample-data-under-a-name-too-long-for-the-line.bin
"$PYTHON" "$E2E_DIR/big_file.py" "$project/files/$first" 200 &
"$PYTHON" "$E2E_DIR/big_file.py" "$project/files/second-part-of-the-sample-data-under-a-name-too-long-for-the-line.bin" \
  200 13 || fail "no second data file"
wait $! || fail "no data file"
sed -i "s/^ExecutableFileName = .*/ExecutableFileName = $first/" "$project/settings.txt"
build_installer "$project" scales -l 1
target='C:\Program Files\Large Sample'
report=$SCENARIO_DIR/widths.txt
: >"$report"

# check_window WHAT DPI BASE_WIDTH JSON: the client width is BASE_WIDTH × dpi / 96
# and every text fits its control; the figures go into the width report.
check_window() {
  local problems
  problems=$("$PYTHON" - "$@" "$report" <<'CHECK'
import json, sys
what, dpi, base, window, report = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), json.loads(sys.argv[4]), sys.argv[5]
scale = lambda pixels: (pixels * dpi + 48) // 96
problems, lines = [], []
width = window["client"][0]
lines.append(f"{dpi} dpi {what}: client {window['client'][0]} x {window['client'][1]} (expected width {scale(base)})")
if width != scale(base):
    problems.append(f"client width {width}, expected {scale(base)}")
# The glyph of a check box or option and a button's edges grow with the scale.
edges = {"check": scale(18), "radio": scale(18), "push": scale(10)}
for control in window["controls"]:
    if "text_width" not in control or not control["text"]:
        continue
    button = control["class"].lower() == "button"
    room = control["width"] - (edges.get(control.get("kind"), scale(10)) if button else 0)
    lines.append(f"  {control['class']:<8} {control['text_width']:>4} of {room:>4}  {control['text']}")
    if control["text_width"] > room:
        problems.append(f'"{control["text"]}" needs {control["text_width"]} pixels, its control leaves {room}')
with open(report, "a", encoding="utf-8") as out:
    out.write("\n".join(lines) + "\n")
print("; ".join(problems))
CHECK
  ) || fail "the window of $1 at $2 dpi can't be read"
  [[ -z $problems ]] || fail "$1 at $2 dpi: $problems"
}

# cut_out NAME JSON: the window, cut out of a screenshot of the screen.
cut_out() {
  local frame
  frame=$(json_get "$2" frame | tr -d '[] ')
  IFS=, read -r x y w h <<<"$frame"
  screenshot "screen-$1"
  convert "$SCENARIO_DIR/screen-$1.png" -crop "${w}x${h}+${x}+${y}" +repage "$SCENARIO_DIR/$1.png" ||
    fail "no picture of $1"
  rm -f "$SCENARIO_DIR/screen-$1.png"
}

# read_names WHAT JSON: what the accessibility layer tells a screen reader of
# each control of the window (names-WHAT.json): every control gives its
# object, every label and button is named by its text, and every edit field by
# the label created just before it. (Wine names the drop-down list by its
# selected item, where Windows takes the label before it too.)
read_names() {
  driver names --hwnd "$(json_get "$2" hwnd)" >"$SCENARIO_DIR/names-$1.json" || fail "no names of the $1 dialog"
  note "names of the $1 dialog: $(cat "$SCENARIO_DIR/names-$1.json")"
  "$PYTHON" - "$2" "$(cat "$SCENARIO_DIR/names-$1.json")" <<'NAMES' || fail "the $1 dialog's controls are not named"
import json, sys
window, names = json.loads(sys.argv[1]), json.loads(sys.argv[2])
problems = []
if len(names["controls"]) != len(window["controls"]):
    problems.append(f"{len(names['controls'])} names for {len(window['controls'])} controls")
before = None
for control, named in zip(window["controls"], names["controls"]):
    wanted = {"Static": control["text"], "Button": control["text"].replace("&", ""),
              "Edit": before["text"] if before and before["class"] == "Static" else "(a label before it)"}
    if not named["object"]:
        problems.append(f"control {control['id']} gives no accessible object")
    elif control["class"] in wanted and named.get("name") != wanted[control["class"]]:
        problems.append(f"control {control['id']} ({control['class']}) is named {named.get('name')!r}, "
                        f"not {wanted[control['class']]!r}")
    before = control
print("; ".join(problems), file=sys.stderr)
sys.exit(1 if problems else 0)
NAMES
}

# geometry JSON: each control's place, one "x,y,width,height" per control.
geometry() {
  "$PYTHON" -c 'import json,sys; print(" ".join(",".join(map(str, c["place"])) for c in json.loads(sys.argv[1])["controls"]))' "$1"
}

# The geometry both dialogs have had at 96 dpi (a 13-pixel letter): client
# 240 x 122 and 400 x 282, and every control where it always was. The
# drop-down list's closed height is the list's own (its field 21 high).
language_at_96='20,20,200,13 20,38,200,21 30,79,80,23 130,79,80,23'
options_at_96='15,20,330,13 15,37,330,21 355,37,30,21 15,88,330,13 15,106,110,13 135,106,110,13 15,139,300,13 15,160,330,13 15,175,330,21 15,214,300,13 210,249,80,23 300,249,80,23'

for dpi in 96 120 144 192; do
  set_dpi "$dpi" || fail "LogPixels can't be set to $dpi"
  rm -rf "$(unix_path "$target")"
  ANSWERED_FILTER=()
  run_installer "$FIXTURE"

  expect_window --title "Large Sample Setup"
  check_window "language dialog" "$dpi" 240 "$WINDOW_JSON"
  cut_out "$dpi-language" "$WINDOW_JSON"
  if ((dpi == 96)); then
    [[ $(json_get "$WINDOW_JSON" client) == "[240, 122]" ]] || fail "language dialog at 96 dpi: client $(json_get "$WINDOW_JSON" client)"
    [[ $(geometry "$WINDOW_JSON") == "$language_at_96" ]] ||
      fail "language dialog at 96 dpi: $(geometry "$WINDOW_JSON"), not $language_at_96"
  fi
  language_dialog=$(json_get "$WINDOW_JSON" hwnd)
  ((dpi != 96)) || read_names language "$WINDOW_JSON"
  press_button OK
  driver wait-gone --hwnd "$language_dialog" --timeout "$E2E_TIMEOUT" >/dev/null || fail "the language dialog stayed"
  answered "$language_dialog"

  expect_window --title "Large Sample Setup" --class RqDialogWindow
  check_window "options dialog" "$dpi" 400 "$WINDOW_JSON"
  cut_out "$dpi-options" "$WINDOW_JSON"
  if ((dpi == 96)); then
    [[ $(json_get "$WINDOW_JSON" client) == "[400, 282]" ]] || fail "options dialog at 96 dpi: client $(json_get "$WINDOW_JSON" client)"
    [[ $(geometry "$WINDOW_JSON") == "$options_at_96" ]] ||
      fail "options dialog at 96 dpi: $(geometry "$WINDOW_JSON"), not $options_at_96"
    read_names options "$WINDOW_JSON"
  fi
  # Looked for from before the installation starts, so that it is found
  # within the second or so it is shown.
  driver wait-window --class RqProgressWindow --labels moving --exe "$INSTALLER_EXE" --timeout "$E2E_TIMEOUT" \
    >"$SCENARIO_DIR/progress-$dpi.json" &
  watcher=$!
  press_button OK
  wait "$watcher" || fail "no progress window at $dpi dpi"
  progress=$(cat "$SCENARIO_DIR/progress-$dpi.json")
  note "progress window: $progress"
  cut_out "$dpi-progress" "$progress"
  check_window "progress window" "$dpi" 360 "$progress"
  line=$(json_get "$progress" controls 0 text)
  [[ $line =~ ^Installing:\ (first|second)-part-of-[a-z-]+…[a-z-]+-line\.bin\ —\ [0-9]+\ %$ ]] ||
    fail "the progress line at $dpi dpi reads \"$line\""

  expect_message "Large Sample Setup" $'Large Sample is installed.\r\nStart it now?' Yes,No
  press_button No
  expect_exit_code 0
done
rm -rf "$(unix_path "$target")" "$project"
