# Every ready translation in both windows of a real installer: a project that
# names the language without a file of its own, built with --strict (so the
# builder's width estimate passes), then shown under Wine. Every label, option,
# check box and button text is measured in its control's own font against the
# room the control leaves it, at 100, 125, 150 and 200 % display scale (the
# user's LogPixels, put back afterwards): the builder checks the widths at
# 96 dpi, and the font's letters round to whole pixels at each scale. A
# screenshot of each window is kept as LANGUAGE-DPI-language.png and
# LANGUAGE-DPI-options.png; tightest.txt has each window's tightest text.
[[ -x $MKINSTALLER ]] || fail "the builder is not built (build/native/mkinstaller)"
ready=$(dirname "$STUB")/languages

# East Asian texts need a font that has them. As Windows links its interface
# font to its East Asian fonts, Wine's (Tahoma) is linked to WenQuanYi Micro
# Hei for this scenario, in front of the links it has; they are put back after.
[[ -f /usr/share/fonts/truetype/wqy/wqy-microhei.ttc ]] ||
  skip "no East Asian font (Debian's fonts-wqy-microhei, which make deps installs)"
links='HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink'
old_links=$(wine reg query "$links" /v Tahoma 2>/dev/null | tr -d '\r' | sed -n 's/^ *Tahoma *REG_MULTI_SZ *//p')
link_tahoma() { wine reg add "$links" /v Tahoma /t REG_MULTI_SZ /d "$1" /f >/dev/null 2>&1; }
unlink_tahoma() {
  if [[ -n $old_links ]]; then link_tahoma "$old_links"; else wine reg delete "$links" /v Tahoma /f >/dev/null 2>&1; fi
}
desktop='HKCU\Control Panel\Desktop'
old_dpi=$(wine reg query "$desktop" /v LogPixels 2>/dev/null | tr -d '\r' | sed -n 's/^ *LogPixels *REG_DWORD *//p')
set_dpi() { wine reg add "$desktop" /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1; }
restore_dpi() {
  if [[ -n $old_dpi ]]; then set_dpi "$((old_dpi))"; else wine reg delete "$desktop" /v LogPixels /f >/dev/null 2>&1; fi
}
trap 'status=$?; unlink_tahoma; restore_dpi; (exit $status); scenario_exit' EXIT
link_tahoma "wqy-microhei.ttc,WenQuanYi Micro Hei${old_links:+\\0$old_links}" || fail "the font link can't be set"
languages=$(compgen -G "$ready/*.lng") || fail "no ready translations beside the stub in $ready"

# fits_controls WHAT DPI: every text of WINDOW_JSON's labels and buttons fits
# its control (check boxes and options less their box, buttons less their
# edges, both grown with the scale); the tightest goes into tightest.txt.
fits_controls() {
  local cut
  cut=$("$PYTHON" - "$WINDOW_JSON" "$1" "$2" "$SCENARIO_DIR/tightest.txt" <<'CHECK'
import json, sys
what, dpi = sys.argv[2], int(sys.argv[3])
scale = lambda pixels: (pixels * dpi + 48) // 96
edges = {"check": scale(18), "radio": scale(18), "push": scale(10)}
tightest = None
for control in json.loads(sys.argv[1])["controls"]:
    if "text_width" not in control or not control["text"]:
        continue
    room = control["width"] - (edges.get(control.get("kind"), scale(10)) if control["class"].lower() == "button" else 0)
    if control["text_width"] > room:
        print(f'"{control["text"]}" needs {control["text_width"]} pixels, its control leaves {room}')
    spare = (room - control["text_width"]) / room
    if tightest is None or spare < tightest[0]:
        tightest = (spare, control["text_width"], room, control["text"])
if tightest:
    with open(sys.argv[4], "a", encoding="utf-8") as out:
        out.write(f"{what}: {tightest[1]} of {tightest[2]} ({tightest[0]:.1%} spare) {tightest[3]}\n")
CHECK
) || fail "the widths of $1 can't be read"
  [[ -z $cut ]] || fail "$1: a text is cut off: $cut"
}

# The id of the control N places from the end (the dialogs end with OK, Cancel).
control_from_end() { json_get "$WINDOW_JSON" controls "$(($(json_get "$WINDOW_JSON" controls | "$PYTHON" -c 'import json,sys; print(len(json.load(sys.stdin)))') - $1))" id; }

for file in $languages; do
  id=$(basename "$file" .lng)
  project=$WINEPREFIX/drive_c/rq_e2e/$SCENARIO/project-$id
  rm -rf "$project"
  make_minimal_project "$project"
  rm "$project/lang/en.lng"
  # The built-in uninstaller: the minimal project's stand-in is no program,
  # which --strict refuses.
  rm "$project/uninstaller.exe"
  sed -i "s/^Languages = en\$/Languages = $id/" "$project/settings.txt"
  build_installer "$project" "setup-$id" --strict

  for dpi in 96 120 144 192; do
    set_dpi "$dpi" || fail "LogPixels can't be set to $dpi"
    run_installer "$FIXTURE"
    expect_window
    title=$(json_get "$WINDOW_JSON" title)
    [[ $title == *"Minimal Sample"* ]] || fail "$id: the title \"$title\" lacks the product's name"
    fits_controls "$id at $dpi dpi, language dialog" "$dpi"
    screenshot "$id-$dpi-language"
    language_dialog=$(json_get "$WINDOW_JSON" hwnd)
    press_button "$(control_from_end 2)"
    driver wait-gone --hwnd "$language_dialog" --timeout "$E2E_TIMEOUT" >/dev/null ||
      fail "$id: the language dialog stayed"
    expect_window
    fits_controls "$id at $dpi dpi, options dialog" "$dpi"
    screenshot "$id-$dpi-options"
    press_button "$(control_from_end 1)"
    expect_exit_code 0
  done
  rm -rf "$project"
done
