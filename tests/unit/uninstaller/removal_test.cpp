// The removal plan's order and what carrying it out leaves: on the POSIX file
// system seen as drive C, with files held open as a running program holds them.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "base/utf8.h"
#include "tests/unit/support/temp_dir.h"
#include "tests/unit/uninstaller/drive_mapped_file_system.h"
#include "tests/unit/uninstaller/fake_processes.h"
#include "uninstaller/known_roots.h"
#include "uninstaller/removal.h"
#include "uninstaller/removal_plan.h"

namespace rq {
namespace {

void AddRecord(UninstallLog& log, const std::vector<LogEntry>& entries) {
  log.entries.push_back(LogEntry{false, u"[2024-01-01_00:00:00]", true});
  log.entries.insert(log.entries.end(), entries.begin(), entries.end());
  log.has_records = true;
}
LogEntry File(const Text& path) { return LogEntry{false, path}; }
LogEntry Dir(const Text& path) { return LogEntry{true, path}; }

TEST(RemovalPlan, FilesNewestRecordFirstAndBackwardsWithinEachDirectoriesDeepestFirst) {
  UninstallLog log;
  AddRecord(log, {Dir(u"C:\\App\\a\\"), File(u"C:\\App\\a\\1"), File(u"C:\\App\\2"), Dir(u"C:\\App\\a\\b\\c\\"),
                  File(u"C:\\App\\a\\b\\c\\3"), File(u"C:\\App\\App_uninstall.exe")});
  AddRecord(log, {Dir(u"C:\\App\\x\\"), File(u"C:\\App\\x\\4"), File(u"C:\\App\\5"), File(u"C:\\App\\2")});
  const RemovalPlan plan = PlanRemoval(log, u"c:\\app\\APP_UNINSTALL.EXE", RemovalScope(u"C:\\App", {}), KnownRoots());
  EXPECT_EQ(plan.files, (std::vector<Text>{u"C:\\App\\2", u"C:\\App\\5", u"C:\\App\\x\\4", u"C:\\App\\a\\b\\c\\3",
                                           u"C:\\App\\a\\1"}));
  EXPECT_EQ(plan.directories, (std::vector<Text>{u"C:\\App\\a\\b\\c\\", u"C:\\App\\x\\", u"C:\\App\\a\\"}));
}

TEST(KnownRootsTest, DrivesSharesAndTheMachinesFoldersRegardlessOfCaseAndSeparators) {
  KnownRoots roots({u"C:\\Program Files", u"C:\\Users\\me\\Start Menu\\Programs\\", Text()});
  struct Case {
    const char16_t* path;
    bool root;
  } cases[] = {
      {u"C:", true},
      {u"d:\\", true},
      {u"\\\\server\\share", true},
      {u"\\\\server\\share\\dir", false},
      {u"c:\\program files\\", true},
      {u"C:/Program Files", true},
      {u"C:\\\\Program Files\\\\", true},
      {u"C:\\Program Files\\App", false},
      {u"C:\\Users\\me\\Start Menu\\Programs", true},
      {u"C:\\Users\\me\\Start Menu", false},
  };
  for (const Case& c : cases) EXPECT_EQ(roots.Contains(c.path), c.root) << TextToUtf8(c.path);
}

class Removal : public ::testing::Test {
 protected:
  void Make(const std::string& relative) {
    std::string path = temp_.path();
    std::size_t at = 0;
    while ((at = relative.find('/', at)) != std::string::npos) {
      mkdir((path + "/" + relative.substr(0, at)).c_str(), 0755);
      ++at;
    }
    if (relative.back() != '/') test::WriteBytes(path + "/" + relative, "x");
  }
  bool Exists(const std::string& relative) const { return test::Exists(temp_.PosixJoin(relative)); }
  RemovalOutcome Remove(const RemovalPlan& plan) { return CarryOutRemoval(files_, processes_, plan, roots_, scope_); }

  test::TempDir temp_;
  test::DriveMappedFileSystem files_{temp_};
  test::FakeProcesses processes_;
  KnownRoots roots_{{u"C:\\Program Files", u"C:\\Menu\\Programs"}};
  // Each test's installation folder, and the programs menu.
  RemovalScope scope_{u"C:\\Program Files\\App", {u"C:\\App", u"C:\\Menu\\Programs"}};
};

TEST_F(Removal, RemovesRecordedItemsAndTheParentsLeftEmptyUpToAKnownRoot) {
  Make("Program Files/App/docs/readme.txt");
  Make("Program Files/App/app.exe");
  Make("Program Files/Other/keep.txt");
  Make("Menu/Programs/Vendor/App/App.lnk");
  Make("Menu/Programs/Vendor/App/Uninstall.lnk");
  const RemovalOutcome outcome =
      Remove({{u"C:\\Menu\\Programs\\Vendor\\App\\Uninstall.lnk", u"C:\\Menu\\Programs\\Vendor\\App\\App.lnk",
               u"C:\\Program Files\\App\\app.exe", u"C:\\Program Files\\App\\docs\\readme.txt"},
              {u"C:\\Program Files\\App\\docs\\", u"C:\\Menu\\Programs\\Vendor\\App\\"}});
  EXPECT_TRUE(outcome.left.empty());
  EXPECT_TRUE(outcome.kept_directories.empty());
  // Vendor was created with App and goes with it; the programs folder is a root.
  EXPECT_FALSE(Exists("Menu/Programs/Vendor"));
  EXPECT_TRUE(Exists("Menu/Programs"));
  // The installation folder was not recorded: empty now, it went as the parent of docs;
  // Program Files stays, a root even when empty.
  EXPECT_FALSE(Exists("Program Files/App"));
  EXPECT_TRUE(Exists("Program Files/Other/keep.txt"));
}

TEST_F(Removal, AFolderWithAFileOfTheUsersStaysWithThatFileAndIsNoFailure) {
  Make("App/data/recorded.txt");
  Make("App/data/mine.txt");
  Make("App/log.txt");
  const RemovalOutcome outcome = Remove({{u"C:\\App\\data\\recorded.txt"}, {u"C:\\App\\data\\"}});
  EXPECT_TRUE(outcome.left.empty());
  EXPECT_EQ(outcome.kept_directories, std::vector<Text>{u"C:\\App\\data\\"});
  EXPECT_FALSE(Exists("App/data/recorded.txt"));
  EXPECT_TRUE(Exists("App/data/mine.txt"));
  EXPECT_TRUE(Exists("App/log.txt"));
}

TEST_F(Removal, AFileHeldBrieflyGoesOnARetryOneHeldForGoodIsLeftAndTheRestStillGoes) {
  Make("App/brief.txt");
  Make("App/held/locked.txt");
  Make("App/other.txt");
  files_.Hold(u"C:\\App\\brief.txt", 2);
  files_.Hold(u"C:\\App\\held\\locked.txt");
  const RemovalOutcome outcome = Remove({{u"C:\\App\\brief.txt", u"C:\\App\\held\\locked.txt", u"C:\\App\\other.txt"},
                                         {u"C:\\App\\held\\"}});
  EXPECT_EQ(outcome.left, std::vector<Text>{u"C:\\App\\held\\locked.txt"});
  EXPECT_EQ(outcome.kept_directories, std::vector<Text>{u"C:\\App\\held\\"});
  EXPECT_FALSE(Exists("App/brief.txt"));
  EXPECT_FALSE(Exists("App/other.txt"));
  EXPECT_TRUE(Exists("App/held/locked.txt"));
  // The retries are bounded: the default rounds, one pause each, for all files at once.
  RetryPolicy policy;
  EXPECT_EQ(processes_.paused_ms, policy.rounds * policy.pause_ms);
}

TEST_F(Removal, AReadOnlyFileTheInstallationWroteGoesAndFilesAlreadyGoneCountAsRemoved) {
  Make("App/readonly.txt");
  chmod(temp_.PosixJoin("App/readonly.txt").c_str(), 0444);
  const RemovalOutcome outcome = Remove({{u"C:\\App\\readonly.txt", u"C:\\App\\gone.txt"}, {u"C:\\App\\gone\\"}});
  EXPECT_TRUE(outcome.left.empty());
  EXPECT_FALSE(Exists("App/readonly.txt"));
  EXPECT_EQ(processes_.paused_ms, 0u);  // no retries: it went at once
}

TEST_F(Removal, ARecordedRootIsNeverRemoved) {
  Make("Program Files/");
  Make("Menu/Programs/");
  const RemovalOutcome outcome = Remove({{}, {u"C:\\Program Files\\", u"C:\\Menu\\Programs\\", u"C:\\"}});
  EXPECT_TRUE(outcome.left.empty());
  EXPECT_TRUE(Exists("Program Files"));
  EXPECT_TRUE(Exists("Menu/Programs"));
}

TEST_F(Removal, AWalkUpStopsAtEveryShellFolderAndNeverLeavesTheScope) {
  // StartUp lies inside the programs menu, and the shell names it.
  roots_ = KnownRoots({u"C:\\Menu\\Programs", u"C:\\Menu\\Programs\\StartUp"});
  Make("Menu/Programs/StartUp/Tool/");
  Make("Program Files/App/a/b/");
  const RemovalOutcome outcome =
      Remove({{}, {u"C:\\Menu\\Programs\\StartUp\\Tool\\", u"C:\\Program Files\\App\\a\\b\\"}});
  EXPECT_TRUE(outcome.left.empty());
  EXPECT_FALSE(Exists("Menu/Programs/StartUp/Tool"));
  EXPECT_TRUE(Exists("Menu/Programs/StartUp"));
  // Up to the installation folder, which may go when empty, and no further.
  EXPECT_FALSE(Exists("Program Files/App"));
  EXPECT_TRUE(Exists("Program Files"));
}

// Links a standard user may put in the installation folder before an
// administrator removes it: nothing is ever done through one, nor to one.
TEST_F(Removal, NothingIsRemovedThroughALinkNorALinkItself) {
  Make("Users/me/Documents/readme.txt");
  Make("OtherApp/data.txt");
  Make("Program Files/App/real/inner/x.txt");
  const std::string app = temp_.PosixJoin("Program Files/App");
  // A recorded folder replaced by a link to Documents.
  ASSERT_EQ(symlink(temp_.PosixJoin("Users/me/Documents").c_str(), (app + "/docs").c_str()), 0);
  // A recorded file replaced by a link to another program's file.
  ASSERT_EQ(symlink(temp_.PosixJoin("OtherApp/data.txt").c_str(), (app + "/tool.cfg").c_str()), 0);
  // A folder on the way to a recorded folder, replaced by a link.
  ASSERT_EQ(symlink(temp_.PosixJoin("OtherApp").c_str(), (app + "/via").c_str()), 0);
  const RemovalOutcome outcome = Remove({{u"C:\\Program Files\\App\\docs\\readme.txt",
                                          u"C:\\Program Files\\App\\tool.cfg",
                                          u"C:\\Program Files\\App\\via\\data.txt"},
                                         {u"C:\\Program Files\\App\\docs\\", u"C:\\Program Files\\App\\via\\"}});
  EXPECT_TRUE(outcome.left.empty());
  // readme.txt and data.txt through a link, the file link, the linked folders docs and via
  EXPECT_EQ(outcome.skipped, 5);
  EXPECT_TRUE(Exists("Users/me/Documents/readme.txt"));
  EXPECT_TRUE(Exists("OtherApp/data.txt"));
  EXPECT_TRUE(Exists("Program Files/App/docs"));  // the links stay
  EXPECT_TRUE(Exists("Program Files/App/via"));
  struct stat st;
  EXPECT_EQ(lstat((app + "/tool.cfg").c_str(), &st), 0);  // the file link stays too
  EXPECT_TRUE(Exists("Program Files/App/real/inner/x.txt"));
}

// A held file's folder renamed away and a link to another folder put in its
// place while the removal waits for the file: no retry removes the other
// folder's file of that name, nor the folder; the file is left.
TEST_F(Removal, RetryAfterAFolderWasSwappedForALinkRemovesNothingBehindIt) {
  Make("Program Files/App/sub/held.txt");
  Make("Program Files/App/sub/free.txt");
  Make("Victim/held.txt");
  files_.Hold(u"C:\\Program Files\\App\\sub\\held.txt", 1);  // the first attempt fails
  int attempts = 0;
  files_.before_removal = [&](const Text& path) {
    if (path != u"C:\\Program Files\\App\\sub\\held.txt" || ++attempts != 2) return;
    const std::string sub = temp_.PosixJoin("Program Files/App/sub");
    ASSERT_EQ(rename(sub.c_str(), temp_.PosixJoin("Program Files/App/moved").c_str()), 0);
    ASSERT_EQ(symlink(temp_.PosixJoin("Victim").c_str(), sub.c_str()), 0);
  };
  const RemovalOutcome outcome = Remove({{u"C:\\Program Files\\App\\sub\\held.txt", u"C:\\Program Files\\App\\sub\\free.txt"},
                                         {u"C:\\Program Files\\App\\sub\\"}});
  EXPECT_GE(attempts, 2);
  EXPECT_EQ(outcome.left, std::vector<Text>{u"C:\\Program Files\\App\\sub\\held.txt"});
  EXPECT_TRUE(Exists("Victim/held.txt"));
  EXPECT_TRUE(Exists("Program Files/App/moved/held.txt"));
  EXPECT_FALSE(Exists("Program Files/App/moved/free.txt"));
}

// An installation folder that can't be opened is no place to remove from:
// nothing in it goes, and what was planned is left.
TEST_F(Removal, FolderThatCantBeOpenedIsNotInsideTheScope) {
  Make("Program Files/App/a.txt");
  files_.Unopenable(u"C:\\Program Files\\App");
  const RemovalOutcome outcome = Remove({{u"C:\\Program Files\\App\\a.txt"}, {}});
  EXPECT_EQ(outcome.left, std::vector<Text>{u"C:\\Program Files\\App\\a.txt"});
  EXPECT_TRUE(Exists("Program Files/App/a.txt"));
}

}  // namespace
}  // namespace rq
