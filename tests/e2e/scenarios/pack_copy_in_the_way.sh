# A directory named temp.pack in the installation directory, where the files
# block is to be copied: the files can't be installed, so the run fails with
# "Message_Result_Error" (no success question), closes the log with its empty
# line, and starts the uninstaller of the earlier installation that lies there
# (of the size of block 4's, so left as it was), which offers the removal.
DIR_WIN='C:\Program Files\RQ Pack Copy'
DIR=$(unix_path "$DIR_WIN")
settings=$SCENARIO_DIR/settings.txt
sed 's/^InstallDirectoryName = .*/InstallDirectoryName = RQ Pack Copy/' "$FIXTURES/minimal/settings.txt" >"$settings"
make_fixture pack_copy --settings "$settings" --lang "$FIXTURES/minimal/en.lng" \
  --file "$FIXTURES/minimal/files/readme.txt" --uninstaller "$STARTED_MARKER"
rm -rf "$DIR"
mkdir -p "$DIR/temp.pack"
cp "$STARTED_MARKER" "$DIR/readme_uninstall.exe"

install_expecting_failure "$FIXTURE" "Minimal Sample Setup"
expect_no_work_dir
[[ -d $DIR/temp.pack ]] || fail "the directory temp.pack is gone"
[[ -z $(ls -A "$DIR/temp.pack") ]] || fail "something was written into temp.pack"
expect_no_path "$DIR_WIN\\readme.txt"
expect_started "$DIR/readme_uninstall.exe"
expect_log_closed "$DIR/readme_install_log.txt"
rm -rf "$DIR"
