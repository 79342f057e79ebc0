// The installation directory checks: which questions and errors are shown for
// which directory, what the answers lead to, and what stays on disk.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/utf8.h"
#include "config/language_keys.h"
#include "install/directory_checks.h"
#include "install/path_lengths.h"
#include "install/session.h"
#include "platform/posix/posix_file_system.h"
#include "tests/unit/support/fake_desktop.h"
#include "tests/unit/support/fake_environment.h"
#include "tests/unit/support/fake_shell.h"
#include "tests/unit/support/session_fixture.h"
#include "tests/unit/support/temp_dir.h"

namespace rq {
namespace {

// A file system on which new files can't be created, or take no data; the tests
// run as root, where permissions would not stop a write.
class RefusingFileSystem : public PosixFileSystem {
 public:
  bool refuse_open = false;
  bool refuse_write = false;

  Handle Open(const Text& path, unsigned access, unsigned share, Disposition disposition, unsigned flags) override {
    if (refuse_open && disposition != Disposition::kOpenExisting) return nullptr;
    return PosixFileSystem::Open(path, access, share, disposition, flags);
  }
  Handle OpenBelow(Handle root, const Text& root_path, const Text& path, unsigned access, unsigned share,
                   Disposition disposition) override {
    if (refuse_open && disposition != Disposition::kOpenExisting) return nullptr;
    return PosixFileSystem::OpenBelow(root, root_path, path, access, share, disposition);
  }
  // Every directory made, and whether it was asked to be protected.
  std::vector<std::pair<std::string, bool>> made;
  bool MakeDirectory(const Text& path) override {
    made.emplace_back(TextToUtf8(path), false);
    return PosixFileSystem::MakeDirectory(path);
  }
  bool MakeProtectedDirectory(const Text& path) override {
    made.emplace_back(TextToUtf8(path), true);
    return PosixFileSystem::MakeDirectory(path);
  }
  bool Write(Handle file, const void* data, uint32_t size, uint32_t* done) override {
    if (refuse_write) {
      *done = 0;
      return false;
    }
    return PosixFileSystem::Write(file, data, size, done);
  }
};

// What the test puts at the directory's path before the check runs. kFileOfThatName puts a plain
// file there, so the name is taken but is no directory.
enum class Before { kNothing, kEmptyDirectory, kOneFile, kEmptySubdirectory, kFileOfThatName };

struct Case {
  const char* name;
  Before before;
  // check_new and check_empty become the two InstallDirectory_CheckFor settings. Each turns a
  // question on or off; with check_new off a missing directory is created without asking.
  bool check_new;
  bool check_empty;
  // The answer the fake desktop gives to a question. Rows that expect no message use kNo where
  // they can, so an unexpected question would also change the result.
  MessageAnswer answer;
  bool accepted;
  std::vector<Text> messages;  // the keys shown, in order
  bool directory_after;        // a directory is there afterwards
};

// Each row is one run of the Outcome test. For example, "missing, Yes creates every level" has
// both checks on, yet expects one message: the directory just created is empty, so the second
// question doesn't arise.
const Case kCases[] = {
    {"existing empty directory asks nothing", Before::kEmptyDirectory, true, true, MessageAnswer::kNo, true, {}, true},
    {"file inside, No refuses", Before::kOneFile, false, true, MessageAnswer::kNo, false,
     {u"Message_DirectoryNotEmpty"}, true},
    {"file inside, Yes goes on", Before::kOneFile, false, true, MessageAnswer::kYes, true,
     {u"Message_DirectoryNotEmpty"}, true},
    {"file inside, not asked when the check is off", Before::kOneFile, true, false, MessageAnswer::kNo, true, {}, true},
    {"an empty subdirectory is content", Before::kEmptySubdirectory, false, true, MessageAnswer::kNo, false,
     {u"Message_DirectoryNotEmpty"}, true},
    {"missing, No refuses and creates nothing", Before::kNothing, true, true, MessageAnswer::kNo, false,
     {u"Message_NewDirectory"}, false},
    {"missing, Yes creates every level and asks nothing more", Before::kNothing, true, true, MessageAnswer::kYes, true,
     {u"Message_NewDirectory"}, true},
    {"missing, created without a question", Before::kNothing, false, true, MessageAnswer::kNo, true, {}, true},
    {"name of a file can't be created", Before::kFileOfThatName, false, false, MessageAnswer::kNo, false,
     {u"Message_Error_CreateDirectory"}, false},
};

class DirectoryChecks : public ::testing::TestWithParam<Case>, protected test::SessionFixture<RefusingFileSystem> {
 protected:
  void SetUp() override {
    for (const char16_t* key : {u"Message_NewDirectory", u"Message_Error_CreateDirectory",
                                u"Message_DirectoryNotEmpty", u"Message_Error_CreateFile"}) {
      // Each text is its own key, so a message on the fake desktop tells directly which string was
      // looked up.
      session_.strings.Set(key, key);
    }
    session_.strings.Set(u"InstallTitle", u"Setup");
  }

  // Returns the texts in the order shown and checks on the way that each box has the setup title
  // and the right buttons: Yes and No for the two questions, OK for errors. EXPECT is used because
  // ASSERT can't be used in a function that returns a value.
  std::vector<Text> Shown() const {
    std::vector<Text> texts;
    for (const auto& message : desktop_.messages) {
      EXPECT_EQ(message.caption, std::optional<Text>(u"Setup"));
      const bool question = message.text == u"Message_NewDirectory" || message.text == u"Message_DirectoryNotEmpty";
      EXPECT_EQ(message.buttons, question ? MessageButtons::kYesNo : MessageButtons::kOk);
      texts.push_back(message.text);
    }
    return texts;
  }
  // Names in a directory other than "." and "..".
  std::vector<std::string> Contents(const std::string& dir) const {
    std::vector<std::string> names;
    // The iterator gives names in no fixed order. Comparing the lists works because the
    // directories looked at here hold at most one entry.
    for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename());
    return names;
  }

};

TEST_P(DirectoryChecks, Outcome) {
  const Case& c = GetParam();
  // The missing case uses two levels, neither of which exists, so creating just the last one would
  // fail.
  const std::string dir = c.before == Before::kNothing ? temp_.PosixJoin("new/deeper") : temp_.PosixJoin("dir");
  switch (c.before) {
    case Before::kNothing: break;
    case Before::kEmptyDirectory: ASSERT_EQ(mkdir(dir.c_str(), 0755), 0); break;
    case Before::kOneFile:
      ASSERT_EQ(mkdir(dir.c_str(), 0755), 0);
      test::WriteBytes(dir + "/readme.txt", "x");
      break;
    case Before::kEmptySubdirectory:
      ASSERT_EQ(mkdir(dir.c_str(), 0755), 0);
      ASSERT_EQ(mkdir((dir + "/sub").c_str(), 0755), 0);
      break;
    case Before::kFileOfThatName: test::WriteBytes(dir, "x"); break;
  }
  std::vector<std::string> contents_before;
  // Listing a missing directory or a plain file would throw. For those the list stays empty, which
  // is also what a newly created directory must hold.
  if (std::filesystem::is_directory(dir)) contents_before = Contents(dir);
  session_.settings.Set(u"InstallDirectory_CheckForNew", c.check_new ? u"1" : u"0");
  session_.settings.Set(u"InstallDirectory_CheckForEmpty", c.check_empty ? u"1" : u"0");
  desktop_.answer = c.answer;

  EXPECT_EQ(CheckInstallDirectory(session_, Utf8ToText(dir)), c.accepted);
  EXPECT_EQ(Shown(), c.messages);
  EXPECT_EQ(std::filesystem::is_directory(dir), c.directory_after);
  // The write test leaves nothing behind.
  if (c.directory_after) {
    // A test file that was not deleted would show up as an extra name, also in the runs where the
    // answer was No.
    EXPECT_EQ(Contents(dir), contents_before);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, DirectoryChecks, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           std::string name;
                           // Google Test accepts only letters, digits and underscores in these
                           // names, so other characters become "_": "file inside, No refuses"
                           // turns into "file_inside__No_refuses". Two rows must not end up with
                           // the same name.
                           for (const char* p = info.param.name; *p; ++p) name += std::isalnum(*p) ? *p : '_';
                           return name;
                         });

using DirectoryCheckFailures = DirectoryChecks;

// The alias reuses the fixture under a second suite name for tests without a table row. GetParam
// must not be called in them, since they have no parameter.
TEST_F(DirectoryCheckFailures, EmptyTextIsRefusedSilently) {
  EXPECT_FALSE(CheckInstallDirectory(session_, Text()));
  EXPECT_TRUE(desktop_.messages.empty());
}

// The topmost directory the check creates is the one made protected (which,
// elevated on Windows, only administrators can change), and those below it
// inherit; an existing directory is left with the permissions it has. Wine
// reports a default descriptor for every file, so this is where it is shown.
TEST_F(DirectoryCheckFailures, OnlyTheTopmostNewDirectoryIsMadeProtected) {
  const struct {
    const char* name;
    const char* existing;  // made before, below the temporary directory
    const char* chosen;
    std::vector<std::pair<std::string, bool>> made;  // below the temporary directory
  } cases[] = {
      {"two new levels", "", "a/b", {{"a", true}, {"a/b", false}}},
      {"a new level in an existing folder", "c", "c/d", {{"c/d", true}}},
      {"an existing folder", "e", "e", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (*c.existing) ASSERT_EQ(mkdir(temp_.PosixJoin(c.existing).c_str(), 0755), 0);
    files_.made.clear();
    EXPECT_TRUE(CheckInstallDirectory(session_, Utf8ToText(temp_.PosixJoin(c.chosen))));
    std::vector<std::pair<std::string, bool>> expected;
    for (const auto& [relative, protect] : c.made) expected.emplace_back(temp_.PosixJoin(relative), protect);
    EXPECT_EQ(files_.made, expected);
  }
}

// On Windows a directory counts only when it names one place wherever the
// installer was started from.
TEST(FullPath, WindowsAcceptsADriveWithItsRootOrANetworkPath) {
  const struct {
    const char16_t* path;
    bool full;
  } cases[] = {
      {u"C:", true},           {u"c:\\", true},          {u"D:\\Apps\\Tool", true}, {u"z:/apps", true},
      {u"\\\\server\\share", true}, {u"//server/share", true},
      {u"relative\\dir", false}, {u"C:relative", false}, {u"\\Apps", false},       {u"/apps", false},
      {u".\\here", false},     {u"1:\\x", false},        {u":\\x", false},          {u"C", false},
      {u"", false},
  };
  PosixFileSystem files;
  for (const auto& c : cases) {
    // The qualified call picks the base class's rule, even if PosixFileSystem overrides it, so the
    // Windows rule can be tested on a POSIX system.
    EXPECT_EQ(files.FileSystem::IsFullPath(c.path), c.full) << TextToUtf8(c.path);
  }
}

TEST_F(DirectoryCheckFailures, RelativeDirectoryIsRefusedAndNothingIsCreated) {
  const std::string start = std::filesystem::current_path();
  // Relative paths resolve against the current directory, so a directory created by mistake would
  // land in the temporary directory, where the Contents check finds it.
  std::filesystem::current_path(temp_.path());
  for (const char16_t* relative : {u"relative\\dir", u"relative/dir", u"dir"}) {
    SCOPED_TRACE(TextToUtf8(relative));
    desktop_.messages.clear();
    // With the question off, a missing directory would be created at once, so the refusal has to
    // come from the path being relative.
    session_.settings.Set(u"InstallDirectory_CheckForNew", u"0");
    EXPECT_FALSE(CheckInstallDirectory(session_, relative));
    EXPECT_EQ(Shown(), std::vector<Text>{u"Message_Error_CreateDirectory"});
    EXPECT_TRUE(Contents(temp_.path()).empty());
  }
  // The current directory belongs to the whole process, and later tests must not inherit one that
  // is about to be removed.
  std::filesystem::current_path(start);
}

TEST_F(DirectoryCheckFailures, DirectoryWithoutWriteAccessShowsTheError) {
  // Each pass breaks one half of the write test. In the second pass the file is created before its
  // write fails, so the empty listing also proves that it was deleted again.
  for (bool open_fails : {true, false}) {
    SCOPED_TRACE(open_fails ? "file can't be created" : "byte can't be written");
    desktop_.messages.clear();
    files_.refuse_open = open_fails;
    files_.refuse_write = !open_fails;
    EXPECT_FALSE(CheckInstallDirectory(session_, Utf8ToText(temp_.path())));
    EXPECT_EQ(Shown(), std::vector<Text>{u"Message_Error_CreateFile"});
    EXPECT_TRUE(Contents(temp_.path()).empty());
  }
}

TEST_F(DirectoryCheckFailures, WriteTestTakesAFreeNameAndLeavesOtherFilesAlone) {
  // The first tick's name is taken; the test file gets the next one.
  env_.ticks = {5000, 5000, 5001};
  // The test file is named after the tick count. The first 5000 sets the deadline, the second
  // gives the taken name 5000.txt, and 5001 gives a free one.
  test::WriteBytes(temp_.PosixJoin("5000.txt"), "keep");
  EXPECT_TRUE(TestDirectoryWritable(files_, env_, Utf8ToText(temp_.path())));
  EXPECT_EQ(test::ReadBytes(temp_.PosixJoin("5000.txt")), "keep");
  EXPECT_EQ(Contents(temp_.path()), std::vector<std::string>{"5000.txt"});
}

TEST_F(DirectoryCheckFailures, NoFreeNameInTimeFailsTheWriteTest) {
  // The deadline is set at 7000; 7600 is taken, and the next read is past it.
  env_.ticks = {7000};
  // After the listed value the clock moves on by 600 with each read: 7000, 7600, 8200.
  env_.tick_step = 600;
  test::WriteBytes(temp_.PosixJoin("7600.txt"), "x");
  EXPECT_FALSE(TestDirectoryWritable(files_, env_, Utf8ToText(temp_.path())));
}

TEST_F(DirectoryCheckFailures, ListingThatCantStartIsNotEmpty) {
  // A directory that can't be listed must not pass for an empty one, or its content would go
  // unmentioned.
  EXPECT_FALSE(IsDirectoryEmpty(files_, Utf8ToText(temp_.PosixJoin("missing"))));
  // A trailing separator makes no difference.
  EXPECT_TRUE(IsDirectoryEmpty(files_, Utf8ToText(temp_.path()) + u"\\"));
}

// A folder so deep that a path of the installation would pass what Windows
// takes (259 characters for a file, 247 for a folder) is refused with one
// message before anything is made; one character less is accepted.
struct LengthCase {
  const char* name;
  // The one "[files]" line's path, long enough that the installation log
  // ("t_install_log.txt") stays shorter; the directory fills up the rest.
  const char* relative;
  int32_t size;
  std::size_t length;    // of the directory joined to the path (a folder's, up to its separator)
  bool folder;           // `length` is that of the path's folder
  bool accepted;
};

const LengthCase kLengthCases[] = {
    {"file of 259 characters", "the-manual-of-the-tool.pdf", 10, 259, false, true},
    {"file of 260", "the-manual-of-the-tool.pdf", 10, 260, false, false},
    {"file in a folder of 247", "documentation-folder/manual.pdf", 10, 247 + 11, false, true},
    {"folder of 247", "deeper-folder-name/x", 10, 247, true, true},
    {"folder of 248", "deeper-folder-name/x", 10, 248, true, false},
    // Written as PATH.rqTICKS.part first: 18 more.
    {"large file of 241", "big.bin", 9000000, 241, false, true},
    {"large file of 242", "big.bin", 9000000, 242, false, false},
};

class PathLengthChecks : public ::testing::TestWithParam<LengthCase>, protected test::SessionFixture<> {};

TEST_P(PathLengthChecks, RefusesBeforeAnythingIsMade) {
  const LengthCase& c = GetParam();
  session_.work_directory = Utf8ToText(temp_.path());
  session_.settings.Set(u"ExecutableFileName", u"t.exe");
  session_.settings.Set(u"InstallDirectory_CheckForNew", u"0");
  session_.strings.Set(u"InstallTitle", u"Setup");
  const std::string relative = c.relative;
  test::WriteBytes(temp_.PosixJoin("settings.txt"), "[settings]\r\nExecutableFileName = t.exe\r\n\r\n[files]\r\n" +
                                                        relative + "\t" + std::to_string(c.size) + "\t0\t\r\n");
  HoldWorkFile("settings.txt");
  // The directory: the temporary one, "\", then "d"s up to the length wanted,
  // in two levels (a name has at most 255 bytes on Linux).
  const Text base = Utf8ToText(temp_.path()) + u"\\";
  const std::size_t counted = c.folder ? relative.find('/') + 1 : relative.size() + 1;
  const std::size_t fill = c.length - base.size() - counted;
  const Text directory = base + Text(fill / 2, u'd') + u"\\" + Text(fill - fill / 2 - 1, u'e');
  ASSERT_EQ(directory.size() + counted, c.length);

  EXPECT_EQ(CheckInstallDirectory(session_, directory), c.accepted);
  EXPECT_EQ(std::filesystem::exists(temp_.PosixJoin(TextToUtf8(Text(fill / 2, u'd')))), c.accepted);
  if (c.accepted) {
    EXPECT_TRUE(desktop_.messages.empty());
  } else {
    ASSERT_EQ(desktop_.messages.size(), 1u);
    EXPECT_EQ(desktop_.messages[0].text, AsciiText(kBuiltInPathTooLong));  // the language has no text of its own
    EXPECT_EQ(desktop_.messages[0].buttons, MessageButtons::kOk);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, PathLengthChecks, ::testing::ValuesIn(kLengthCases),
                         [](const ::testing::TestParamInfo<LengthCase>& info) {
                           std::string name;
                           for (const char* p = info.param.name; *p; ++p) name += std::isalnum(*p) ? *p : '_';
                           return name;
                         });

// The programs' own files count too: the installation log beside the files,
// the longest of them, in the language's words where it has them.
TEST_F(DirectoryCheckFailures, ALongProgramNameMakesTheLogsPathTooLong) {
  session_.strings.Set(u"Message_Error_PathTooLong", u"Too long");
  const Text directory = Utf8ToText(temp_.path()) + u"\\app";
  const std::size_t room = kLongestPath - directory.size() - 1;  // for "NAME_install_log.txt"
  session_.settings.Set(u"ExecutableFileName", Text(room - 16, u'p') + u".exe");
  EXPECT_TRUE(CheckInstallDirectory(session_, directory));
  session_.settings.Set(u"ExecutableFileName", Text(room - 15, u'p') + u".exe");
  EXPECT_FALSE(CheckInstallDirectory(session_, directory + u"2"));
  EXPECT_EQ(Shown(), std::vector<Text>{u"Too long"});
  EXPECT_FALSE(std::filesystem::exists(temp_.PosixJoin("app2")));
}

}  // namespace
}  // namespace rq
