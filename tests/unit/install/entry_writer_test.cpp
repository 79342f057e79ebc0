// Pack entries becoming files, and the lines recorded while a log is open.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "base/utf8.h"
#include "install/entry_writer.h"
#include "install/install_directory.h"
#include "install/session.h"
#include "platform/posix/posix_file_system.h"
#include "tests/unit/support/fake_desktop.h"
#include "tests/unit/support/fake_environment.h"
#include "tests/unit/support/fake_shell.h"
#include "tests/unit/support/payload_fixture.h"
#include "tests/unit/support/session_fixture.h"
#include "tests/unit/support/temp_dir.h"

namespace rq {
namespace {

// Refuses to make any directory whose name ends in "bad", as a file system
// refuses a name it can't hold.
class RefusingFileSystem : public PosixFileSystem {
 public:
  // The size test comes first because size() - 3 would wrap around for a shorter path and compare
  // would throw. Only the last three characters count: "one/two/bad" is refused, "one/two" goes to
  // the real file system.
  bool MakeDirectoryBelow(Handle root, const Text& root_path, const Text& path) override {
    if (path.size() >= 3 && path.compare(path.size() - 3, 3, u"bad") == 0) return false;
    return PosixFileSystem::MakeDirectoryBelow(root, root_path, path);
  }
};

class EntryWriter : public ::testing::Test, protected test::SessionFixture<RefusingFileSystem> {
 protected:
  // The installation directory is the temporary directory itself, so targets, temp.pack and
  // log.txt all lie side by side in it.
  EntryWriter() { session_.settings.Set(u"InstallDirectoryName", Utf8ToText(temp_.path())); }
  // Entries are handed out in the order given here, one for each WritePackEntry call. A failed
  // ASSERT_TRUE ends only this helper, not the test that called it.
  void OpenArchive(const std::vector<std::string>& entries) {
    test::WriteBytes(temp_.PosixJoin("temp.pack"), test::StoredArchive(entries));
    ASSERT_TRUE(session_.pack.OpenPack(temp_.Join("temp.pack")));
  }
  // Closes the log before reading it back, so a test that wants to record more must call OpenLog
  // again.
  std::string CloseLog() {
    session_.install_log.CloseFile();
    return test::ReadBytes(temp_.PosixJoin("log.txt"));
  }
  // The path as the core writes it, with "/" where a caller wrote one.
  Text Target(const std::string& relative) const {
    return Utf8ToText(temp_.path()) + u"\\" + Utf8ToText(relative);
  }

  std::string Recorded(const std::string& relative) const {
    std::string path = temp_.path() + "/" + relative;
    for (char& c : path) c = c == '/' ? '\\' : c;
    return "CreatedPath\t" + path + "\r\n";
  }

};

TEST_F(EntryWriter, CreatesMissingDirectoriesAndRecordsTheDeepestOnce) {
  OpenArchive({"hello"});
  OpenLog();
  ASSERT_TRUE(WritePackEntry(session_, Target("sub/dir/file.txt"), 0, WriteWhen::kAlways, LogCreation::kAsCreated));
  EXPECT_EQ(test::ReadBytes(temp_.PosixJoin("sub/dir/file.txt")), "hello");
  // Every "/" is recorded as "\", those of the temporary directory's path too.
  std::string base = temp_.path();
  for (char& c : base) c = c == '/' ? '\\' : c;
  // Two directories were made but one line names them, the deepest, and it comes before the line
  // of the file inside.
  EXPECT_EQ(CloseLog(), "CreatedPath\t" + base + "\\sub\\dir\\\r\n" +
                            "CreatedFile\t" + base + "\\sub\\dir\\file.txt\r\n");
}

// A chain that breaks off still names the levels it made: they stay on disk.
TEST_F(EntryWriter, DirectoriesMadeBeforeAFailureAreRecorded) {
  // This level exists before any row runs, so "have/bad/" shows that a level which was found, not
  // made, is left out of the log.
  mkdir(temp_.PosixJoin("have").c_str(), 0755);
  // In "top/bad/deeper/" the level top is made, bad is refused and deeper is not reached: the
  // result is false, yet "top/" is recorded.
  const struct {
    const char* directory;
    bool result;
    const char* recorded;  // "" for nothing
  } cases[] = {
      {"new/dir/", true, "new/dir/"},
      {"top/bad/deeper/", false, "top/"},
      {"one/two/bad/", false, "one/two/"},
      {"bad/x/", false, ""},
      {"have/bad/", false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.directory);
    OpenLog();
    EXPECT_EQ(CreateRecordedPath(session_, InstallRoot(session_), Target(c.directory)), c.result);
    EXPECT_EQ(CloseLog(), *c.recorded ? Recorded(c.recorded) : "");
    // Emptied so that the next row compares only what it recorded itself.
    test::WriteBytes(temp_.PosixJoin("log.txt"), "");
  }
}

TEST_F(EntryWriter, FileBelowADirectoryThatCantBeMadeFailsAndRecordsWhatWasMade) {
  OpenArchive({"hello"});
  OpenLog();
  EXPECT_FALSE(WritePackEntry(session_, Target("made/bad/file.txt"), 0, WriteWhen::kAlways, LogCreation::kAsCreated));
  // The folder made on the way is recorded although the call failed; the file has no line because
  // it was never created.
  EXPECT_EQ(CloseLog(), Recorded("made/"));
}

// Not writing always, only a file that already holds the entry byte for byte
// stays (unrecorded, as it was there before); one of the same size that holds
// anything else is written over. The entry is consumed either way.
TEST_F(EntryWriter, ExistingFileStaysOnlyWhenItHoldsTheEntry) {
  // Both contents have the five bytes of the entry "abcde", so size can't tell them apart and only
  // comparing the bytes can.
  const struct {
    const char* existing;
    bool recorded;
  } cases[] = {{"abcde", false}, {"12345", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.existing);
    test::WriteBytes(temp_.PosixJoin("same.txt"), c.existing);
    // The second entry shows where the pack stands after the first call: had a kept file not used
    // up its entry, other.txt would receive "abcde".
    OpenArchive({"abcde", "next!"});
    OpenLog();
    FileHandle hold;
    EXPECT_TRUE(WritePackEntry(session_, Target("same.txt"), 1300000000, WriteWhen::kUnlessSameBytes,
                               LogCreation::kAsCreated, &hold));
    // The caller gets an open handle in both rows, whether the file was kept or written.
    EXPECT_TRUE(hold.IsOpen());
    EXPECT_EQ(test::ReadBytes(temp_.PosixJoin("same.txt")), "abcde");
    // Not logged, so that the log compared below holds at most the line for same.txt.
    EXPECT_TRUE(WritePackEntry(session_, Target("other.txt"), 0, WriteWhen::kUnlessSameBytes, LogCreation::kNotLogged));
    EXPECT_EQ(test::ReadBytes(temp_.PosixJoin("other.txt")), "next!");
    std::string recorded = Recorded("same.txt");
    // Recorded writes the word for directories; only that first word differs in a file's line.
    recorded.replace(0, std::string("CreatedPath").size(), "CreatedFile");
    EXPECT_EQ(CloseLog(), c.recorded ? recorded : "");
    // The next row writes temp.pack anew, so the pack is closed first.
    session_.pack.ClosePack();
    test::WriteBytes(temp_.PosixJoin("log.txt"), "");
  }
}

TEST_F(EntryWriter, ExistingFileOfAnotherSizeIsReplaced) {
  // The old content is 13 bytes and the entry 3, so a write that did not cut the file off would
  // leave "er content" behind it.
  test::WriteBytes(temp_.PosixJoin("old.txt"), "older content");
  OpenArchive({"new"});
  EXPECT_TRUE(WritePackEntry(session_, Target("old.txt"), 0, WriteWhen::kUnlessSameBytes, LogCreation::kAsCreated));
  EXPECT_EQ(test::ReadBytes(temp_.PosixJoin("old.txt")), "new");
}

TEST_F(EntryWriter, EmptyEntryGivesAnEmptyFile) {
  // One entry of length 0 is still an entry and succeeds, unlike the archive without entries in
  // the next test.
  OpenArchive({""});
  EXPECT_TRUE(WritePackEntry(session_, Target("empty.txt"), 0, WriteWhen::kAlways, LogCreation::kAsCreated));
  EXPECT_TRUE(test::Exists(temp_.PosixJoin("empty.txt")));
  EXPECT_EQ(test::ReadBytes(temp_.PosixJoin("empty.txt")), "");
}

TEST_F(EntryWriter, NoEntryLeftCreatesNothing) {
  OpenArchive({});
  EXPECT_FALSE(WritePackEntry(session_, Target("a/b.txt"), 0, WriteWhen::kAlways, LogCreation::kAsCreated));
  // The missing folder shows that the entry is looked for before any directory is made, so an
  // exhausted pack leaves no trace on disk.
  EXPECT_FALSE(test::Exists(temp_.PosixJoin("a")));
}

TEST_F(EntryWriter, WithoutALogNothingIsRecorded) {
  OpenArchive({"x"});
  // kAsCreated asks for a record, but with no log open the write succeeds all the same and no log
  // file appears.
  EXPECT_TRUE(WritePackEntry(session_, Target("new/x.txt"), 0, WriteWhen::kAlways, LogCreation::kAsCreated));
  EXPECT_FALSE(test::Exists(temp_.PosixJoin("log.txt")));
}

TEST_F(EntryWriter, DateIsSetOnTheWrittenFile) {
  OpenArchive({"dated"});
  // An hour's offset between local time and UTC must cancel out between setting and reading the
  // date; applied on one side only, the result would be 3600 seconds off.
  env_.bias_seconds = 3600;
  ASSERT_TRUE(WritePackEntry(session_, Target("dated.txt"), 1300000000, WriteWhen::kAlways, LogCreation::kNotLogged));
  EXPECT_EQ(GetFileModifiedDate(files_, env_, Target("dated.txt")), 1300000000);
}

TEST_F(EntryWriter, TargetThatIsADirectoryFails) {
  ASSERT_EQ(mkdir(temp_.PosixJoin("taken").c_str(), 0755), 0);
  OpenArchive({"x"});
  // Even kAlways does not replace a directory with a file; the call fails.
  EXPECT_FALSE(WritePackEntry(session_, Target("taken"), 0, WriteWhen::kAlways, LogCreation::kAsCreated));
}

TEST_F(EntryWriter, LogCreatedWritesKindTabAndBackslashedPath) {
  OpenLog();
  LogCreated(session_.install_log, CreatedKind::kFile, u"C:/Tools/a.txt");
  // The final slash is converted and kept, so a directory's line ends in a backslash before the
  // line break.
  LogCreated(session_.install_log, CreatedKind::kPath, u"C:/Tools/sub/");
  EXPECT_EQ(CloseLog(), "CreatedFile\tC:\\Tools\\a.txt\r\nCreatedPath\tC:\\Tools\\sub\\\r\n");
}

}  // namespace
}  // namespace rq
