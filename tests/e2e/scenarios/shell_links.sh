# Shortcuts through the real shell link object: a nested Start-menu folder with
# two items and the uninstall shortcut, and a desktop shortcut, read back from
# the .lnk files; the log records the new folder and files on the first run and
# nothing on the second.
SHELL_CHECKS=$(dirname "$PLATFORM_CHECKS")/shell_checks.exe
[[ -f $SHELL_CHECKS ]] || fail "no shell checks at $SHELL_CHECKS (make build)"
command -v lnkinfo >/dev/null || fail "no lnkinfo (liblnk-utils)"

APP='C:\rq_shell_check\app'
USER_DIR=$WINEPREFIX/drive_c/users/$(whoami)
MENU_DIR="$USER_DIR/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/RQ Shell Check"
MENU_WIN="C:\\users\\$(whoami)\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\RQ Shell Check\\Nested\\"
DESKTOP_LINK="$USER_DIR/Desktop/RQ Shell Check.lnk"

remove_what_we_made() { rm -rf "$WINEPREFIX/drive_c/rq_shell_check" "$MENU_DIR" "$DESKTOP_LINK"; }
remove_what_we_made
trap 'status=$?; remove_what_we_made; (exit $status); scenario_exit' EXIT

# make_links LOG_NAME: runs the checks; LINKS holds the Windows paths written.
make_links() {
  local out=$SCENARIO_DIR/$1.out status
  wine "$SHELL_CHECKS" "$1" >"$out" 2>&1
  status=$?
  cat "$out"
  ((status == 0)) || fail "shell checks failed (exit $status)"
  mapfile -t LINKS < <(tr -d '\r' <"$out" | sed -n 's/^LINK //p')
  ((${#LINKS[@]} == 4)) || fail "expected 4 shortcuts, got ${#LINKS[@]}"
}

# lnk_field FILE NAME: the value lnkinfo prints for NAME (empty when absent).
lnk_field() {
  lnkinfo "$1" | sed -n "s/^[[:space:]]*$2[[:space:]]*: //p" | head -n 1
}

# expect_link NAME LOCAL_PATH WORKING_DIRECTORY ICON_LOCATION ICON_INDEX
expect_link() {
  local win=$1 file field expected value i
  file=$(unix_path "$win") || exit 1
  [[ -f $file ]] || fail "no shortcut $win"
  lnkinfo "$file" >"$SCENARIO_DIR/$(basename "$file").info" 2>&1 || fail "lnkinfo can't read $win"
  local names=("Local path" "Working directory" "Icon location" "Icon index")
  for i in 0 1 2 3; do
    field=${names[i]}
    expected=${*:2+i:1}
    value=$(lnk_field "$file" "$field")
    [[ $value == "$expected" ]] || fail "$win: $field is '$value', expected '$expected'"
  done
}

# log_lines LOG_NAME KIND: the paths of the log's lines of that kind.
log_lines() { tr -d '\r' <"$(unix_path "$APP\\$1")" | sed -n "s/^$2\t//p"; }

make_links first_log.txt
MENU_LINKS=("${MENU_WIN}Tool.lnk" "${MENU_WIN}Readme.lnk" "${MENU_WIN}Uninstall.lnk")
for i in 0 1 2; do
  [[ ${LINKS[i]} == "${MENU_LINKS[i]}" ]] || fail "shortcut $i is ${LINKS[i]}, expected ${MENU_LINKS[i]}"
done
[[ ${LINKS[3]} == *'\Desktop\RQ Shell Check.lnk' ]] || fail "desktop shortcut is ${LINKS[3]}"

expect_link "${LINKS[0]}" "$APP\\bin\\tool.exe" "$APP\\bin\\" "$APP\\bin\\tool.exe" 3
expect_link "${LINKS[1]}" "$APP\\readme.txt" "$APP\\" "$APP\\bin\\tool.exe" 0
expect_link "${LINKS[2]}" "$APP\\app_uninstall.exe" "$APP\\" "" 0
expect_link "${LINKS[3]}" "$APP\\bin\\tool.exe" "$APP\\bin\\" "$APP\\bin\\tool.exe" -56

[[ $(log_lines first_log.txt CreatedPath) == "$MENU_WIN" ]] ||
  fail "first run's CreatedPath lines: $(log_lines first_log.txt CreatedPath)"
[[ $(log_lines first_log.txt CreatedFile) == "$(printf '%s\n' "${LINKS[@]}")" ]] ||
  fail "first run's CreatedFile lines: $(log_lines first_log.txt CreatedFile)"

# The second run replaces the same four files and records none of them.
make_links second_log.txt
expect_file "$APP\\second_log.txt"
[[ -z $(log_lines second_log.txt 'Created[A-Za-z]*') ]] ||
  fail "second run recorded: $(log_lines second_log.txt 'Created[A-Za-z]*')"
expect_link "${LINKS[3]}" "$APP\\bin\\tool.exe" "$APP\\bin\\" "$APP\\bin\\tool.exe" -56
