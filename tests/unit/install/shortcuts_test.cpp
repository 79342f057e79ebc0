// Which shortcuts are made where, with which targets and icons, and exactly
// which folders and files are recorded as created.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "base/utf8.h"
#include "install/session.h"
#include "install/shortcuts.h"
#include "platform/posix/posix_file_system.h"
#include "tests/unit/support/fake_desktop.h"
#include "tests/unit/support/fake_environment.h"
#include "tests/unit/support/fake_shell.h"
#include "tests/unit/support/session_fixture.h"
#include "tests/unit/support/temp_dir.h"

namespace rq {
namespace {

// Keeps every attempt, also the failed ones; the link files named in
// `failing` can't be made.
class DiskShell : public test::FakeShell {
 public:
  // Filled before the check for failure, in call order; the inherited links gets only the calls
  // that are passed on to FakeShell.
  std::vector<Text> attempts;
  // Compared with the whole link path as the shell receives it, so a test enters
  // temp_.Join("programs/First.lnk") and not just the name.
  std::set<Text> failing;

  bool CreateShellLink(const Text& target, const Text& working_directory, const Text& link_file,
                       const Text& icon_file, int icon_index, std::vector<uint8_t>* bytes) override {
    attempts.push_back(link_file);
    // Returning before the base class is called keeps the failed link out of links.
    if (failing.count(link_file) != 0) return false;
    return FakeShell::CreateShellLink(target, working_directory, link_file, icon_file, icon_index, bytes);
  }
};

// The four shell folders are real directories under the temporary one, so links and folders can be
// checked on disk. The installation directory C:\App is only text from which targets, working
// directories and icon paths are put together.
class Shortcuts : public ::testing::Test, protected test::SessionFixture<PosixFileSystem, DiskShell> {
 protected:
  // The ASSERT macros return from the function they stand in, which a constructor doesn't allow,
  // so the preparation is done in SetUp.
  void SetUp() override {
    for (const char* folder : {"programs", "common_programs", "desktop", "common_desktop"}) {
      ASSERT_EQ(mkdir(temp_.PosixJoin(folder).c_str(), 0755), 0);
    }
    shell_.folders[kFolderPrograms] = temp_.Join("programs");
    shell_.folders[kFolderCommonPrograms] = temp_.Join("common_programs");
    shell_.folders[kFolderDesktopDirectory] = temp_.Join("desktop");
    shell_.folders[kFolderCommonDesktopDirectory] = temp_.Join("common_desktop");
    session_.settings.Set(u"InstallDirectoryName", u"C:\\App");
    session_.uninstaller_path = u"C:\\App\\setup_uninstall.exe";
    // This text names the uninstall shortcut, hence Uninstall.lnk in the expectations below.
    session_.strings.Set(u"StartMenuTitle_Uninstall", u"Uninstall");
    OpenLog("log.txt");
  }

  // Opens the log file directly instead of through OpenInstallLog, so it holds no head and no date
  // line and a test can compare it with bare records. The name is kept for CloseLog; a test that
  // looks at several runs passes a new name for each, to read their records apart.
  void OpenLog(const std::string& name) {
    log_name_ = name;
    session_.install_log =
        TextFile::Open(files_, temp_.Join(name), kAccessReadWrite, kShareRead, Disposition::kOpenAlways);
    ASSERT_TRUE(session_.install_log.IsOpen());
  }
  std::string CloseLog() {
    session_.install_log.CloseFile();
    return test::ReadBytes(temp_.PosixJoin(log_name_));
  }
  void Set(const char16_t* key, const char16_t* value) { session_.settings.Set(key, value); }

  // A path under the temporary directory as the log records it.
  std::string Logged(const std::string& relative) const {
    // The temporary path has forward slashes while records have backslashes: /tmp/x/programs
    // becomes \tmp\x\programs.
    std::string path = temp_.path() + "/" + relative;
    for (char& c : path) c = c == '/' ? '\\' : c;
    return path;
  }
  std::string CreatedPath(const std::string& relative) const { return "CreatedPath\t" + Logged(relative) + "\r\n"; }
  std::string CreatedFile(const std::string& relative) const { return "CreatedFile\t" + Logged(relative) + "\r\n"; }
  // The links that were made, in the order of their creation; failed ones appear only in attempts.
  std::vector<Text> LinkFiles() const {
    std::vector<Text> files;
    for (const auto& link : shell_.links) files.push_back(link.link_file);
    return files;
  }

  std::string log_name_;
};

TEST_F(Shortcuts, WithoutItemsOnlyTheUninstallShortcutIsMade) {
  Set(u"CreateStartMenuEntry", u"1");
  ASSERT_TRUE(CreateShortcuts(session_));
  ASSERT_EQ(shell_.links.size(), 1u);
  const auto& link = shell_.links[0];
  EXPECT_EQ(link.target, u"C:\\App\\setup_uninstall.exe");
  // The working directory is the target's path up to and including its last separator.
  EXPECT_EQ(link.working_directory, u"C:\\App\\");
  EXPECT_EQ(link.link_file, temp_.Join("programs/Uninstall.lnk"));
  EXPECT_EQ(link.icon_file, u"");
  EXPECT_EQ(link.icon_index, 0);
  // The programs folder was there before, so only the link is recorded and no CreatedPath line.
  EXPECT_EQ(CloseLog(), CreatedFile("programs/Uninstall.lnk"));
}

TEST_F(Shortcuts, ItemListEndsAtTheFirstMissingNumber) {
  Set(u"CreateStartMenuEntry", u"1");
  Set(u"StartMenuItem_0", u"Tool\tbin\\tool.exe\ttool.ico\t1");
  // Number 1 is missing, so the search stops there and this item is never reached. The uninstall
  // shortcut doesn't belong to the list and still follows it.
  Set(u"StartMenuItem_2", u"Other\tother.exe\tother.ico");
  ASSERT_TRUE(CreateShortcuts(session_));
  EXPECT_EQ(LinkFiles(), (std::vector<Text>{temp_.Join("programs/Tool.lnk"), temp_.Join("programs/Uninstall.lnk")}));
}

TEST_F(Shortcuts, SpecFieldsBecomeTargetWorkingDirectoryAndIcon) {
  struct Case {
    const char16_t* record;
    const char16_t* target;
    const char16_t* working_directory;
    const char16_t* icon_file;
    int icon_index;
  };
  // A record holds the name, target, icon file and an optional icon index, separated by tabs.
  // Without an index it is 0. The index is kept as a signed 8-bit number, so 200 becomes 200 - 256
  // = -56, while -3 stays as it is. Either kind of slash ends the working directory, and a forward
  // slash in the target is not converted.
  const Case cases[] = {
      {u"Tool\tbin\\tool.exe\ticons\\tool.ico", u"C:\\App\\bin\\tool.exe", u"C:\\App\\bin\\",
       u"C:\\App\\icons\\tool.ico", 0},
      {u"Tool\tbin/tool.exe\ttool.ico\t200", u"C:\\App\\bin/tool.exe", u"C:\\App\\bin/", u"C:\\App\\tool.ico", -56},
      {u"Tool\ttool.exe\ttool.ico\t-3", u"C:\\App\\tool.exe", u"C:\\App\\", u"C:\\App\\tool.ico", -3},
  };
  // Only the desktop part is switched on, so each record gives exactly one link and no uninstall
  // shortcut.
  Set(u"CreateDesktopItem", u"1");
  for (const Case& c : cases) {
    SCOPED_TRACE(TextToUtf8(c.record));
    // Links pile up over the loop, and the checks below read the first one.
    shell_.links.clear();
    Set(u"DesktopItem", c.record);
    ASSERT_TRUE(CreateShortcuts(session_));
    ASSERT_EQ(shell_.links.size(), 1u);
    const auto& link = shell_.links[0];
    EXPECT_EQ(link.target, c.target);
    EXPECT_EQ(link.working_directory, c.working_directory);
    EXPECT_EQ(link.link_file, temp_.Join("desktop/Tool.lnk"));
    EXPECT_EQ(link.icon_file, c.icon_file);
    EXPECT_EQ(link.icon_index, c.icon_index);
  }
}

TEST_F(Shortcuts, StartMenuFolderIsCreatedAndRecordedOnlyWhenMissing) {
  struct Case {
    const char16_t* folder_name;
    std::vector<std::string> existing;  // directories under programs/ before the run
    std::string folder;                 // where the shortcuts go, under the temporary directory
    bool recorded;
  };
  // For Vendor\Tool with nothing there, two levels are created but one record is expected, with
  // the full path of the deepest folder. When Vendor exists already, the record is the same.
  const Case cases[] = {
      {u"", {}, "programs/", false},
      {u"Vendor", {"Vendor"}, "programs/Vendor/", false},
      {u"Vendor\\Tool", {}, "programs/Vendor/Tool/", true},
      {u"Vendor\\Tool", {"Vendor"}, "programs/Vendor/Tool/", true},
  };
  int run = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(TextToUtf8(c.folder_name));
    // A new directory for every case, since folders made by an earlier one would count as
    // existing.
    test::TempDir fresh;
    shell_.folders[kFolderPrograms] = fresh.Join("programs");
    ASSERT_EQ(mkdir(fresh.PosixJoin("programs").c_str(), 0755), 0);
    for (const std::string& dir : c.existing) {
      ASSERT_EQ(mkdir(fresh.PosixJoin("programs/" + dir).c_str(), 0755), 0);
    }
    OpenLog("log" + std::to_string(run++) + ".txt");
    Set(u"CreateStartMenuEntry", u"1");
    Set(u"StartMenuFolderName", c.folder_name);
    Set(u"StartMenuItem_0", u"Tool\ttool.exe\ttool.ico");
    ASSERT_TRUE(CreateShortcuts(session_));
    EXPECT_TRUE(test::Exists(fresh.PosixJoin(c.folder + "Tool.lnk")));

    std::string base = fresh.path() + "/" + c.folder;
    for (char& ch : base) ch = ch == '/' ? '\\' : ch;
    // The folder's record, if there is one, comes before those of the shortcuts inside it.
    const std::string expected = (c.recorded ? "CreatedPath\t" + base + "\r\n" : std::string()) +
                                 "CreatedFile\t" + base + "Tool.lnk\r\n" + "CreatedFile\t" + base +
                                 "Uninstall.lnk\r\n";
    EXPECT_EQ(CloseLog(), expected);
  }
}

TEST_F(Shortcuts, SecondRunReplacesTheShortcutsAndRecordsNone) {
  Set(u"CreateStartMenuEntry", u"1");
  Set(u"CreateDesktopItem", u"1");
  Set(u"StartMenuFolderName", u"Vendor");
  Set(u"StartMenuItem_0", u"Tool\ttool.exe\ttool.ico");
  Set(u"DesktopItem", u"Tool\ttool.exe\ttool.ico");
  ASSERT_TRUE(CreateShortcuts(session_));
  // Records follow the order of creation: the Start-menu folder, its items, the uninstall shortcut
  // and then the desktop.
  EXPECT_EQ(CloseLog(), CreatedPath("programs/Vendor/") + CreatedFile("programs/Vendor/Tool.lnk") +
                            CreatedFile("programs/Vendor/Uninstall.lnk") + CreatedFile("desktop/Tool.lnk"));

  OpenLog("second_log.txt");
  // Emptied so that the count below is that of the second run alone.
  shell_.links.clear();
  ASSERT_TRUE(CreateShortcuts(session_));
  EXPECT_EQ(shell_.links.size(), 3u);
  // The links are made again, but their files and the folder were there before this run. Only what
  // a run newly creates is recorded, so its log stays empty.
  EXPECT_EQ(CloseLog(), "");
}

TEST_F(Shortcuts, AllUsersSelectsTheCommonFoldersForEveryShortcut) {
  Set(u"InstallForAllUsers", u"1");
  Set(u"CreateStartMenuEntry", u"1");
  Set(u"CreateDesktopItem", u"1");
  Set(u"StartMenuItem_0", u"Tool\ttool.exe\ttool.ico");
  Set(u"DesktopItem", u"Tool\ttool.exe\ttool.ico");
  ASSERT_TRUE(CreateShortcuts(session_));
  // The uninstall shortcut moves to the common folder too, although it comes from no item record.
  EXPECT_EQ(LinkFiles(), (std::vector<Text>{temp_.Join("common_programs/Tool.lnk"),
                                            temp_.Join("common_programs/Uninstall.lnk"),
                                            temp_.Join("common_desktop/Tool.lnk")}));
}

TEST_F(Shortcuts, DesktopAskedForButNotConfiguredFailsAfterTheStartMenu) {
  Set(u"CreateStartMenuEntry", u"1");
  // Switches the desktop shortcut on without setting the DesktopItem record that describes it.
  Set(u"CreateDesktopItem", u"1");
  Set(u"StartMenuItem_0", u"Tool\ttool.exe\ttool.ico");
  // The two parts are called separately first, to show that it is the desktop part that fails.
  EXPECT_TRUE(CreateStartMenuShortcuts(session_));
  EXPECT_FALSE(CreateDesktopShortcut(session_));
  shell_.links.clear();
  EXPECT_FALSE(CreateShortcuts(session_));
  // The Tool and Uninstall links are made before the desktop part fails, and they are not taken
  // back.
  EXPECT_EQ(shell_.links.size(), 2u);
}

TEST_F(Shortcuts, FailedShortcutIsNotRecordedAndTheLaterOnesAreStillMade) {
  Set(u"CreateStartMenuEntry", u"1");
  Set(u"StartMenuItem_0", u"First\tfirst.exe\tfirst.ico");
  Set(u"StartMenuItem_1", u"Second\tsecond.exe\tsecond.ico");
  shell_.failing.insert(temp_.Join("programs/First.lnk"));
  // One failed link makes the whole result false, even though the others succeed.
  EXPECT_FALSE(CreateShortcuts(session_));
  // Attempts rather than links are compared, because the failed First.lnk is missing from links.
  EXPECT_EQ(shell_.attempts, (std::vector<Text>{temp_.Join("programs/First.lnk"), temp_.Join("programs/Second.lnk"),
                                                temp_.Join("programs/Uninstall.lnk")}));
  EXPECT_EQ(CloseLog(), CreatedFile("programs/Second.lnk") + CreatedFile("programs/Uninstall.lnk"));
}

TEST_F(Shortcuts, StartMenuPartThatCantBeginStillLeavesTheDesktopShortcut) {
  // The preparations run one after the other on the same fixture, so their effects add up: the
  // file named Vendor is still there when the second case removes the shell folder.
  const std::pair<const char*, std::function<void()>> cases[] = {
      {"subfolder name taken by a file", [&] { test::WriteBytes(temp_.PosixJoin("programs/Vendor"), "x"); }},
      // With no programs folder the links would land in the current directory.
      {"shell has no programs folder", [&] { shell_.folders.erase(kFolderPrograms); }},
  };
  Set(u"CreateStartMenuEntry", u"1");
  Set(u"CreateDesktopItem", u"1");
  Set(u"StartMenuFolderName", u"Vendor");
  Set(u"StartMenuItem_0", u"Tool\ttool.exe\ttool.ico");
  Set(u"DesktopItem", u"Desk\ttool.exe\ttool.ico");
  int run = 0;
  for (const auto& [name, setup] : cases) {
    SCOPED_TRACE(name);
    setup();
    shell_.attempts.clear();
    // A link left by the preceding case would be replaced without a record, and the log check
    // below would fail.
    remove(temp_.PosixJoin("desktop/Desk.lnk").c_str());  // made new in every case
    OpenLog("log" + std::to_string(run++) + ".txt");
    EXPECT_FALSE(CreateShortcuts(session_));
    // Not even the uninstall shortcut is tried when the Start-menu folder can't be had.
    EXPECT_EQ(shell_.attempts, std::vector<Text>{temp_.Join("desktop/Desk.lnk")});
    EXPECT_EQ(CloseLog(), CreatedFile("desktop/Desk.lnk"));
  }
}

// The Start-menu folder (or a level of it) is a link to another folder, as a
// program of the user's could make it before an elevated run: no folder and
// no shortcut lands there, and nothing is recorded.
TEST_F(Shortcuts, StartMenuFolderThatIsALinkTakesNothing) {
  ASSERT_EQ(mkdir(temp_.PosixJoin("victim").c_str(), 0755), 0);
  ASSERT_EQ(symlink(temp_.PosixJoin("victim").c_str(), temp_.PosixJoin("programs/Vendor").c_str()), 0);
  Set(u"CreateStartMenuEntry", u"1");
  Set(u"StartMenuItem_0", u"Tool\ttool.exe\ttool.ico");
  // Vendor is the link itself; in Vendor\Tool the link is a level above the folder wanted, so
  // checking only the last level wouldn't be enough.
  for (const char16_t* folder_name : {u"Vendor", u"Vendor\\Tool"}) {
    SCOPED_TRACE(TextToUtf8(folder_name));
    OpenLog("log.txt");
    Set(u"StartMenuFolderName", folder_name);
    EXPECT_FALSE(CreateShortcuts(session_));
    EXPECT_EQ(CloseLog(), "");
  }
  // Looks behind the link for each thing a run could have put there: the item's shortcut, the Tool
  // subfolder and the uninstall shortcut.
  EXPECT_FALSE(test::Exists(temp_.PosixJoin("victim/Tool.lnk")) || test::Exists(temp_.PosixJoin("victim/Tool")) ||
               test::Exists(temp_.PosixJoin("victim/Uninstall.lnk")));
}

TEST_F(Shortcuts, DesktopWithoutAShellFolderFailsWithoutALink) {
  shell_.folders.erase(kFolderDesktopDirectory);
  Set(u"CreateDesktopItem", u"1");
  Set(u"DesktopItem", u"Desk\ttool.exe\ttool.ico");
  EXPECT_FALSE(CreateShortcuts(session_));
  // Attempts would also hold a failed call, so its being empty shows that the shell was never
  // asked for a link.
  EXPECT_TRUE(shell_.attempts.empty());
}

}  // namespace
}  // namespace rq
