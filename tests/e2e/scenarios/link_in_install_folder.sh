# An existing installation folder whose "docs" is a link to another folder
# (Wine shows a Linux symbolic link to a folder as a reparse point). Installing
# "docs\readme.txt" would write into that folder and record the file there for
# the uninstaller: the run fails with the error report instead, and the other
# folder stays as it was.
DIR_WIN='C:\Program Files\RQ Linked'
DIR=$(unix_path "$DIR_WIN")
VICTIM=$WINEPREFIX/drive_c/rq_e2e_victim
settings=$SCENARIO_DIR/settings.txt
sed -e 's/^InstallDirectoryName = .*/InstallDirectoryName = RQ Linked/' \
  -e 's/^readme.txt\t/docs\\readme.txt\t/' "$FIXTURES/minimal/settings.txt" >"$settings"
make_fixture linked --settings "$settings" --lang "$FIXTURES/minimal/en.lng" \
  --file "$FIXTURES/minimal/files/readme.txt" --uninstaller "$STARTED_MARKER"
rm -rf "$DIR" "$VICTIM"
mkdir -p "$DIR" "$VICTIM"
echo "the user's own" >"$VICTIM/kept.txt"
ln -s "$VICTIM" "$DIR/docs"
trap 'status=$?; rm -rf "$DIR" "$VICTIM"; (exit $status); scenario_exit' EXIT

install_expecting_failure "$FIXTURE" "Minimal Sample Setup"
driver wait-ended --exe readme_uninstall.exe --timeout "$E2E_TIMEOUT" >/dev/null || fail "the uninstaller does not end"
expect_no_work_dir
[[ $(ls -A "$VICTIM") == kept.txt ]] || fail "written into the linked folder: $(ls -A "$VICTIM")"
[[ -L $DIR/docs ]] || fail "the link is gone"
if grep -q 'docs' "$DIR/readme_install_log.txt" 2>/dev/null; then fail "the log records a path through the link"; fi
