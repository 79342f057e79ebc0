// The progress window in a whole run: a slow installation shows it with the
// installation title, and it is gone before the final question; a quick one
// shows none.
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
#include "tests/unit/support/temp_dir.h"

namespace rq {
namespace {

using test::CrLfLines;
using test::FakeWindowing;
using test::StoredArchive;

// Numbers of controls in the order both dialogs create them, so one more control in the language
// dialog would shift the second number too.
constexpr std::size_t kLanguageOk = 2, kOptionsOk = 14;

// Notes, for every message box, whether a progress window was still there.
class WatchingDesktop : public test::FakeDesktop {
 public:
  // Keeps a reference, so the windowing object must outlive this one.
  explicit WatchingDesktop(FakeWindowing& windows) : windows_(windows) {}
  MessageAnswer ShowMessage(const Text* caption, const Text& text, MessageButtons buttons) override {
    bool open = false;
    // A destroyed window stays in the list with its flag set, so finding a progress window is not
    // enough to call it open.
    for (const FakeWindowing::Window& w : windows_.windows) open = open || (w.progress && !w.destroyed);
    progress_open.push_back(open);
    return FakeDesktop::ShowMessage(caption, text, buttons);
  }
  // One entry for each message box, in the order they were shown.
  std::vector<bool> progress_open;

 private:
  FakeWindowing& windows_;
};

class ProgressRun : public ::testing::Test {
 protected:
  // Builds an installer with two files of 5 and 6 bytes and a user who confirms both dialogs. The
  // settings leave out InstallDirectory_CheckForNew, so there is no question about creating the
  // directory and the single message is the final one.
  ProgressRun() {
    for (const char* dir : {"temp", "Program Files", "programs"}) std::filesystem::create_directory(temp_.PosixJoin(dir));
    env_.module_path = Utf8ToText(temp_.PosixJoin("setup.exe"));
    env_.temp_path = Utf8ToText(temp_.PosixJoin("temp") + "/");
    env_.variables[u"ProgramFiles"] = Utf8ToText(temp_.PosixJoin("Program Files"));
    shell_.folders[kFolderPrograms] = temp_.Join("programs");
    platform_.windows = &windows_;
    const std::string settings =
        CrLfLines({"[settings]", "ApplicationTitle = Viewer", "ExecutableFileName = viewer.exe",
                   "InstallDirectoryName = Viewer", "Languages = en", "CreateStartMenuEntry = 0", "", "[files]",
                   "viewer.exe\t5\t0", "data.bin\t6\t0"});
    const std::string english =
        CrLfLines({"[header]", "Language = English", "[install]", "InstallTitle = {{ApplicationTitle}} Setup",
                   "Message_Result_OK = Done", "[uninstall]", "UninstallTitle = Remove it"});
    test::WriteBytes(temp_.PosixJoin("setup.exe"),
                     test::InstallerFile(std::string(64, 'M'),
                                         {StoredArchive({settings}), StoredArchive({english}),
                                          StoredArchive({"hello", "123456"}), StoredArchive({"MZ uninstaller"})}));
    windows_.script = {FakeWindowing::Click(kLanguageOk), FakeWindowing::Click(kOptionsOk)};
  }

  // Finds a destroyed window too, so it can be called after the run. Null means that no progress
  // window was ever made.
  const FakeWindowing::Window* ProgressWindowMade() const {
    for (const FakeWindowing::Window& w : windows_.windows) {
      if (w.progress) return &w;
    }
    return nullptr;
  }

  // Members are constructed in this order and destroyed in reverse. The desktop is built from the
  // windowing, the platform from the four fakes and files before it, and the session from the
  // platform, so each must stay below what it uses.
  test::TempDir temp_;
  PosixFileSystem files_;
  test::FakeEnvironment env_;
  FakeWindowing windows_;
  WatchingDesktop desktop_{windows_};
  test::FakeShell shell_;
  Platform platform_{files_, env_, desktop_, shell_};
  Session session_{platform_};
};

TEST_F(ProgressRun, SlowInstallationShowsItsProgressUntilTheFinalQuestion) {
  env_.tick_step = 700;  // every look at the clock finds it 0.7 s later
  RunAndReport(session_);
  EXPECT_EQ(test::ReadBytes(temp_.PosixJoin("Program Files/Viewer/data.bin")), "123456");
  const FakeWindowing::Window* window = ProgressWindowMade();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->title, u"Viewer Setup");
  // The window was made and also taken down again, so both halves of its life are covered.
  EXPECT_TRUE(window->destroyed);
  EXPECT_GT(windows_.pumps, 0u);
  // The bar ends full: the files block's 11 bytes were all written.
  const FakeWindowing::Control* bar = nullptr;
  for (const FakeWindowing::Control& c : windows_.controls) {
    if (c.kind == ControlKind::kProgressBar) bar = &c;
  }
  // Stops the test here if there was no bar, since the next line reads through the pointer.
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->state, kProgressRange);
  ASSERT_EQ(desktop_.messages.size(), 1u);
  EXPECT_EQ(desktop_.messages[0].text, u"Done");
  // Exactly one box was shown, and by then no progress window was open.
  EXPECT_EQ(desktop_.progress_open, std::vector<bool>{false});
}

TEST_F(ProgressRun, QuickInstallationShowsNoProgressWindow) {
  // At one millisecond for each look at the clock, the installation is over before the window is
  // due.
  env_.tick_step = 1;
  RunAndReport(session_);
  EXPECT_EQ(test::ReadBytes(temp_.PosixJoin("Program Files/Viewer/data.bin")), "123456");
  EXPECT_EQ(ProgressWindowMade(), nullptr);
  // Both dialogs ran in this test as well, so the count covers pumping for the progress window and
  // not theirs.
  EXPECT_EQ(windows_.pumps, 0u);
  ASSERT_EQ(desktop_.messages.size(), 1u);
}

}  // namespace
}  // namespace rq
