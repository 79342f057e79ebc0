/*
 * Tests path sizes, directory creation and file dates against real files in a temporary directory.
 * Each test starts from a fixture that fills that directory, then calls the functions either with
 * a plain POSIX file system or with one that maps a drive and a network share into the same
 * directory. Paths under test use the Windows form, while setup and checks go to the disk through
 * POSIX calls, so a result is confirmed independently of the code that produced it. Dates also
 * pass through an environment, real or fake, that supplies the offset between local time and UTC.
 */
#include "install/file_ops.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>
#include <string>
#include <vector>

#include "base/utf8.h"
#include "platform/posix/posix_environment.h"
#include "platform/posix/posix_file_system.h"
#include "tests/unit/support/fake_environment.h"
#include "tests/unit/support/temp_dir.h"

namespace rq {
namespace {

// The POSIX file system with what it lacks: a drive "X:" and a network share
// "\\server\share", both mapped into the test's directory. As on Windows, the
// share's root is no entry that FindFirst finds, but its attributes say it is a
// directory. Directory creations are recorded, and one path can be refused.
class MappedFileSystem : public PosixFileSystem {
 public:
  // The two target folders must exist before any mapped path is used. The fixture relies on this
  // too, since it writes files into them right after construction.
  explicit MappedFileSystem(const test::TempDir& dir) {
    mkdir(dir.PosixJoin("drive").c_str(), 0755);
    mkdir(dir.PosixJoin("share").c_str(), 0755);
    drive_ = Utf8ToText(dir.PosixJoin("drive"));
    share_ = Utf8ToText(dir.PosixJoin("share"));
  }

  // The root is tested in its unmapped form. Once mapped it would be an ordinary folder that a
  // search could find, and the difference from a normal directory would be lost.
  bool FindFirst(const Text& path, FoundEntry* found) override {
    if (IsShareRoot(path)) return false;
    return PosixFileSystem::FindFirst(Map(path), found);
  }
  uint32_t Attributes(const Text& path) override { return PosixFileSystem::Attributes(Map(path)); }
  bool IsReparsePoint(const Text& path) override { return PosixFileSystem::IsReparsePoint(Map(path)); }
  // The comparison is exact, so a root has to arrive with its backslash: "X:" or "X:/" would be
  // reported as having no root.
  unsigned DriveType(const Text& root) override { return root == u"X:\\" ? kDriveFixed : kDriveNoRootDir; }
  bool MakeDirectory(const Text& path) override {
    // Recorded before the refusal check and in the caller's spelling, so the list holds attempts,
    // including refused and failed ones, not just directories that were made.
    created.push_back(path);
    if (path == refused) return false;
    return PosixFileSystem::MakeDirectory(Map(path));
  }

  std::vector<Text> created;
  // Compared with the whole unmapped path, separators included. Left empty, it refuses no real
  // path.
  Text refused;

 private:
  static bool IsShareRoot(const Text& path) { return path == u"\\\\server\\share" || path == u"\\\\server\\share\\"; }
  // Turns a test path into one inside the temporary directory. "X:\a" becomes the drive folder, a
  // separator and "\a", so the separator is doubled; "X:y" becomes "y" directly in the drive
  // folder. An unknown share such as "\\server\other" is returned unchanged and matches nothing
  // prepared here.
  Text Map(const Text& path) const {
    if (path.compare(0, 2, u"X:") == 0) return drive_ + u"\\" + path.substr(2);
    if (path.size() >= 2 && path[1] == u':') return Text();  // no such drive: nothing is found or made
    const Text share = u"\\\\server\\share";
    if (path.compare(0, share.size(), share) == 0) return share_ + u"\\" + path.substr(share.size());
    return path;
  }
  Text drive_;
  Text share_;
};

class FileOpsTest : public testing::Test {
 protected:
  // The constructor of mapped_ makes the "drive" and "share" folders, so the body can write below
  // them. The file lengths matter: 0, 5, 3, 1 and 7 bytes are the sizes the tests expect.
  FileOpsTest() : mapped_(dir_) {
    mkdir(dir_.PosixJoin("dir").c_str(), 0755);
    test::WriteBytes(dir_.PosixJoin("empty.txt"), "");
    test::WriteBytes(dir_.PosixJoin("five.txt"), "12345");
    test::WriteBytes(dir_.PosixJoin("drive/y"), "abc");
    mkdir(dir_.PosixJoin("drive/a").c_str(), 0755);
    test::WriteBytes(dir_.PosixJoin("drive/file"), "x");
    test::WriteBytes(dir_.PosixJoin("share/s.bin"), "1234567");
  }
  // Uses stat, which follows links, so a link to a directory counts as one. A missing name gives
  // false.
  bool IsDir(const std::string& name) {
    struct stat st;
    return stat(dir_.PosixJoin(name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  }

  // Declared before mapped_ because members are initialised in declaration order and mapped_ reads
  // this directory's path in its constructor.
  test::TempDir dir_;
  PosixFileSystem files_;
  MappedFileSystem mapped_;
  PosixEnvironment env_;
};

// Missing paths and directories are reported as special values in the same integer as the size, so
// an empty file's 0 must stay distinct from both. A wildcard counts as missing even when it fits a
// file, as "fiv?.txt" fits "five.txt".
TEST_F(FileOpsTest, SizeOfRealPaths) {
  struct Case {
    std::string name;
    Text path;
    int64_t size;
  } cases[] = {
      {"empty text", u"", kPathMissing},
      {"empty file", dir_.Join("empty.txt"), 0},
      {"file", dir_.Join("five.txt"), 5},
      {"file with a final separator", dir_.Join("five.txt") + u"\\", 5},
      {"directory", dir_.Join("dir"), kPathIsDirectory},
      {"directory with a separator", dir_.Join("dir") + u"\\", kPathIsDirectory},
      {"directory with separators", dir_.Join("dir") + u"\\\\\\", kPathIsDirectory},
      {"missing", dir_.Join("missing"), kPathMissing},
      {"inside a missing directory", dir_.Join("missing\\five.txt"), kPathMissing},
      {"wildcard matching files", dir_.Join("*"), kPathMissing},
      {"wildcard matching a file", dir_.Join("fiv?.txt"), kPathMissing},
  };
  for (const Case& c : cases) EXPECT_EQ(QueryPathSize(files_, c.path), c.size) << c.name;
}

// A share root cannot be found by searching, so its directory result has to come from another
// query, while "s.bin" below it still gives its 7 bytes.
TEST_F(FileOpsTest, SizeOfDrivesAndShares) {
  struct Case {
    Text path;
    int64_t size;
  } cases[] = {
      {u"X:", kPathIsDirectory},          {u"X:\\", kPathIsDirectory},
      {u"X:/", kPathIsDirectory},         {u"Q:", kPathMissing},
      {u"Q:\\", kPathMissing},            {u"X:y", 3},  // a relative name on the drive, not the drive
      {u"X:\\a", kPathIsDirectory},       {u"X:\\a\\", kPathIsDirectory},
      {u"X:\\file", 1},                   {u"\\\\server\\share", kPathIsDirectory},
      {u"\\\\server\\share\\", kPathIsDirectory}, {u"\\\\server\\share\\s.bin", 7},
      {u"\\\\server\\other", kPathMissing},
  };
  for (const Case& c : cases) EXPECT_EQ(QueryPathSize(mapped_, c.path), c.size) << TextToUtf8(c.path);
}

// The file name is padded so that the full path is exactly 260 characters: with a 30-character
// prefix, the name is 230 long. The extra "\more\beyond" is cut off, which leaves the two-byte
// file itself.
TEST_F(FileOpsTest, SizeLooksAtTheFirst260CharactersOnly) {
  Text path = dir_.Join("");
  const std::string name(260 - path.size(), 'n');
  test::WriteBytes(dir_.PosixJoin(name), "12");
  path = dir_.Join(name);
  ASSERT_EQ(path.size(), 260u);
  EXPECT_EQ(QueryPathSize(files_, path + u"\\more\\beyond"), 2);
}

// Text after the last separator is taken as a file name, so "X:\a\b\c" makes only "b". "X:\a"
// already exists and therefore must not show up among the attempts.
TEST_F(FileOpsTest, CreatePathMakesEveryLevelBeforeTheLastSeparator) {
  struct Case {
    Text path;
    std::vector<Text> created;
    std::set<std::string> exist;
    std::set<std::string> absent;
  } cases[] = {
      {u"X:\\a\\b\\c\\", {u"X:\\a\\b", u"X:\\a\\b\\c"}, {"drive/a/b", "drive/a/b/c"}, {}},
      {u"X:\\a\\b\\c", {u"X:\\a\\b"}, {"drive/a/b"}, {"drive/a/b/c"}},
      {u"X:/a/b/c/", {u"X:/a/b", u"X:/a/b/c"}, {"drive/a/b/c"}, {}},
      {u"X:\\a\\b \\", {u"X:\\a\\b"}, {"drive/a/b"}, {}},  // made without the trailing space
      {u"X:\\a\\\\b\\", {u"X:\\a\\\\b"}, {"drive/a/b"}, {}},
      {u"X:\\a\\", {}, {"drive/a"}, {}},
      {u"X:\\", {}, {}, {}},
      {u"", {}, {}, {}},
      // The server and share are passed over; below them levels are created.
      {u"\\\\server\\share\\n\\m\\", {u"\\\\server\\share\\n", u"\\\\server\\share\\n\\m"}, {"share/n/m"}, {}},
  };
  for (const Case& c : cases) {
    // A fresh directory for each case, since levels left by an earlier one would no longer be
    // created and the recorded list would differ.
    test::TempDir dir;
    MappedFileSystem mapped(dir);
    mkdir(dir.PosixJoin("drive/a").c_str(), 0755);
    EXPECT_TRUE(CreatePath(mapped, c.path)) << TextToUtf8(c.path);
    EXPECT_EQ(mapped.created, c.created) << TextToUtf8(c.path);
    for (const std::string& name : c.exist) EXPECT_TRUE(test::Exists(dir.PosixJoin(name))) << name;
    for (const std::string& name : c.absent) EXPECT_FALSE(test::Exists(dir.PosixJoin(name))) << name;
  }
}

TEST_F(FileOpsTest, CreatePathAlongAnAbsolutePosixPath) {
  EXPECT_TRUE(CreatePath(files_, dir_.Join("p\\q\\r\\")));
  EXPECT_TRUE(IsDir("p/q/r"));
}

TEST_F(FileOpsTest, CreatePathStopsAtTheFirstFailureAndKeepsWhatItMade) {
  mapped_.refused = u"X:\\a\\b\\c";
  EXPECT_FALSE(CreatePath(mapped_, u"X:\\a\\b\\c\\d\\"));
  EXPECT_TRUE(IsDir("drive/a/b"));
  EXPECT_FALSE(test::Exists(dir_.PosixJoin("drive/a/b/c/d")));
  // The refused level is the last attempt, so the level below it was not even tried.
  EXPECT_EQ(mapped_.created.back(), u"X:\\a\\b\\c");
}

// What the call itself created, for the record, also when it fails later on.
TEST_F(FileOpsTest, CreatePathNamesTheDeepestDirectoryItCreated) {
  const struct {
    const char16_t* path;
    const char16_t* refused;
    bool result;
    const char16_t* deepest;
  } cases[] = {
      {u"X:\\a\\b\\c\\", u"", true, u"X:\\a\\b\\c\\"},
      {u"X:/a/p/q/", u"", true, u"X:/a/p/q/"},
      {u"X:\\a\\", u"", true, u""},  // there already
      {u"X:\\a\\m\\n\\o\\", u"X:\\a\\m\\n", false, u"X:\\a\\m\\"},
      {u"X:\\a\\k\\l\\", u"X:\\a\\k", false, u""},
      {u"X:\\file\\sub\\", u"", false, u""},
  };
  // The cases share one drive and leave their directories behind, so each uses new names below
  // "a". The result ends in a separator and keeps the caller's slashes.
  for (const auto& c : cases) {
    SCOPED_TRACE(TextToUtf8(c.path));
    mapped_.refused = c.refused;
    // A non-empty start value shows that the output is cleared when nothing was created.
    Text deepest = u"stale";
    EXPECT_EQ(CreatePath(mapped_, c.path, &deepest), c.result);
    EXPECT_EQ(deepest, Text(c.deepest));
  }
}

// Below a held root every level is made through it: a level that is a link
// (one put there after the root was taken, too) stops the chain, and nothing
// is made in the folder it leads to; what was made before it is named.
TEST_F(FileOpsTest, CreatePathBelowARootMakesNothingThroughALink) {
  mkdir(dir_.PosixJoin("root").c_str(), 0755);
  mkdir(dir_.PosixJoin("other").c_str(), 0755);
  symlink(dir_.PosixJoin("other").c_str(), dir_.PosixJoin("root/linked").c_str());
  const RootFolder root(files_, dir_.Join("root"));
  Text deepest;
  EXPECT_TRUE(CreatePathBelow(root, files_, dir_.Join("root\\a\\b\\"), &deepest));
  EXPECT_TRUE(IsDir("root/a/b"));
  EXPECT_EQ(deepest, dir_.Join("root\\a\\b\\"));

  EXPECT_FALSE(CreatePathBelow(root, files_, dir_.Join("root\\linked\\x\\y\\"), &deepest));
  EXPECT_EQ(deepest, u"");
  // Swaps a real folder for a link while the root is still held. Asserted, because without the
  // swap the failures expected below would prove nothing.
  ASSERT_EQ(rename(dir_.PosixJoin("root/a").c_str(), dir_.PosixJoin("moved").c_str()), 0);
  ASSERT_EQ(symlink(dir_.PosixJoin("other").c_str(), dir_.PosixJoin("root/a").c_str()), 0);
  EXPECT_FALSE(CreatePathBelow(root, files_, dir_.Join("root\\a\\b\\c\\"), &deepest));
  EXPECT_FALSE(CreatePathBelow(root, files_, dir_.Join("root\\a\\d\\"), &deepest));
  // Looks in the link's target and also in the folder that was moved away: neither may have gained
  // a level.
  EXPECT_FALSE(test::Exists(dir_.PosixJoin("other/x")) || test::Exists(dir_.PosixJoin("other/b")) ||
               test::Exists(dir_.PosixJoin("other/d")) || test::Exists(dir_.PosixJoin("moved/d")));
}

// Three ways to fail: a file stands where a directory is needed, the drive does not exist, and the
// share is not a mapped one.
TEST_F(FileOpsTest, CreatePathFailsWhereAPrefixIsAFileOrNothingCanBeMade) {
  const Text cases[] = {u"X:\\file\\sub\\", u"Q:\\a\\", u"\\\\server\\other\\n\\"};
  for (const Text& path : cases) EXPECT_FALSE(CreatePath(mapped_, path)) << TextToUtf8(path);
  EXPECT_FALSE(test::Exists(dir_.PosixJoin("drive/file/sub")));
}

// January and July dates differ in daylight saving in many zones, yet both must survive the round
// trip. The list also covers a leap day and the largest signed 32-bit time. The plain 86400 is one
// day after the epoch, which keeps it above zero after any zone offset is taken off.
TEST_F(FileOpsTest, SetDateReadsBackUnchanged) {
  const Text file = dir_.Join("five.txt");
  const DateValue dates[] = {DateFromFields(2021, 1, 15, 8, 30, 0),  DateFromFields(2021, 7, 15, 8, 30, 0),
                             DateFromFields(1980, 1, 1, 0, 0, 0),    DateFromFields(2000, 2, 29, 23, 59, 59),
                             DateFromFields(2038, 1, 19, 3, 14, 7), 86400};
  for (DateValue date : dates) {
    EXPECT_TRUE(SetFileModifiedDate(files_, env_, file, date)) << date;
    EXPECT_EQ(GetFileModifiedDate(files_, env_, file), date) << date;
  }
  EXPECT_EQ(test::ReadBytes(dir_.PosixJoin("five.txt")), "12345");
}

TEST_F(FileOpsTest, DatesAreLocalWallClockWithTheCurrentBias) {
  test::FakeEnvironment env;
  env.bias_seconds = 2 * 3600;  // two hours east of UTC
  const Text file = dir_.Join("five.txt");
  const DateValue date = DateFromFields(2020, 6, 1, 12, 0, 0);
  ASSERT_TRUE(SetFileModifiedDate(files_, env, file, date));
  struct stat st;
  ASSERT_EQ(stat(dir_.PosixJoin("five.txt").c_str(), &st), 0);
  // The stored time is UTC: 12:00 local with a bias of 7200 seconds is 10:00 on disk.
  EXPECT_EQ(static_cast<int64_t>(st.st_mtime), static_cast<int64_t>(date) - 2 * 3600);
  EXPECT_EQ(GetFileModifiedDate(files_, env, file), date);
}

// Zero stands for "no date". A pattern gets it too, although "*.txt" would fit two files of the
// fixture.
TEST_F(FileOpsTest, DateOfNothingIsZeroAndSettingItChangesNothing) {
  const Text missing = dir_.Join("missing.txt");
  EXPECT_EQ(GetFileModifiedDate(files_, env_, missing), 0);
  EXPECT_FALSE(SetFileModifiedDate(files_, env_, missing, 1000000000));
  EXPECT_FALSE(test::Exists(dir_.PosixJoin("missing.txt")));
  EXPECT_FALSE(SetFileModifiedDate(files_, env_, dir_.Join("dir"), 1000000000));
  EXPECT_EQ(GetFileModifiedDate(files_, env_, dir_.Join("*.txt")), 0);
}

TEST_F(FileOpsTest, FailedConversionsGiveZeroAndLeaveTheDate) {
  test::FakeEnvironment env;
  const Text file = dir_.Join("five.txt");
  ASSERT_TRUE(SetFileModifiedDate(files_, env, file, 1000000000));
  env.conversions_fail = true;
  EXPECT_EQ(GetFileModifiedDate(files_, env, file), 0);
  EXPECT_FALSE(SetFileModifiedDate(files_, env, file, 5));
  // Conversions must work again before the date can be read back to show that the failed call left
  // it alone.
  env.conversions_fail = false;
  EXPECT_EQ(GetFileModifiedDate(files_, env, file), 1000000000);
}

}  // namespace
}  // namespace rq
