// The final report: what each outcome shows, and which program it starts.
#include <gtest/gtest.h>

#include "driver/installer_main.h"
#include "driver/program_start.h"
#include "install/session.h"
#include "platform/posix/posix_file_system.h"
#include "tests/unit/support/fake_desktop.h"
#include "tests/unit/support/fake_environment.h"
#include "tests/unit/support/fake_shell.h"
#include "tests/unit/support/session_fixture.h"
#include "tests/unit/support/temp_dir.h"

namespace rq {
namespace {

// Checks what ReportOutcome does after a failed, an installed and a cancelled run. The fixture
// tests put state into session_ and, where an answer matters, into desktop_, then call
// ReportOutcome and read back desktop_.messages and desktop_.starts. A failure shows an error and
// may start the uninstaller named by session_.uninstaller_path, while a success asks whether to
// start the installed program. The last two suites need no session and call BuildCommandLine and
// StartProgram directly.
class Report : public ::testing::Test, protected test::SessionFixture<> {
 protected:
  Report() {
    session_.strings.Set(u"InstallTitle", u"Viewer Setup");
    session_.strings.Set(u"Message_Result_Error", u"It failed.");
    session_.strings.Set(u"Message_Result_OK", u"Start it?");
  }

};

TEST_F(Report, FailureShowsTheErrorInTheLoadedLanguage) {
  ReportOutcome(session_, RunOutcome::kFailed);
  ASSERT_EQ(desktop_.messages.size(), 1u);
  EXPECT_EQ(desktop_.messages[0].caption, Text(u"Viewer Setup"));
  EXPECT_EQ(desktop_.messages[0].text, u"It failed.");
  EXPECT_TRUE(desktop_.starts.empty());  // no uninstaller was written
}

TEST_F(Report, FailureStartsAnUninstallerWithContent) {
  test::WriteBytes(temp_.PosixJoin("My App_uninstall.exe"), "MZ");
  // The name holds a space on purpose: unquoted, the command line would break apart after "My".
  session_.uninstaller_path = temp_.Join("My App_uninstall.exe");
  ReportOutcome(session_, RunOutcome::kFailed);
  ASSERT_EQ(desktop_.starts.size(), 1u);
  EXPECT_EQ(desktop_.starts[0].command_line_or_file, u"\"" + session_.uninstaller_path + u"\"");
  EXPECT_TRUE(desktop_.starts[0].working_directory.empty());
}

TEST_F(Report, FailureLeavesAnEmptyUninstallerAlone) {
  // The file exists but has zero bytes, so a check for mere existence would wrongly start it.
  test::WriteBytes(temp_.PosixJoin("u.exe"), "");
  session_.uninstaller_path = temp_.Join("u.exe");
  ReportOutcome(session_, RunOutcome::kFailed);
  EXPECT_TRUE(desktop_.starts.empty());
}

TEST_F(Report, FailureStartsNoUninstallerThisRunWroteShort) {
  const struct {
    const char* name;
    bool cut_short;
    bool started;
  } cases[] = {{"written short in this run", true, false}, {"not written by this run", false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Both cases share one session and one fake desktop, so a start left from an earlier case
    // would be counted again.
    desktop_.starts.clear();
    test::WriteBytes(temp_.PosixJoin("u.exe"), "MZ");
    session_.uninstaller_path = temp_.Join("u.exe");
    // The file is the same two bytes in both cases, so this flag alone decides whether it starts.
    session_.uninstaller_cut_short = c.cut_short;
    ReportOutcome(session_, RunOutcome::kFailed);
    EXPECT_EQ(desktop_.starts.size(), c.started ? 1u : 0u);
  }
}

TEST_F(Report, SuccessAnsweredYesStartsTheProgramInItsDirectory) {
  session_.settings.Set(u"InstallDirectoryName", u"C:\\Program Files\\Viewer");
  session_.settings.Set(u"ExecutableFileName", u"bin\\viewer.exe");
  desktop_.answer = MessageAnswer::kYes;
  ReportOutcome(session_, RunOutcome::kInstalled);
  ASSERT_EQ(desktop_.messages.size(), 1u);
  EXPECT_EQ(desktop_.messages[0].buttons, MessageButtons::kYesNo);
  ASSERT_EQ(desktop_.starts.size(), 1u);
  EXPECT_EQ(desktop_.starts[0].command_line_or_file, u"\"C:\\Program Files\\Viewer\\bin\\viewer.exe\"");
  // The directory comes from the program's full path, up to and including its last backslash, and
  // not from InstallDirectoryName: the setting's "bin\" part is in it.
  EXPECT_EQ(desktop_.starts[0].working_directory, u"C:\\Program Files\\Viewer\\bin\\");
}

TEST_F(Report, SuccessAnsweredNoStartsNothing) {
  ReportOutcome(session_, RunOutcome::kInstalled);
  EXPECT_EQ(desktop_.messages.size(), 1u);
  EXPECT_TRUE(desktop_.starts.empty());
}

TEST_F(Report, CancelShowsNothing) {
  ReportOutcome(session_, RunOutcome::kCancelled);
  EXPECT_TRUE(desktop_.messages.empty());
}

TEST(CommandLine, QuotesTheFileOnceAndAppendsParameters) {
  EXPECT_EQ(BuildCommandLine(u"C:\\A B\\x.exe", u""), u"\"C:\\A B\\x.exe\"");
  // A name that already has its quotes must not get a second pair.
  EXPECT_EQ(BuildCommandLine(u"\"C:\\x.exe\"", u""), u"\"C:\\x.exe\"");
  EXPECT_EQ(BuildCommandLine(u"x.exe", u"/S now"), u"\"x.exe\" /S now");
}

TEST(StartProgramFallback, OpensWithTheShellInTheFilesDirectory) {
  test::FakeDesktop desktop;
  // With the process start refused, StartProgram has to fall back to the shell. The directory
  // argument is empty, so the working directory is taken from the file's path.
  desktop.process_starts = false;
  EXPECT_TRUE(StartProgram(desktop, u"C:\\Docs\\readme.txt", u"", u""));
  ASSERT_EQ(desktop.starts.size(), 1u);
  EXPECT_TRUE(desktop.starts[0].through_shell);
  EXPECT_EQ(desktop.starts[0].working_directory, u"C:\\Docs\\");
  // Now both ways fail, and only then is the result false.
  desktop.shell_opens = false;
  EXPECT_FALSE(StartProgram(desktop, u"readme.txt", u"", u""));
}

}  // namespace
}  // namespace rq
