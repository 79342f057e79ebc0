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

// Runs ReportOutcome against a fake desktop that records message boxes and program starts, and
// checks both after each outcome. The inputs lie in session_: strings for the texts, settings for
// the program's path, and open handles for the files that may be started. A failure can start the
// uninstaller, and a success can start the program once the question is answered yes. The last two
// tests call BuildCommandLine and StartProgram directly, without a session.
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

// The roll-back starts the uninstaller this run holds (see ExtractUninstaller),
// when it has content, and lets go of it; never one it does not hold, whatever
// lies at the path.
TEST_F(Report, FailureStartsOnlyAHeldUninstallerWithContent) {
  const struct {
    const char* name;
    const char* content;
    // The file is written in every row, so only this flag separates a held uninstaller from one
    // that merely lies at the path.
    bool held;
    bool started;
  } cases[] = {
      {"held, with content", "MZ", true, true},
      {"held, empty", "", true, false},
      {"not held: not written whole, or not by this run", "MZ", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The fake keeps its starts across rows; without this the start of the first row would be
    // counted in the second.
    desktop_.starts.clear();
    test::WriteBytes(temp_.PosixJoin("My App_uninstall.exe"), c.content);
    session_.uninstaller_path = temp_.Join("My App_uninstall.exe");
    if (c.held) {
      session_.uninstaller_hold = FileHandle(files_, files_.Open(session_.uninstaller_path, kAccessRead, kShareRead,
                                                                 Disposition::kOpenExisting, kFlagNone));
    }
    ReportOutcome(session_, RunOutcome::kFailed);
    ASSERT_EQ(desktop_.starts.size(), c.started ? 1u : 0u);
    // The hold is let go even when nothing is started. The last row depends on that, as it sets no
    // hold and must not inherit one.
    EXPECT_FALSE(session_.uninstaller_hold.IsOpen());
    if (!c.started) continue;
    EXPECT_EQ(desktop_.starts[0].command_line_or_file, u"\"" + session_.uninstaller_path + u"\"");
    EXPECT_TRUE(desktop_.starts[0].working_directory.empty());
  }
}

TEST_F(Report, SuccessAnsweredYesStartsTheProgramInItsDirectory) {
  session_.settings.Set(u"InstallDirectoryName", u"C:\\Program Files\\Viewer");
  session_.settings.Set(u"ExecutableFileName", u"bin\\viewer.exe");
  desktop_.answer = MessageAnswer::kYes;
  test::WriteBytes(temp_.PosixJoin("viewer.exe"), "MZ");
  // The held file lies in the temporary directory while the expected command line names C:\Program
  // Files\Viewer, so the path started comes from the two settings and not from the hold.
  session_.program_hold = FileHandle(files_, files_.Open(temp_.Join("viewer.exe"), kAccessRead, kShareRead,
                                                         Disposition::kOpenExisting, kFlagNone));
  ReportOutcome(session_, RunOutcome::kInstalled);
  EXPECT_FALSE(session_.program_hold.IsOpen()) << "held until it was started";
  ASSERT_EQ(desktop_.messages.size(), 1u);
  EXPECT_EQ(desktop_.messages[0].buttons, MessageButtons::kYesNo);
  ASSERT_EQ(desktop_.starts.size(), 1u);
  EXPECT_EQ(desktop_.starts[0].command_line_or_file, u"\"C:\\Program Files\\Viewer\\bin\\viewer.exe\"");
  // The directory is that of the executable itself, "bin\" included, not the installation
  // directory.
  EXPECT_EQ(desktop_.starts[0].working_directory, u"C:\\Program Files\\Viewer\\bin\\");
}

TEST_F(Report, SuccessAnsweredNoStartsNothing) {
  // No answer is set, so the one FakeDesktop begins with applies.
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
  // A name that already has its quotes keeps one pair.
  EXPECT_EQ(BuildCommandLine(u"\"C:\\x.exe\"", u""), u"\"C:\\x.exe\"");
  EXPECT_EQ(BuildCommandLine(u"x.exe", u"/S now"), u"\"x.exe\" /S now");
}

TEST(StartProgramFallback, OpensWithTheShellInTheFilesDirectory) {
  test::FakeDesktop desktop;
  // With the direct start refused, StartProgram turns to the shell; only that second attempt
  // appears in starts.
  desktop.process_starts = false;
  EXPECT_TRUE(StartProgram(desktop, u"C:\\Docs\\readme.txt", u"", u""));
  ASSERT_EQ(desktop.starts.size(), 1u);
  EXPECT_TRUE(desktop.starts[0].through_shell);
  // No directory was passed in, so it is cut from the file's path, with the last backslash kept.
  EXPECT_EQ(desktop.starts[0].working_directory, u"C:\\Docs\\");
  desktop.shell_opens = false;
  EXPECT_FALSE(StartProgram(desktop, u"readme.txt", u"", u""));
}

}  // namespace
}  // namespace rq
