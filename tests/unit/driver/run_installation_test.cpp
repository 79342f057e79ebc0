// The installation step on real files: log, files, uninstaller, shortcuts, and
// what the report does with its outcome.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "base/utf8.h"
#include "driver/installer_main.h"
#include "install/configuration_steps.h"
#include "install/session.h"
#include "install/work_directory.h"
#include "payload/payload_container.h"
#include "platform/posix/posix_file_system.h"
#include "tests/unit/support/fake_desktop.h"
#include "tests/unit/support/fake_environment.h"
#include "tests/unit/support/fake_shell.h"
#include "tests/unit/support/payload_fixture.h"
#include "tests/unit/support/session_fixture.h"
#include "tests/unit/support/temp_dir.h"

namespace rq {
namespace {

using test::CrLfLines;
using test::StoredArchive;

// Runs RunInstallation against real files in a temporary directory, with fakes for the
// environment, shell and desktop. Prepare has to come first: it builds an installer file of four
// blocks, reads the settings and language blocks through the session and leaves the files and
// uninstaller blocks for RunInstallation. The tests then look at the installed files, the log
// text, the shortcuts in shell_.links and the session's uninstaller_path. The failing cases break
// one step beforehand and pass the same session on to ReportOutcome, which shows whether the
// roll-back gets an uninstaller to start.
class RunInstallationTest : public ::testing::Test, protected test::SessionFixture<> {
 protected:
  RunInstallationTest() {
    for (const char* dir : {"temp", "app", "programs", "desktop"}) {
      std::filesystem::create_directory(temp_.PosixJoin(dir));
    }
    // The path ends in a separator, as the temporary path reported by Windows does.
    env_.temp_path = Utf8ToText(temp_.PosixJoin("temp") + "/");
    // A fixed time makes the log's section name predictable: these fields become
    // [2024-03-07_09:05:41], with one-digit values padded to two.
    env_.local_time = DateFields{2024, 3, 7, 9, 5, 41};
    shell_.folders[kFolderPrograms] = temp_.Join("programs");
    shell_.folders[kFolderDesktopDirectory] = temp_.Join("desktop");
  }

  // Runs the first steps as a real run does, then stands in for the dialogs:
  // the chosen directory and options go into the settings.
  void Prepare() {
    // A [files] line holds path, size and date, separated by tabs. The sizes match the entries
    // packed below: 5 for "hello" and 6 for "readme". The lines pair with the entries by position,
    // so their order must stay the same.
    const std::string settings = CrLfLines(
        {"[settings]", "ApplicationTitle = Tool", "ExecutableFileName = bin\\tool.exe", "Languages = en",
         "CreateStartMenuEntry = 1", "StartMenuFolderName = Tool", "StartMenuItem_0 = Tool\tbin\\tool.exe\tbin\\tool.exe",
         "CreateDesktopItem = 0", "", "[files]", "bin\\tool.exe\t5\t0", "doc/readme.txt\t6\t1300000000"});
    // {{ApplicationTitle}} is filled in from the settings, so the log is expected to say "Tool
    // Removal".
    const std::string language = CrLfLines({"[header]", "Language = English", "[install]",
                                            "StartMenuTitle_Uninstall = Remove Tool", "[uninstall]",
                                            "UninstallTitle = {{ApplicationTitle}} Removal"});
    // Block order matters because the blocks are read one after another: settings, language,
    // files, uninstaller. The 64 bytes in front stand where the program itself would be.
    test::WriteBytes(temp_.PosixJoin("setup.exe"),
                     test::InstallerFile(std::string(64, 'M'),
                                         {StoredArchive({settings}), StoredArchive({language}),
                                          StoredArchive({"hello", "readme"}), StoredArchive({"MZ uninstaller"})}));
    session_.installer_file = FileHandle(files_, files_.Open(temp_.Join("setup.exe"), kAccessRead, kShareRead,
                                                             Disposition::kOpenExisting, kFlagNone));
    ASSERT_TRUE(session_.installer_file.IsOpen());
    session_.installer_end = LocatePayload(files_, session_.installer_file.Get());
    session_.work_directory = UniqueDirectoryName(files_, env_, TempBaseDirectory(env_), u"rq_installer_temp_", 1000);
    ASSERT_TRUE(CreateOneDirectory(files_, session_.work_directory));
    // The order is fixed: the settings block lies before the language block in the file, and &&
    // stops at the first step that fails.
    ASSERT_TRUE(ExtractSettingsBlock(session_) && LoadSettingsFile(session_) && LoadLanguageBlock(session_));
    LoadLanguage(session_, 0);
    // Set after the settings file is loaded, as a directory chosen in a dialog would be.
    session_.settings.Set(u"InstallDirectoryName", temp_.Join("app"));
  }

  std::string App(const std::string& relative) const { return temp_.PosixJoin("app/" + relative); }
  // The log's name starts with the executable's base name: bin\tool.exe gives
  // tool_install_log.txt.
  std::string Log() const { return test::ReadBytes(App("tool_install_log.txt")); }

};

TEST_F(RunInstallationTest, InstallsFilesUninstallerAndShortcutsAndRecordsThem) {
  Prepare();
  ASSERT_TRUE(RunInstallation(session_));
  EXPECT_EQ(test::ReadBytes(App("bin/tool.exe")), "hello");
  EXPECT_EQ(test::ReadBytes(App("doc/readme.txt")), "readme");
  EXPECT_EQ(test::ReadBytes(App("tool_uninstall.exe")), "MZ uninstaller");
  // The core joins with a backslash here too, and the POSIX file system has to accept such a path.
  EXPECT_EQ(session_.uninstaller_path, temp_.Join("app") + u"\\tool_uninstall.exe");
  // The working copy of the files block must not stay among the installed files.
  EXPECT_FALSE(test::Exists(App("temp.pack")));
  ASSERT_EQ(shell_.links.size(), 2u);  // the item and the uninstall shortcut
  EXPECT_EQ(shell_.links[1].target, session_.uninstaller_path);

  const std::string log = Log();
  // The log starts with the UTF-8 byte order mark.
  EXPECT_EQ(log.substr(0, 3), "\xEF\xBB\xBF");
  EXPECT_NE(log.find("[uninstall]\r\nUninstallTitle = Tool Removal\r\n\r\n[2024-03-07_09:05:41]\r\n"),
            std::string::npos);
  // Only the ends of the lines are compared, since the temporary directory in front of them
  // differs from run to run.
  for (const char* recorded : {"CreatedPath\t", "bin\\tool.exe\r\n", "doc\\readme.txt\r\n", "tool_uninstall.exe\r\n",
                               "Remove Tool.lnk\r\n"}) {
    EXPECT_NE(log.find(recorded), std::string::npos) << recorded;
  }
  EXPECT_EQ(log.substr(log.size() - 4), "\r\n\r\n");  // the record's closing empty line
  EXPECT_FALSE(session_.install_log.IsOpen());
}

TEST_F(RunInstallationTest, LogThatCannotBeOpenedInstallsNothing) {
  Prepare();
  // A directory in the log's place makes opening it fail. The log has to come before the files,
  // because files written without a record could not be removed later.
  std::filesystem::create_directory(App("tool_install_log.txt"));
  EXPECT_FALSE(RunInstallation(session_));
  EXPECT_FALSE(test::Exists(App("bin")));
  EXPECT_TRUE(session_.uninstaller_path.empty());
  EXPECT_TRUE(shell_.links.empty());
  ReportOutcome(session_, RunOutcome::kFailed);
  // The path is still empty, so the report has no uninstaller to start.
  EXPECT_TRUE(desktop_.starts.empty());
}

// A failed files step leaves what it wrote; the uninstaller is what removes it,
// so it is written and recorded all the same, and the report starts it.
TEST_F(RunInstallationTest, FailedFilesStepStillWritesTheUninstallerForTheRollBack) {
  Prepare();
  std::filesystem::create_directories(App("doc/readme.txt"));  // the second file's place is taken
  EXPECT_FALSE(RunInstallation(session_));
  // The first file was finished before the second one failed, and it stays on disk for the
  // uninstaller to remove.
  EXPECT_EQ(test::ReadBytes(App("bin/tool.exe")), "hello");
  EXPECT_EQ(test::ReadBytes(App("tool_uninstall.exe")), "MZ uninstaller");
  EXPECT_TRUE(shell_.links.empty());  // no shortcuts to a failed installation
  const std::string log = Log();
  EXPECT_NE(log.find("bin\\tool.exe\r\n"), std::string::npos);
  std::string uninstaller = TextToUtf8(session_.uninstaller_path);
  std::replace(uninstaller.begin(), uninstaller.end(), '/', '\\');  // as the log writes it
  EXPECT_NE(log.find("CreatedFile\t" + uninstaller + "\r\n"), std::string::npos);
  EXPECT_EQ(log.substr(log.size() - 4), "\r\n\r\n");
  ReportOutcome(session_, RunOutcome::kFailed);
  ASSERT_EQ(desktop_.starts.size(), 1u);
  EXPECT_EQ(desktop_.starts[0].command_line_or_file, u"\"" + session_.uninstaller_path + u"\"");
}

TEST_F(RunInstallationTest, FailedShortcutsStartTheUninstallerWrittenInTheSameRun) {
  Prepare();
  // Shortcuts come after the files and the uninstaller, so this failure leaves a complete
  // uninstaller behind and the report can start it.
  shell_.links_fail = true;
  EXPECT_FALSE(RunInstallation(session_));
  EXPECT_TRUE(test::Exists(App("tool_uninstall.exe")));
  EXPECT_EQ(Log().substr(Log().size() - 4), "\r\n\r\n");  // closed with its empty line all the same
  ReportOutcome(session_, RunOutcome::kFailed);
  ASSERT_EQ(desktop_.starts.size(), 1u);
  EXPECT_EQ(desktop_.starts[0].command_line_or_file, u"\"" + session_.uninstaller_path + u"\"");
}

}  // namespace
}  // namespace rq
