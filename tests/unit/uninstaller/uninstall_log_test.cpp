// Reading the installation log as the installer writes it, which lines the
// uninstaller skips, and the rewrite that keeps only what is left.
#include <gtest/gtest.h>

#include <string>

#include "base/utf8.h"
#include "install/entry_writer.h"
#include "install/install_log.h"
#include "install/session.h"
#include "tests/unit/support/fake_desktop.h"
#include "tests/unit/support/fake_environment.h"
#include "tests/unit/support/fake_shell.h"
#include "tests/unit/support/temp_dir.h"
#include "tests/unit/uninstaller/drive_mapped_file_system.h"
#include "uninstaller/uninstall_log.h"
#include "uninstaller/uninstall_texts.h"

namespace rq {
namespace {

// The UTF-8 byte order mark. The rewrite tests compare whole files, so they also show that the
// mark is still there after a rewrite.
const std::string kBom = "\xEF\xBB\xBF";

// Each test gets its own temporary directory, seen as drive C: a log written at its top is read
// back as C:\log.txt.
class UninstallLogTest : public ::testing::Test {
 protected:
  // Writes the bytes unchanged, so a test decides the mark, line ends and encoding itself. The
  // check is an EXPECT because a function that returns a value can't hold an ASSERT; after a
  // failed read the test goes on with the log as it was left.
  UninstallLog Read(const std::string& bytes) {
    test::WriteBytes(temp_.PosixJoin("log.txt"), bytes);
    UninstallLog log;
    EXPECT_TRUE(ReadUninstallLog(files_, u"C:\\log.txt", &log));
    return log;
  }

  // Must stay above files_, which is built from it: members are initialised in the order they are
  // declared.
  test::TempDir temp_;
  test::DriveMappedFileSystem files_{temp_};
};

// The log comes from the installer's own functions, not from a literal, so a change of format on
// one side only fails here.
TEST_F(UninstallLogTest, ReadsWhatTheInstallerWroteOverTwoRuns) {
  test::FakeEnvironment env;
  test::FakeDesktop desktop;
  test::FakeShell shell;
  Platform platform{files_, env, desktop, shell};
  Session session(platform);
  session.settings.Set(u"InstallDirectoryName", u"C:\\App");
  session.settings.Set(u"ExecutableFileName", u"Tool.exe");
  session.uninstall_strings = u"UninstallTitle = Tool Removal\r\nMessage_UninstallDone = Weg \u00E4\r\n";
  // The log is created inside the installation folder, so the folder is made first.
  files_.MakeDirectory(u"C:\\App");
  // The clock gives the record's date line, each part padded with zeros: 2024, 3, 7, 9, 5, 41
  // becomes [2024-03-07_09:05:41].
  env.local_time = DateFields{2024, 3, 7, 9, 5, 41};
  ASSERT_TRUE(OpenInstallLog(session));
  // Logged with forward slashes; the entry read back below has backslashes and keeps its trailing
  // separator.
  LogCreated(session.install_log, CreatedKind::kPath, u"C:/App/lang/");
  LogCreated(session.install_log, CreatedKind::kFile, u"C:\\App\\lang\\en.txt");
  CloseInstallLog(session);
  env.local_time = DateFields{2024, 3, 8, 10, 0, 0};
  // The second run must add to the existing log: both records are expected below, the older one
  // first.
  ASSERT_TRUE(OpenInstallLog(session));
  LogCreated(session.install_log, CreatedKind::kFile, u"C:\\App\\Tool_uninstall.exe");
  CloseInstallLog(session);

  UninstallLog log;
  // The log's name follows from the settings above: Tool.exe in C:\App gives
  // C:\App\Tool_install_log.txt.
  ASSERT_TRUE(ReadUninstallLog(files_, u"C:\\App\\Tool_install_log.txt", &log));
  EXPECT_EQ(log.texts.Get(UninstallText::kTitle), u"Tool Removal");
  EXPECT_EQ(log.texts.Get(UninstallText::kDone), u"Weg \u00E4");
  ASSERT_EQ(RecordsOf(log).size(), 2u);
  EXPECT_EQ(RecordsOf(log)[0].date_line, u"[2024-03-07_09:05:41]");
  ASSERT_EQ(RecordsOf(log)[0].entries.size(), 2u);
  EXPECT_TRUE(RecordsOf(log)[0].entries[0].is_directory);
  EXPECT_EQ(RecordsOf(log)[0].entries[0].path, u"C:\\App\\lang\\");
  EXPECT_FALSE(RecordsOf(log)[0].entries[1].is_directory);
  EXPECT_EQ(RecordsOf(log)[0].entries[1].path, u"C:\\App\\lang\\en.txt");
  EXPECT_EQ(RecordsOf(log)[1].date_line, u"[2024-03-08_10:00:00]");
  ASSERT_EQ(RecordsOf(log)[1].entries.size(), 1u);
  // The head and the empty lines between records don't count as skipped.
  EXPECT_EQ(log.skipped_lines, 0);
}

TEST_F(UninstallLogTest, TextOfTheLanguageLoadedLastWinsAndMissingTextsFallBack) {
  UninstallLog log = Read(kBom +
                          "[uninstall]\r\nUninstallTitle = Removal\r\n = \r\nUninstallTitle = Entfernen\r\n"
                          "Message_UninstallConfirm = Really?\\nAll of it?\r\nMessage_UninstallDone = \r\n\r\n"
                          "[2024-01-01_00:00:00]\r\nCreatedFile\tC:\\a.txt\r\n\r\n");
  EXPECT_EQ(LookUpUninstallText(log.texts, UninstallText::kTitle), u"Entfernen");
  // The file holds a backslash and an n, which the lookup turns into a real line break, CR LF.
  EXPECT_EQ(LookUpUninstallText(log.texts, UninstallText::kConfirm), u"Really?\r\nAll of it?");
  // Given empty or not given at all: the built-in English.
  EXPECT_EQ(LookUpUninstallText(log.texts, UninstallText::kDone), BuiltInUninstallText(UninstallText::kDone));
  EXPECT_EQ(LookUpUninstallText(log.texts, UninstallText::kPartial), BuiltInUninstallText(UninstallText::kPartial));
  // Both titles, the line with an empty name and the text given empty all count; the [uninstall]
  // line and the empty line that ends the head don't.
  EXPECT_EQ(log.text_lines.size(), 5u);
  ASSERT_EQ(RecordsOf(log).size(), 1u);
  EXPECT_EQ(RecordsOf(log)[0].entries.size(), 1u);
}

TEST_F(UninstallLogTest, OnlyRecordedAbsolutePathsAreTakenEveryOtherLineIsSkippedAndCounted) {
  // Taken are paths with a drive and a separator after it, or a server and share. Refused are
  // relative paths, paths lacking either the drive or the separator after it, any "." or ".."
  // part, even at the end, an empty path, a space in place of the tab, and a keyword that is
  // unknown or differs in case.
  struct Case {
    const char* line;
    bool taken;
  } cases[] = {
      {"CreatedFile\tC:\\App\\a.txt", true},
      {"CreatedPath\tc:\\App\\sub\\", true},
      {"CreatedFile\t\\\\server\\share\\App\\a.txt", true},
      {"CreatedFile\tApp\\a.txt", false},
      {"CreatedFile\t\\App\\a.txt", false},
      {"CreatedFile\tC:App\\a.txt", false},
      {"CreatedFile\tC:\\App\\..\\Windows\\a.dll", false},
      {"CreatedPath\tC:\\App\\.\\", false},
      {"CreatedPath\tC:\\App\\..", false},
      {"CreatedFile\t", false},
      {"CreatedFile C:\\App\\a.txt", false},
      {"Createdfile\tC:\\App\\a.txt", false},
      {"DeletedFile\tC:\\App\\a.txt", false},
  };
  for (const Case& c : cases) {
    UninstallLog log = Read(kBom + "[uninstall]\r\n\r\n[2024-01-01_00:00:00]\r\n" + c.line + "\r\n\r\n");
    // The date line alone makes a record, so there is one even when its only line is refused; the
    // next check relies on it.
    ASSERT_EQ(RecordsOf(log).size(), 1u) << c.line;
    EXPECT_EQ(RecordsOf(log)[0].entries.size(), c.taken ? 1u : 0u) << c.line;
    EXPECT_EQ(log.skipped_lines, c.taken ? 0 : 1) << c.line;
  }
}

// An empty line closes a record, and so does the next date line. The two lines skipped are
// stray.txt, before any record, and after.txt, behind the empty line that closed the second.
TEST_F(UninstallLogTest, LinesOutsideARecordAreSkippedAndARecordWithoutItsEmptyLineEndsAtTheNext) {
  UninstallLog log = Read(kBom + "[uninstall]\r\nUninstallTitle = T\r\n\r\n"
                                 "CreatedFile\tC:\\stray.txt\r\n"
                                 "[2024-01-01_00:00:00]\r\nCreatedFile\tC:\\a.txt\r\n"
                                 "[2024-01-02_00:00:00]\r\nCreatedFile\tC:\\b.txt\r\n\r\n"
                                 "CreatedFile\tC:\\after.txt\r\n");
  ASSERT_EQ(RecordsOf(log).size(), 2u);
  EXPECT_EQ(RecordsOf(log)[0].entries[0].path, u"C:\\a.txt");
  EXPECT_EQ(RecordsOf(log)[1].entries[0].path, u"C:\\b.txt");
  EXPECT_EQ(log.skipped_lines, 2);
}

// Also without the mark, with bare LF line ends and no empty line after the last entry.
TEST_F(UninstallLogTest, ALogWithoutItsHeadStillGivesItsRecords) {
  UninstallLog log = Read("[2024-01-01_00:00:00]\nCreatedFile\tC:\\a.txt\n");
  EXPECT_TRUE(log.text_lines.empty());
  ASSERT_EQ(RecordsOf(log).size(), 1u);
  EXPECT_EQ(RecordsOf(log)[0].entries[0].path, u"C:\\a.txt");
}

TEST_F(UninstallLogTest, AMissingLogCannotBeRead) {
  UninstallLog log;
  EXPECT_FALSE(ReadUninstallLog(files_, u"C:\\nothing.txt", &log));
}

// The lengths are given because the bytes contain zeros, at which a plain literal would end. The
// literals are split before the 2, since \02 would be read as one octal character.
TEST_F(UninstallLogTest, ALogInAnotherEncodingThanUtf8CannotBeRead) {
  // "[2" in UTF-16 (either order) and UTF-32: a line per character otherwise.
  for (const std::string& bytes : {std::string("\xFF\xFE[\0" "2\0", 6), std::string("\xFE\xFF\0[\0" "2", 6),
                                   std::string("\xFF\xFE\0\0[\0\0\0", 8)}) {
    test::WriteBytes(temp_.PosixJoin("log.txt"), bytes);
    UninstallLog log;
    EXPECT_FALSE(ReadUninstallLog(files_, u"C:\\log.txt", &log)) << bytes.size();
    // A refused log must leave nothing behind that could be taken for records.
    EXPECT_FALSE(log.has_records);
    EXPECT_TRUE(log.entries.empty());
  }
}

TEST_F(UninstallLogTest, RewriteKeepsTheHeadAndOnlyTheEntriesLeft) {
  const std::string head = kBom + "[uninstall]\r\nUninstallTitle = T \xC3\xA4\r\n = \r\n\r\n";
  UninstallLog log = Read(head +
                          "[2024-01-01_00:00:00]\r\nCreatedPath\tC:\\App\\sub\\\r\nCreatedFile\tC:\\App\\sub\\a\r\n"
                          "CreatedFile\tC:\\App\\b\r\n\r\n"
                          "[2024-01-02_00:00:00]\r\nCreatedFile\tC:\\App\\c\r\n\r\n");
  // Drops one of the first record's three entries and the second record's only one.
  struct DropBAndC : EntryFilter {
    bool Keep(const LogEntry& entry) override { return entry.path != u"C:\\App\\b" && entry.path != u"C:\\App\\c"; }
  } filter;
  ASSERT_TRUE(RewriteUninstallLog(files_, u"C:\\log.txt", log, filter));
  // The second record has no entry left, so its date line goes too. The head comes back byte for
  // byte, including the line with an empty name.
  EXPECT_EQ(test::ReadBytes(temp_.PosixJoin("log.txt")),
            head + "[2024-01-01_00:00:00]\r\nCreatedPath\tC:\\App\\sub\\\r\nCreatedFile\tC:\\App\\sub\\a\r\n\r\n");
}

TEST_F(UninstallLogTest, RewriteKeepsEachPathAsTheLogSpeltIt) {
  const std::string log_text = kBom + "[uninstall]\r\n\r\n[2024-01-01_00:00:00]\r\n"
                               "CreatedPath\tC:\\App\\a\\/\r\nCreatedFile\tC:/App/a/b.txt\r\n\r\n";
  UninstallLog log = Read(log_text);
  // With nothing dropped, the output must equal the input, so any tidying of separators, such as
  // the doubled one after a or the forward slashes, would show.
  struct KeepAll : EntryFilter {
    bool Keep(const LogEntry&) override { return true; }
  } keep_all;
  ASSERT_TRUE(RewriteUninstallLog(files_, u"C:\\log.txt", log, keep_all));
  EXPECT_EQ(test::ReadBytes(temp_.PosixJoin("log.txt")), log_text);
}

}  // namespace
}  // namespace rq
