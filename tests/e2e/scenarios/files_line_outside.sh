# "[files]" lines whose paths leave the installation directory, as a payload
# made by other means than the builder may hold them: "..\" climbing out, and
# a second line through a stream colon. The run fails with the error report;
# nothing is written beside the installation directory.
DIR_WIN='C:\Program Files\RQ Outside\Inner'
OUTER=$(unix_path 'C:\Program Files\RQ Outside')
for line in '..\escaped.txt' 'readme.txt:stream'; do
  settings=$SCENARIO_DIR/settings.txt
  sed -e 's/^InstallDirectoryName = .*/InstallDirectoryName = RQ Outside\\Inner/' \
    -e "s/^readme.txt\t/${line//\\/\\\\}\t/" "$FIXTURES/minimal/settings.txt" >"$settings"
  grep -qF "$line" "$settings" || fail "the settings do not name $line"
  make_fixture outside --settings "$settings" --lang "$FIXTURES/minimal/en.lng" \
    --file "$FIXTURES/minimal/files/readme.txt" --uninstaller "$STARTED_MARKER"
  rm -rf "$OUTER"
  install_expecting_failure "$FIXTURE" "Minimal Sample Setup"
  driver wait-ended --exe readme_uninstall.exe --timeout "$E2E_TIMEOUT" >/dev/null || fail "the uninstaller does not end"
  expect_no_work_dir
  expect_no_path 'C:\Program Files\RQ Outside\escaped.txt'
  expect_no_path "$DIR_WIN\\readme.txt"
  [[ -z $(find "$OUTER" -maxdepth 1 -type f) ]] || fail "written beside the installation directory: $(ls "$OUTER")"
  if [[ -f "$OUTER/Inner/readme_install_log.txt" ]] && grep -q 'CreatedFile.*readme\.txt' "$OUTER/Inner/readme_install_log.txt"; then
    fail "the log records the refused file"
  fi
done
rm -rf "$OUTER"
