// The installation log's bytes on disk across runs, and the date formatting of
// its record lines.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "base/utf8.h"
#include "install/entry_writer.h"
#include "install/file_ops.h"
#include "install/install_log.h"
#include "install/session.h"
#include "platform/posix/posix_file_system.h"
#include "tests/unit/support/fake_desktop.h"
#include "tests/unit/support/fake_environment.h"
#include "tests/unit/support/fake_shell.h"
#include "tests/unit/support/session_fixture.h"
#include "tests/unit/support/temp_dir.h"

namespace rq {
namespace {

// The InstallLog tests run OpenInstallLog, LogCreated and CloseInstallLog on real files in a
// temporary directory and compare the whole file byte for byte. The three calls share session_,
// which carries the settings, the uninstall text and the open log, so a test changes those before
// it opens the log. The clock is set through env_.local_time, which makes the date line of a run
// predictable. The tests after the fixture's own call the date functions directly and need no log
// file.
const std::string kBom = "\xEF\xBB\xBF";
// What a new log starts with: the UTF-8 mark, the section line, the uninstall text and one empty
// line. The text repeats what the fixture's constructor puts into uninstall_strings, so the two
// must be changed together. There U+00E4 is one UTF-16 unit; here it is the bytes C3 A4, which
// pins the conversion to UTF-8.
const std::string kHead = kBom + "[uninstall]\r\nUninstallTitle = Tool Removal\r\nMessage_Done = Gone \xC3\xA4\r\n\r\n";

class InstallLog : public ::testing::Test, protected test::SessionFixture<> {
 protected:
  InstallLog() {
    // The log goes into this directory, and its name comes from the executable's name without the
    // extension: Tool.exe gives Tool_install_log.txt, the default name in LogBytes.
    session_.settings.Set(u"InstallDirectoryName", temp_.Join("inst"));
    session_.settings.Set(u"ExecutableFileName", u"Tool.exe");
    session_.uninstall_strings = u"UninstallTitle = Tool Removal\r\nMessage_Done = Gone \u00E4\r\n";
    env_.local_time = DateFields{2024, 3, 7, 9, 5, 41};
    // Opening a log doesn't create its directory, so without this every test that expects an open
    // log would fail.
    mkdir(temp_.PosixJoin("inst").c_str(), 0755);
  }
  std::string LogBytes(const std::string& name = "Tool_install_log.txt") const {
    return test::ReadBytes(temp_.PosixJoin("inst/" + name));
  }

};

TEST_F(InstallLog, NewLogHoldsHeadDateLineRecordsAndClosingLine) {
  ASSERT_TRUE(OpenInstallLog(session_));
  EXPECT_TRUE(session_.install_log.IsOpen());
  // The path is given with forward slashes but must be recorded with backslashes, and its trailing
  // separator stays.
  LogCreated(session_.install_log, CreatedKind::kPath, u"C:/Programs/Tool/lang/");
  LogCreated(session_.install_log, CreatedKind::kFile, u"C:\\Programs\\Tool\\lang\\en.txt");
  CloseInstallLog(session_);
  EXPECT_FALSE(session_.install_log.IsOpen());
  // Each run's block ends with an empty line that comes from closing the log; it separates the
  // block from the date line of a later run.
  EXPECT_EQ(LogBytes(), kHead + "[2024-03-07_09:05:41]\r\n" +
                            "CreatedPath\tC:\\Programs\\Tool\\lang\\\r\n" +
                            "CreatedFile\tC:\\Programs\\Tool\\lang\\en.txt\r\n" + "\r\n");
}

TEST_F(InstallLog, SecondRunAppendsOneRecordAndKeepsTheFirstHead) {
  ASSERT_TRUE(OpenInstallLog(session_));
  LogCreated(session_.install_log, CreatedKind::kFile, u"C:\\a.txt");
  CloseInstallLog(session_);
  // Read after closing, so it includes the closing empty line; the second run has to leave all
  // these bytes in place.
  const std::string first = LogBytes();

  // Another language's texts don't replace those of the first installation.
  session_.uninstall_strings = u"UninstallTitle = Entfernen\r\n";
  env_.local_time = DateFields{2024, 12, 31, 23, 59, 58};
  ASSERT_TRUE(OpenInstallLog(session_));
  LogCreated(session_.install_log, CreatedKind::kFile, u"C:\\b.txt");
  CloseInstallLog(session_);
  // The second run adds its own date line, record and closing line, but neither a second UTF-8
  // mark nor a second [uninstall] section.
  EXPECT_EQ(LogBytes(), first + "[2024-12-31_23:59:58]\r\nCreatedFile\tC:\\b.txt\r\n\r\n");
}

// Whether the head is written depends on the log being empty, not on the file being new.
TEST_F(InstallLog, ExistingEmptyLogGetsTheHead) {
  test::WriteBytes(temp_.PosixJoin("inst/Tool_install_log.txt"), "");
  ASSERT_TRUE(OpenInstallLog(session_));
  CloseInstallLog(session_);
  EXPECT_EQ(LogBytes(), kHead + "[2024-03-07_09:05:41]\r\n\r\n");
}

TEST_F(InstallLog, EmptyUninstallTextLeavesOneEmptyLine) {
  session_.uninstall_strings.clear();
  ASSERT_TRUE(OpenInstallLog(session_));
  CloseInstallLog(session_);
  // The empty line that ends the head is written even when no text stands before it, so the
  // section line is followed by exactly one empty line.
  EXPECT_EQ(LogBytes(), kBom + "[uninstall]\r\n\r\n[2024-03-07_09:05:41]\r\n\r\n");
}

TEST_F(InstallLog, EmptyExecutableNameGivesABareLogName) {
  // A name of blanks only counts as empty, so nothing stands before the fixed part of the log's
  // name.
  session_.settings.Set(u"ExecutableFileName", u"  ");
  ASSERT_TRUE(OpenInstallLog(session_));
  CloseInstallLog(session_);
  EXPECT_EQ(LogBytes("_install_log.txt"), kHead + "[2024-03-07_09:05:41]\r\n\r\n");
}

TEST_F(InstallLog, LogThatCantBeOpenedFailsAndRecordsNothing) {
  // A directory that already has the log's name makes the open fail.
  mkdir(temp_.PosixJoin("inst/Tool_install_log.txt").c_str(), 0755);
  EXPECT_FALSE(OpenInstallLog(session_));
  EXPECT_FALSE(session_.install_log.IsOpen());
  CloseInstallLog(session_);  // harmless without a log
  // The second way to fail: the installation directory itself doesn't exist.
  session_.settings.Set(u"InstallDirectoryName", temp_.Join("missing"));
  EXPECT_FALSE(OpenInstallLog(session_));
}

// A log name that is a link (put there by whoever can write into the folder)
// would take the log's writes to the file it points at.
TEST_F(InstallLog, LogReachedThroughALinkIsNotOpened) {
  test::WriteBytes(temp_.PosixJoin("victim.txt"), "victim");
  // The file behind the link exists and could be opened, so the failure must come from the link
  // itself.
  symlink(temp_.PosixJoin("victim.txt").c_str(), temp_.PosixJoin("inst/Tool_install_log.txt").c_str());
  EXPECT_FALSE(OpenInstallLog(session_));
  EXPECT_FALSE(session_.install_log.IsOpen());
  EXPECT_EQ(test::ReadBytes(temp_.PosixJoin("victim.txt")), "victim");
}

TEST(FormatDateValue, ReplacesTokensInEitherCaseAndCopiesTheRest) {
  // Month, day, hour, minute and second all differ here, so a swapped token shows up; %mm is the
  // month and %ii the minute. In "%%dd" the first percent sign starts no token and is copied, then
  // %dd gives 07. A single letter, as in "%y%m%", is no token either and stays as written.
  const DateValue date = DateFromFields(2024, 3, 7, 9, 5, 41);
  const struct {
    const char16_t* pattern;
    const char16_t* expected;
  } cases[] = {
      {u"%yyyy-%mm-%dd_%hh:%ii:%ss", u"2024-03-07_09:05:41"},
      {u"%YYYY/%Mm", u"2024/03"},
      {u"%yy", u"24"},
      {u"%yyy", u"24y"},  // the longer group fails, the shorter one wins
      {u"%x", u"%x"},
      {u"100%", u"100%"},
      {u"%%dd", u"%07"},
      {u"%y%m%", u"%y%m%"},
      {u"[%DD.%MM.%YY %HH%II%SS]", u"[07.03.24 090541]"},
      {u"", u""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatDateValue(c.pattern, date), Text(c.expected)) << TextToUtf8(c.pattern);
  }
  // Zero is the first second of 1970, and formatting it applies no time zone shift.
  EXPECT_EQ(FormatDateValue(u"%yyyy-%mm-%dd %hh:%ii:%ss", 0), u"1970-01-01 00:00:00");
  EXPECT_EQ(FormatDateValue(u"%yyyy-%mm-%dd %hh:%ii:%ss", DateFromFields(1999, 12, 31, 23, 59, 59)),
            u"1999-12-31 23:59:59");
}

// The log's date line is written without the pattern formatter; it says what
// the formatter says of the log's pattern, at the ends of the range too.
TEST(FormatLogDateLine, IsTheLogPatternInBrackets) {
  for (const DateValue date : {DateValue{0}, DateFromFields(2024, 3, 7, 9, 5, 41),
                               DateFromFields(1999, 12, 31, 23, 59, 59), DateValue{-1}, DateValue{INT32_MIN},
                               DateValue{INT32_MAX}}) {
    // Both sides are computed, so for -1 and the int32 limits this shows only that the two
    // functions agree, not which text they give.
    EXPECT_EQ(FormatLogDateLine(date), u"[" + FormatDateValue(u"%yyyy-%mm-%dd_%hh:%ii:%ss", date) + u"]") << date;
  }
  // A fixed text as well, since the comparison above would also pass if both functions were wrong
  // in the same way.
  EXPECT_EQ(FormatLogDateLine(DateFromFields(2024, 3, 7, 9, 5, 41)), u"[2024-03-07_09:05:41]");
}

TEST(CurrentDateValue, IsTheLocalClockWithoutMilliseconds) {
  test::FakeEnvironment env;
  env.local_time = DateFields{2024, 3, 7, 9, 5, 41};
  // Formatting the value back to text shows that every field of the clock survives the way through
  // DateValue.
  EXPECT_EQ(FormatDateValue(u"%yyyy-%mm-%dd_%hh:%ii:%ss", CurrentDateValue(env)), u"2024-03-07_09:05:41");
}

}  // namespace
}  // namespace rq
