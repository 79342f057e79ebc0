/*
 * Checks how the installer names, makes and clears its temporary directories and files. The naming
 * tests run on a fake environment with a scripted tick counter: ticks both form the name and bound
 * the search, so names and numbers of clock reads can be predicted exactly. The files behind most
 * tests are real ones in a temporary folder, set up and inspected with plain POSIX calls, while
 * the functions under test reach them through the file system object with Windows-style paths. The
 * removal tests also pass the list of names the run wrote, which decides what may be deleted.
 */
#include "install/work_directory.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "base/utf8.h"
#include "install/file_ops.h"
#include "platform/posix/posix_environment.h"
#include "platform/posix/posix_file_system.h"
#include "tests/unit/support/fake_environment.h"
#include "tests/unit/support/temp_dir.h"

namespace rq {
namespace {

// The expected names below spell this prefix out, so a change here must be made there too.
const Text kPrefix = u"rq_installer_temp_";

// The unsigned counter is printed as a signed 32-bit number: from 2^31 on, 2^32 is subtracted, so
// 4294967196 becomes 4294967196 - 4294967296 = -100.
TEST(TickTextTest, SignedDecimal) {
  struct Case {
    uint32_t ticks;
    const char16_t* text;
  } cases[] = {{0, u"0"},
               {7, u"7"},
               {1234567, u"1234567"},
               {2147483647u, u"2147483647"},
               {2147483648u, u"-2147483648"},  // past 2^31: about 24.9 days of uptime
               {4294967196u, u"-100"},
               {4294967295u, u"-1"}};
  for (const Case& c : cases) EXPECT_EQ(TickText(c.ticks), c.text) << c.ticks;
}

TEST(TempBaseDirectoryTest, DropsTheFinalSeparatorOfTheLongForm) {
  using LongPath = test::FakeEnvironment::LongPath;
  // 3 characters for the drive, 256 letters and the final separator make exactly 260, the longest
  // form accepted; the last row adds one character and gets an empty result.
  const Text long260 = u"C:\\" + Text(256, u'l') + u"\\";
  struct Case {
    const char* name;
    Text temp;
    LongPath mode;
    Text long_form;
    Text expected;
  } cases[] = {
      {"as given", u"C:\\Tmp\\", LongPath::kSame, u"", u"C:\\Tmp"},
      {"no long-path call", u"C:\\PROGRA~1\\Tmp\\", LongPath::kNoCall, u"", u"C:\\PROGRA~1\\Tmp"},
      {"long form", u"C:\\PROGRA~1\\Tmp\\", LongPath::kReplace, u"C:\\Program Files\\Tmp\\", u"C:\\Program Files\\Tmp"},
      {"long form fails", u"C:\\Gone\\", LongPath::kFails, u"", u""},
      {"no temporary path", u"", LongPath::kNoCall, u"", u""},
      {"last character goes whatever it is", u"C:\\Tmp", LongPath::kSame, u"", u"C:\\Tm"},
      {"260 characters", long260, LongPath::kSame, u"", long260.substr(0, 259)},
      {"too long to be a path", u"C:\\Tmp\\", LongPath::kReplace, long260 + u"x", u""},
  };
  for (const Case& c : cases) {
    test::FakeEnvironment env;
    env.temp_path = c.temp;
    env.long_path = c.mode;
    env.long_path_result = c.long_form;
    EXPECT_EQ(TempBaseDirectory(env), c.expected) << c.name;
    // Without a long-path call there is no question to check. In the other modes the call must
    // have been given the temporary path unchanged, with its last character still on it.
    if (c.mode != LongPath::kNoCall) {
      EXPECT_EQ(env.long_path_asked, c.temp) << c.name;
    }
  }
}

TEST(TempBaseDirectoryTest, RealTemporaryDirectoryExists) {
  PosixEnvironment env;
  PosixFileSystem files;
  const Text base = TempBaseDirectory(env);
  // An assertion that stops the test, because back() on an empty string is undefined.
  ASSERT_FALSE(base.empty());
  EXPECT_NE(base.back(), u'/');
  EXPECT_NE(base.back(), u'\\');
  EXPECT_EQ(QueryPathSize(files, base), kPathIsDirectory);
}

// Every name the generators try is taken.
class FullFileSystem : public PosixFileSystem {
 public:
  // Only a path containing "taken" is reported as a file. The base "C:\Tmp" therefore passes as a
  // directory and the search gets as far as trying names, each of which is then found to exist.
  bool FindFirst(const Text& path, FoundEntry* found) override {
    found->name = path;
    found->is_directory = path.find(u"taken") == Text::npos;  // the base itself is a directory
    return true;
  }
};

class UniqueNameTest : public testing::Test {
 protected:
  // Has no final separator, so the tests add the backslash themselves where they expect one.
  Text base() const { return Utf8ToText(dir_.path()); }

  test::TempDir dir_;
  PosixFileSystem files_;
  test::FakeEnvironment env_;
};

TEST_F(UniqueNameTest, FirstCandidateIsFree) {
  env_.ticks = {7000};
  // A step of 0 holds the clock at 7000, so the name does not depend on how often the clock is
  // read. It suits only names that are free: with a taken one the deadline would never pass.
  env_.tick_step = 0;
  EXPECT_EQ(UniqueDirectoryName(files_, env_, base(), kPrefix, 1000), base() + u"\\rq_installer_temp_7000");
}

TEST_F(UniqueNameTest, NameCarriesTheSignedTickCount) {
  // 0xFFFFFF00 is 2^32 - 256, which reads as -256 when signed.
  env_.ticks = {0xFFFFFF00u};
  env_.tick_step = 0;
  EXPECT_EQ(UniqueDirectoryName(files_, env_, base(), kPrefix, 1000), base() + u"\\rq_installer_temp_-256");
}

TEST_F(UniqueNameTest, TakenNameWaitsForTheNextTick) {
  for (bool as_directory : {false, true}) {
    // A new folder for each pass, so that the file made in the first is not in the way of the
    // directory made in the second.
    test::TempDir dir;
    const std::string taken = dir.PosixJoin("rq_installer_temp_7000");
    if (as_directory) {
      mkdir(taken.c_str(), 0755);
    } else {
      test::WriteBytes(taken, "");
    }
    test::FakeEnvironment env;
    // While the clock still says 7000 the same taken name comes up again; the first different
    // tick, 7016, gives a free one, well before the limit of 1000 ms.
    env.ticks = {7000, 7000, 7000, 7000, 7016};
    const Text dir_base = Utf8ToText(dir.path());
    EXPECT_EQ(UniqueDirectoryName(files_, env, dir_base, kPrefix, 1000), dir_base + u"\\rq_installer_temp_7016")
        << (as_directory ? "directory" : "file");
  }
}

TEST_F(UniqueNameTest, BaseThatIsNoDirectoryGivesNothingWithoutWaiting) {
  test::WriteBytes(dir_.PosixJoin("plain"), "");
  const Text bases[] = {Utf8ToText(dir_.PosixJoin("plain")), Utf8ToText(dir_.PosixJoin("missing")), u""};
  for (const Text& b : bases) {
    EXPECT_EQ(UniqueDirectoryName(files_, env_, b, kPrefix, 1000), u"") << TextToUtf8(b);
  }
  // The base is checked before the clock is first read. The count covers all three bases, since
  // they share one environment.
  EXPECT_EQ(env_.tick_reads, 0u);
}

TEST_F(UniqueNameTest, EveryNameTakenGivesNothingOnceTheLimitHasPassed) {
  // The clock moves 7 ms per read; the deadline is the first read plus the
  // limit, and the search ends at the first read later than that - also when
  // the 32-bit counter wraps around on the way.
  struct Case {
    // For the second row, 0xFFFFFE00 is 512 below the wrap, so a deadline 1000 later wraps to 488;
    // a plain unsigned comparison would end that search at once. With a limit of 0 the first read
    // is itself the deadline, and the second, 7 later, is past it.
    uint32_t start;
    uint32_t limit;
    std::size_t reads;
  } cases[] = {
      {1000, 1000, 1 + 143},        // 1000 + 143 * 7 = 2001
      {0xFFFFFE00u, 1000, 1 + 143}, // the deadline lies past the wrap
      {0x7FFFFF00u, 1000, 1 + 143}, // the names turn negative on the way
      {1000, 0, 2},
  };
  FullFileSystem full;
  for (const Case& c : cases) {
    test::FakeEnvironment env;
    env.ticks = {c.start};
    env.tick_step = 7;
    EXPECT_EQ(UniqueDirectoryName(full, env, u"C:\\Tmp", u"taken", c.limit), u"") << c.start;
    EXPECT_EQ(env.tick_reads, c.reads) << c.start;
    // Counts the second generator from zero. The number of reads follows from the limit and the
    // step alone, so both generators must need the same.
    env.tick_reads = 0;
    EXPECT_EQ(UniqueFileName(full, env, u"C:\\Tmp\\", u".txt", u"taken", c.limit), u"") << c.start;
    EXPECT_EQ(env.tick_reads, c.reads) << c.start;
  }
}

TEST_F(UniqueNameTest, FileNameIsPrefixMiddleTicksSuffix) {
  env_.ticks = {7000};
  env_.tick_step = 0;
  // The prefix's directory is not looked at: here it does not exist.
  EXPECT_EQ(UniqueFileName(files_, env_, u"D:\\Target\\", u".txt", u"", 1000), u"D:\\Target\\7000.txt");
  EXPECT_EQ(UniqueFileName(files_, env_, u"D:\\Target\\", u".txt", u"mid", 1000), u"D:\\Target\\mid7000.txt");
  // A limit too long for a signed deadline still allows a search.
  EXPECT_EQ(UniqueFileName(files_, env_, u"D:\\Target\\", u".txt", u"", 0xFFFFFFFFu), u"D:\\Target\\7000.txt");
}

TEST_F(UniqueNameTest, TakenFileNameWaitsForTheNextTick) {
  test::WriteBytes(dir_.PosixJoin("7000.txt"), "");
  // The first tick that differs from 7000 is 7031, and its name is free.
  env_.ticks = {7000, 7000, 7000, 7031};
  EXPECT_EQ(UniqueFileName(files_, env_, base() + u"\\", u".txt", u"", 1000), base() + u"\\7031.txt");
}

class DirectoryTest : public testing::Test {
 protected:
  // False for a missing path as well as for a plain file.
  bool IsDir(const std::string& name) const {
    struct stat st;
    return stat(dir_.PosixJoin(name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  }

  test::TempDir dir_;
  PosixFileSystem files_;
};

TEST_F(DirectoryTest, CreateOneDirectory) {
  mkdir(dir_.PosixJoin("existing").c_str(), 0755);
  test::WriteBytes(dir_.PosixJoin("file"), "");
  struct Case {
    Text path;
    bool created;
    const char* made;  // the directory that must exist afterwards
  } cases[] = {
      {dir_.Join("plain"), true, "plain"},
      {dir_.Join("spaces") + u"   ", true, "spaces"},
      {dir_.Join("mixed") + u"\\ / \\", true, "mixed"},
      {dir_.Join("existing"), false, "existing"},
      {dir_.Join("existing") + u"\\", false, "existing"},
      {dir_.Join("file"), false, nullptr},
      {dir_.Join("missing\\child"), false, nullptr},
      {u"", false, nullptr},
      {u" \\/ ", false, nullptr},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CreateOneDirectory(files_, c.path), c.created) << TextToUtf8(c.path);
    if (c.made != nullptr) {
      EXPECT_TRUE(IsDir(c.made)) << c.made;
    }
  }
  // Only the last level is made: a missing parent is a failure and is not created on the way.
  EXPECT_FALSE(test::Exists(dir_.PosixJoin("missing")));
}

TEST_F(DirectoryTest, CreateOneDirectoryUsesTheFirst260Characters) {
  const Text start = dir_.Join("");
  // Fills the path up to exactly 260 characters: after a start of 20, the name has 240. The "tail"
  // added below lies wholly beyond the cut and must not show up in the directory's name.
  const std::string name(260 - start.size(), 'd');
  EXPECT_TRUE(CreateOneDirectory(files_, dir_.Join(name) + u"tail"));
  EXPECT_TRUE(IsDir(name));
}

// A work directory as a run leaves it: the settings, two languages, a pack copy.
class DeleteWorkDirectoryTest : public testing::Test {
 protected:
  static constexpr const char* kRunFiles[] = {"settings.txt", "en.lng", "de.lng", "temp.pack"};

  DeleteWorkDirectoryTest() {
    mkdir(work_path().c_str(), 0755);
    for (const char* name : kRunFiles) test::WriteBytes(work_path() + "/" + name, "content");
  }
  std::string work_path() const { return dir_.PosixJoin("work"); }
  Text work() const { return dir_.Join("work"); }
  bool Has(const std::string& name) const { return test::Exists(work_path() + "/" + name); }
  // The names handed to the removal as the run's own. A test passes `more` to claim an extra
  // entry, so that its name alone can't be what keeps it from being deleted.
  static std::vector<Text> RunNames(const char* more = nullptr) {
    std::vector<Text> names;
    for (const char* name : kRunFiles) names.push_back(Utf8ToText(name));
    if (more != nullptr) names.push_back(Utf8ToText(more));
    return names;
  }

  test::TempDir dir_;
  PosixFileSystem files_;
  // Must stay below dir_ and files_: members are initialized in the order of declaration, and this
  // one uses both.
  RootFolder root_{files_, dir_.Join("")};  // the temporary folder the directory was made in
};

TEST_F(DeleteWorkDirectoryTest, RemovesTheFilesAndTheDirectory) {
  EXPECT_TRUE(DeleteWorkDirectory(root_, work(), RunNames()));
  EXPECT_FALSE(test::Exists(work_path()));
}

TEST_F(DeleteWorkDirectoryTest, PathWithAFinalSeparator) {
  EXPECT_TRUE(DeleteWorkDirectory(root_, work() + u"\\", RunNames()));
  EXPECT_FALSE(test::Exists(work_path()));
}

TEST_F(DeleteWorkDirectoryTest, ReadOnlyFileStaysAndSoDoesTheDirectory) {
  test::WriteBytes(work_path() + "/locked.txt", "x");
  // POSIX lets the owner of a directory delete a read-only file in it, so it is the installer's
  // own code that has to refuse here. One refused file does not stop the others from being
  // removed.
  chmod((work_path() + "/locked.txt").c_str(), 0444);
  EXPECT_FALSE(DeleteWorkDirectory(root_, work(), RunNames("locked.txt")));
  EXPECT_TRUE(Has("locked.txt"));
  for (const char* name : kRunFiles) EXPECT_FALSE(Has(name)) << name;
}

TEST_F(DeleteWorkDirectoryTest, SubdirectoryIsNeitherEnteredNorRemoved) {
  mkdir((work_path() + "/sub").c_str(), 0755);
  test::WriteBytes(work_path() + "/sub/inner.txt", "x");
  // "sub" is on the list and still stays, because only files are deleted by name; the false result
  // tells that the directory is still there.
  EXPECT_FALSE(DeleteWorkDirectory(root_, work(), RunNames("sub")));
  EXPECT_TRUE(Has("sub/inner.txt"));
  for (const char* name : kRunFiles) EXPECT_FALSE(Has(name)) << name;
}

TEST_F(DeleteWorkDirectoryTest, NothingToListTouchesNothing) {
  EXPECT_FALSE(DeleteWorkDirectory(root_, u"", RunNames()));
  EXPECT_FALSE(DeleteWorkDirectory(root_, dir_.Join("missing"), RunNames()));
  // A plain file is not a directory to list.
  EXPECT_FALSE(DeleteWorkDirectory(root_, dir_.Join("work\\temp.pack"), RunNames()));
  // All three calls failed before deleting anything, the last one although its path names one of
  // the run's own files.
  for (const char* name : kRunFiles) EXPECT_TRUE(Has(name)) << name;
}

// What someone else put into the directory is theirs: it stays, and so does
// the directory.
TEST_F(DeleteWorkDirectoryTest, OnlyTheNamesThisRunWroteGo) {
  test::WriteBytes(work_path() + "/planted.txt", "theirs");
  // False does not mean that nothing was done: the run's files are gone, and only the directory,
  // no longer empty without them, remains.
  EXPECT_FALSE(DeleteWorkDirectory(root_, work(), RunNames()));
  EXPECT_TRUE(Has("planted.txt"));
  for (const char* name : kRunFiles) EXPECT_FALSE(Has(name)) << name;
}

// The directory renamed and a link to another folder put in its place: the
// removal deletes nothing there, not even files of the run's names.
TEST_F(DeleteWorkDirectoryTest, LinkInTheDirectorysPlaceTouchesNothingBehindIt) {
  const std::string victim = dir_.PosixJoin("victim");
  ASSERT_EQ(rename(work_path().c_str(), victim.c_str()), 0);
  test::WriteBytes(victim + "/important.doc", "data");
  ASSERT_EQ(symlink(victim.c_str(), work_path().c_str()), 0);
  // "important.doc" is put on the list on purpose: with every name in the folder allowed, only the
  // refusal to follow the link protects the files.
  EXPECT_FALSE(DeleteWorkDirectory(root_, work(), RunNames("important.doc")));
  EXPECT_TRUE(test::Exists(victim + "/important.doc"));
  for (const char* name : kRunFiles) EXPECT_TRUE(test::Exists(victim + "/" + name)) << name;
}

}  // namespace
}  // namespace rq
