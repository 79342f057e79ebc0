// Whole runs through both dialogs, with a scripted user: what gets installed,
// in which language, and what the report shows and starts.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "base/utf8.h"
#include "driver/installer_main.h"
#include "install/session.h"
#include "platform/posix/posix_file_system.h"
#include "tests/unit/support/fake_desktop.h"
#include "tests/unit/support/fake_environment.h"
#include "tests/unit/support/fake_shell.h"
#include "tests/unit/support/fake_windowing.h"
#include "tests/unit/support/payload_fixture.h"
#include "tests/unit/support/session_fixture.h"
#include "tests/unit/support/temp_dir.h"

namespace rq {
namespace {

using test::CrLfLines;
using test::FakeWindowing;
using test::StoredArchive;

// Controls in creation order: the language dialog's four, then the options
// dialog's twelve.
constexpr std::size_t kLanguageList = 1, kLanguageOk = 2;
constexpr std::size_t kOptionsOk = 14, kOptionsCancel = 15;

class FullRun : public ::testing::Test, protected test::SessionFixture<> {
 protected:
  FullRun() {
    for (const char* dir : {"temp", "Program Files", "programs"}) std::filesystem::create_directory(temp_.PosixJoin(dir));
    env_.module_path = Utf8ToText(temp_.PosixJoin("setup.exe"));
    env_.temp_path = Utf8ToText(temp_.PosixJoin("temp") + "/");
    env_.variables[u"ProgramFiles"] = Utf8ToText(temp_.PosixJoin("Program Files"));
    shell_.folders[kFolderPrograms] = temp_.Join("programs");
    platform_.windows = &windows_;

    const std::string settings = CrLfLines(
        {"[settings]", "ApplicationTitle = Viewer", "ExecutableFileName = viewer.exe", "InstallDirectoryName = Viewer",
         "InstallDirectory_CheckForNew = 1", "Languages = en fr", "CreateStartMenuEntry = 1",
         "StartMenuFolderName = Viewer", "StartMenuItem_0 = Viewer\tviewer.exe\tviewer.exe", "", "[files]",
         "viewer.exe\t5\t0"});
    const std::string english = CrLfLines({"[header]", "Language = English", "[install]",
                                           "InstallTitle = {{ApplicationTitle}} Setup", "Message_Result_OK = Done",
                                           "Message_Result_Error = Setup failed.",
                                           "StartMenuTitle_Uninstall = Remove", "[uninstall]", "UninstallTitle = Remove it"});
    const std::string french = CrLfLines({"[header]", "Language = Francais", "[install]",
                                          "InstallTitle = Installation de {{ApplicationTitle}}",
                                          "Message_Result_OK = Fini", "StartMenuTitle_Uninstall = Desinstaller",
                                          "[uninstall]", "UninstallTitle = Le supprimer"});
    test::WriteBytes(temp_.PosixJoin("setup.exe"),
                     test::InstallerFile(std::string(64, 'M'),
                                         {StoredArchive({settings}), StoredArchive({english, french}),
                                          StoredArchive({"hello"}), StoredArchive({"MZ uninstaller"})}));
  }

  std::string Installed(const std::string& relative) const {
    return temp_.PosixJoin("Program Files/Viewer/" + relative);
  }
  bool WorkDirectoryLeft() const { return !std::filesystem::is_empty(temp_.PosixJoin("temp")); }

  FakeWindowing windows_;
};

TEST_F(FullRun, SecondLanguageConfirmedInstallsAndStartsTheProgram) {
  windows_.script = {FakeWindowing::Select(kLanguageList, 1), FakeWindowing::Click(kLanguageOk),
                     FakeWindowing::Click(kOptionsOk)};
  desktop_.answer = MessageAnswer::kYes;  // create the directory; start the program
  RunAndReport(session_);

  EXPECT_EQ(test::ReadBytes(Installed("viewer.exe")), "hello");
  EXPECT_EQ(test::ReadBytes(Installed("viewer_uninstall.exe")), "MZ uninstaller");
  const std::string log = test::ReadBytes(Installed("viewer_install_log.txt"));
  // Both languages' uninstall lines, the chosen one last.
  EXPECT_NE(log.find("UninstallTitle = Remove it\r\nUninstallTitle = Le supprimer\r\n"), std::string::npos);
  ASSERT_EQ(shell_.links.size(), 2u);
  EXPECT_EQ(shell_.links[1].link_file, temp_.Join("programs") + u"\\Viewer\\Desinstaller.lnk");

  // The question before creating the directory, then the success question, in French.
  ASSERT_EQ(desktop_.messages.size(), 2u);
  EXPECT_EQ(desktop_.messages[1].caption, Text(u"Installation de Viewer"));
  EXPECT_EQ(desktop_.messages[1].text, u"Fini");
  ASSERT_EQ(desktop_.starts.size(), 1u);
  EXPECT_EQ(desktop_.starts[0].command_line_or_file,
            u"\"" + env_.variables[u"ProgramFiles"] + u"\\Viewer\\viewer.exe\"");
  EXPECT_FALSE(WorkDirectoryLeft());
}

TEST_F(FullRun, DirectoryRefusedThenCancelledInstallsNothing) {
  windows_.script = {FakeWindowing::Click(kLanguageOk), FakeWindowing::Click(kOptionsOk),
                     FakeWindowing::Click(kOptionsCancel)};
  desktop_.answer = MessageAnswer::kNo;  // do not create the directory
  RunAndReport(session_);
  EXPECT_FALSE(test::Exists(Installed("")));
  EXPECT_EQ(desktop_.messages.size(), 1u);  // only the question; a cancelled run reports nothing
  EXPECT_TRUE(desktop_.starts.empty());
  EXPECT_FALSE(WorkDirectoryLeft());
}

TEST_F(FullRun, ClosedLanguageDialogShowsNothing) {
  windows_.script = {FakeWindowing::Close()};
  RunAndReport(session_);
  EXPECT_TRUE(desktop_.messages.empty());
  EXPECT_FALSE(test::Exists(Installed("")));
  EXPECT_FALSE(WorkDirectoryLeft());
}

// The user who started the installer must not be left with nothing on the
// screen: a language dialog whose window can't be made ends in the error
// report, in the first language.
TEST_F(FullRun, LanguageDialogWithoutWindowShowsTheErrorReport) {
  windows_.refuse_windows = true;
  RunAndReport(session_);
  ASSERT_EQ(desktop_.messages.size(), 1u);
  EXPECT_EQ(desktop_.messages[0].caption, Text(u"Viewer Setup"));
  EXPECT_EQ(desktop_.messages[0].text, u"Setup failed.");
  EXPECT_EQ(desktop_.messages[0].buttons, MessageButtons::kOk);
  EXPECT_TRUE(desktop_.starts.empty());
  EXPECT_FALSE(test::Exists(Installed("")));
  EXPECT_FALSE(WorkDirectoryLeft());
}

}  // namespace
}  // namespace rq
