# Every ready translation in both windows of a real installer: a project that
# names the language without a file of its own, built with --strict (so the
# builder's width estimate passes), then shown under Wine. Every label, option,
# check box and button text is measured in its control's own font against the
# room the control leaves it; a screenshot of each window is kept as
# LANGUAGE-language.png and LANGUAGE-options.png.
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
trap 'status=$?; unlink_tahoma; (exit $status); scenario_exit' EXIT
link_tahoma "wqy-microhei.ttc,WenQuanYi Micro Hei${old_links:+\\0$old_links}" || fail "the font link can't be set"
languages=$(compgen -G "$ready/*.lng") || fail "no ready translations beside the stub in $ready"

# fits_controls WHAT: every text of WINDOW_JSON's labels and buttons fits its
# control (check boxes and options less their box, buttons less their edges).
fits_controls() {
  local cut
  cut=$("$PYTHON" - "$WINDOW_JSON" <<'CHECK'
import json, sys
edges = {"check": 18, "radio": 18, "push": 10}
for control in json.loads(sys.argv[1])["controls"]:
    if "text_width" not in control or not control["text"]:
        continue
    room = control["width"] - (edges.get(control.get("kind"), 10) if control["class"].lower() == "button" else 0)
    if control["text_width"] > room:
        print(f'"{control["text"]}" needs {control["text_width"]} pixels, its control leaves {room}')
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

  run_installer "$FIXTURE"
  expect_window
  title=$(json_get "$WINDOW_JSON" title)
  [[ $title == *"Minimal Sample"* ]] || fail "$id: the title \"$title\" lacks the product's name"
  fits_controls "$id, language dialog"
  screenshot "$id-language"
  language_dialog=$(json_get "$WINDOW_JSON" hwnd)
  press_button "$(control_from_end 2)"
  driver wait-gone --hwnd "$language_dialog" --timeout "$E2E_TIMEOUT" >/dev/null || fail "$id: the language dialog stayed"
  expect_window
  fits_controls "$id, options dialog"
  screenshot "$id-options"
  press_button "$(control_from_end 1)"
  expect_exit_code 0
  rm -rf "$project"
done
