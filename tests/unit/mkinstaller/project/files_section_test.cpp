// The "[files]" section generated from files/: order, separators, local-time dates.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cstdlib>
#include <ctime>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "install/file_ops.h"
#include "tests/unit/mkinstaller/project_fixture.h"
#include "tools/mkinstaller/commands.h"
#include "tools/mkinstaller/common/build_error.h"
#include "tools/mkinstaller/project/files_section.h"
#include "tools/mkinstaller/project/project.h"

namespace rq::test {
namespace {

namespace fs = std::filesystem;

// Dates files in a test project, loads or builds it, and compares the "[files]" lines and
// warnings, or the whole setup file, with values worked out by hand. A line holds the path, the
// size and the date, separated by tabs. The fixtures set TZ and SOURCE_DATE_EPOCH, which belong to
// the whole process, so tests that use them can't run side by side in threads; TearDown puts the
// environment in order for the next test. A file must be dated after its last write, as writing
// stamps it anew.
void SetModificationTime(const fs::path& path, std::time_t moment) {
  // The first entry is the access time, which is left as it is; the second is the modification
  // time, in whole seconds.
  struct timespec times[2] = {{0, UTIME_OMIT}, {moment, 0}};
  // A failed assertion leaves only this helper, and the calling test goes on.
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// Runs a test in a fixed time zone three hours east of UTC, then restores the
// zone, so that local time and UTC differ.
class FilesSectionTest : public testing::Test {
 protected:
  void SetUp() override {
    const char* zone = std::getenv("TZ");
    had_zone_ = zone != nullptr;
    // Copied at once, because the pointer from getenv may not survive the setenv below.
    if (had_zone_) saved_zone_ = zone;
    // POSIX counts the offset westwards, so "-3" means local time is UTC plus three hours.
    setenv("TZ", "RQT-3", 1);
    // localtime_r need not look at TZ by itself, so the change has to be announced.
    tzset();
  }
  void TearDown() override {
    if (had_zone_) {
      setenv("TZ", saved_zone_.c_str(), 1);
    } else {
      // An unset TZ means the system's own zone and an empty one means UTC, so the variable is
      // removed rather than set to "".
      unsetenv("TZ");
    }
    tzset();
  }

  // Takes the text from the header to the end of the settings, so it relies on the section being
  // the last one. Without the section the result is empty.
  std::string FilesSection(const Project& project) {
    std::string text(project.settings.begin(), project.settings.end());
    std::size_t start = text.find("[files]");
    return start == std::string::npos ? "" : text.substr(start);
  }

  bool had_zone_ = false;
  std::string saved_zone_;
};

TEST_F(FilesSectionTest, LinesAreSortedByPathInByteOrderWithBackslashes) {
  ProjectFixture project;
  project.Remove("files");
  for (const char* name : {"a.txt", "a/z.txt", "B.txt", "a-b.txt", "a/b/c.txt"}) {
    // The content is the file's own name, so the size in each line is the length of the path as
    // written here: 5 for "B.txt", 9 for "a/b/c.txt".
    project.Write(std::string("files/") + name, name);
  }
  for (const char* name : {"a.txt", "a/z.txt", "B.txt", "a-b.txt", "a/b/c.txt"}) {
    SetModificationTime(project.dir() / "files" / name, 0);
  }
  Project loaded = LoadProject(project.dir());
  // 0 seconds UTC is 03:00 local time here; "\" (5C) sorts after "." and "-".
  EXPECT_EQ(FilesSection(loaded),
            "[files]\r\n"
            "B.txt\t5\t10800\r\n"
            "a-b.txt\t7\t10800\r\n"
            "a.txt\t5\t10800\r\n"
            "a\\b\\c.txt\t9\t10800\r\n"
            "a\\z.txt\t7\t10800");
  EXPECT_TRUE(loaded.files_section_generated);
}

TEST_F(FilesSectionTest, SettingsGetCrLfAndOneBlankLineBeforeTheSection) {
  ProjectFixture project;
  // Three line ends after the last setting: one closes the line, the other two are blank lines, of
  // which one may remain.
  project.Write("settings.txt", "[settings]\nLanguages = en\n\n\n");
  project.Remove("files");
  project.Write("files/x.txt", "x");
  Project loaded = LoadProject(project.dir());
  std::string text(loaded.settings.begin(), loaded.settings.end());
  // Cut at the first tab, as the new file's date depends on when the test runs.
  EXPECT_EQ(text.substr(0, text.find("\t")), "[settings]\r\nLanguages = en\r\n\r\n[files]\r\nx.txt");
}

TEST_F(FilesSectionTest, DateIsTheLocalWallClockAsADateValue) {
  const std::time_t moment = 1300000000;  // 2011-03-13 07:06:40 UTC
  std::tm local{};
  localtime_r(&moment, &local);
  // The clock's fields are counted as if they were UTC, so the value is the moment plus the zone's
  // offset. struct tm counts years from 1900 and months from 0, hence the two additions.
  const DateValue expected = DateFromFields(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                                            local.tm_hour, local.tm_min, local.tm_sec);
  // Checks the expected value itself against plain arithmetic before anything is compared with it.
  ASSERT_EQ(expected, 1300000000 + 3 * 3600);

  ProjectFixture project;
  SetModificationTime(project.dir() / "files/readme.txt", moment);
  bool in_range = false;
  EXPECT_EQ(LocalDateValue(moment, &in_range), expected);
  EXPECT_TRUE(in_range);
  EXPECT_NE(FilesSection(LoadProject(project.dir())).find("readme.txt\t9\t" + std::to_string(expected)),
            std::string::npos);
}

TEST_F(FilesSectionTest, TimesOutsideTheDateRangeAreWrittenAsNoDateWithAWarning) {
  // A date counts from local midnight on 1970-01-01 up to 2147483647. In this zone the moment
  // -10800 gives 0 and still fits, while -10801 gives -1 and doesn't; at the other end 2147472847
  // is the last that fits.
  struct Case {
    std::time_t moment;
    bool in_range;
  };
  // Local time is UTC+3: the range ends at 2038-01-19 03:14:07 local.
  const Case cases[] = {{-3 * 3600 - 1, false}, {-3 * 3600, true},
                        {2147483647 - 3 * 3600, true}, {2147483647 - 3 * 3600 + 1, false},
                        {2208988800, false}};
  for (const Case& c : cases) {
    // Starts as the opposite of what is expected, so a call that doesn't set it fails.
    bool in_range = !c.in_range;
    int32_t date = LocalDateValue(c.moment, &in_range);
    EXPECT_EQ(in_range, c.in_range) << c.moment;
    if (!c.in_range) {
      // Zero is also the true date of the moment -10800, so only the flag tells the two apart.
      EXPECT_EQ(date, 0) << c.moment;
    }
  }

  ProjectFixture project;
  SetModificationTime(project.dir() / "files/readme.txt", 2208988800);  // 2040
  Project loaded = LoadProject(project.dir());
  EXPECT_NE(FilesSection(loaded).find("readme.txt\t9\t0"), std::string::npos);
  // Just the one file out of range is warned about.
  ASSERT_EQ(loaded.warnings.size(), 1u);
  EXPECT_NE(loaded.warnings[0].find("readme.txt"), std::string::npos);
}

// A link to nothing stands for a file that is not there: the build is refused.
// What can't be a file at all (a pipe, a socket) and a link to a folder are
// left out, each with a warning naming it.
TEST_F(FilesSectionTest, ALinkToNothingIsRefusedAndWhatIsNoFileIsLeftOutWithAWarning) {
  ProjectFixture project;
  // The target is relative to the link's folder and doesn't exist.
  fs::create_symlink("gone.txt", project.dir() / "files/doc/manual.lnk");
  try {
    LoadProject(project.dir());
    ADD_FAILURE() << "a link to nothing was taken";
  } catch (const BuildError& error) {
    EXPECT_NE(std::string(error.what()).find("files/doc/manual.lnk: can't be read: a link to nothing"),
              std::string::npos)
        << error.what();
  }
  // Has to go first, or the second load would be refused for the same reason.
  fs::remove(project.dir() / "files/doc/manual.lnk");

  // Opening a pipe for reading waits for a writer, so a build that tried to read it would hang.
  ASSERT_EQ(mkfifo((project.dir() / "files/pipe").c_str(), 0644), 0);
  // Following this link would list the files of doc a second time under another path.
  fs::create_directory_symlink("doc", project.dir() / "files/doc-link");
  Project loaded = LoadProject(project.dir());
  const std::string section = FilesSection(loaded);
  EXPECT_EQ(section.find("pipe"), std::string::npos) << section;
  EXPECT_EQ(section.find("doc-link"), std::string::npos) << section;
  EXPECT_NE(section.find("doc\\manual.txt"), std::string::npos) << section;
  // Joined into one text, as the order of the warnings is not part of the test.
  std::string all;
  for (const std::string& warning : loaded.warnings) all += warning + "\n";
  EXPECT_NE(all.find("files/pipe: not a regular file; left out"), std::string::npos) << all;
  EXPECT_NE(all.find("files/doc-link: a link to a folder; left out"), std::string::npos) << all;
}

// A file that another program changes between the listing of files/ and its
// check is named as having changed, also when it keeps its size; the
// generated line it no longer fits is not pointed to, as the user never wrote it.
TEST_F(FilesSectionTest, AFileChangedWhileTheBuildReadItIsNamedAsSuch) {
  const struct {
    const char* name;
    std::function<void(const ProjectFixture&)> change;
    const char* now;
  } cases[] = {
      {"emptied", [](const ProjectFixture& p) { p.Write("files/readme.txt", ""); },
       "a file of 9 bytes when files/ was listed, 0 bytes now"},
      {"removed", [](const ProjectFixture& p) { p.Remove("files/readme.txt"); },
       "a file of 9 bytes when files/ was listed, missing now"},
      {"replaced by a folder",
       [](const ProjectFixture& p) {
         p.Remove("files/readme.txt");
         // Writing below the old name turns it into a folder, which is only possible once the file
         // is gone.
         p.Write("files/readme.txt/inside", "x");
       },
       "a file of 9 bytes when files/ was listed, a folder now"},
      {"rewritten at the same size",
       [](const ProjectFixture& p) {
         // Nine bytes, like the file it replaces, so the size gives nothing away.
         p.Write("files/readme.txt", "Read it.\n");
         // A minute ahead, so that the time differs from the listed one even where both writes
         // fall within one tick of the clock.
         SetModificationTime(p.dir() / "files/readme.txt", std::time(nullptr) + 60);
       },
       "written again at the same size since files/ was listed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ProjectFixture project;
    try {
      // The callback makes the change in the middle of the load, so the test needs no second
      // thread and no luck with timing.
      LoadProject(project.dir(), {}, [&] { c.change(project); });
      ADD_FAILURE() << "loaded";
    } catch (const BuildError& error) {
      const std::string message = error.what();
      EXPECT_EQ(message.find((project.dir() / "files/readme.txt").string() +
                             ": changed while the build read it (" + c.now),
                0u)
          << message;
      EXPECT_EQ(message.find("settings.txt"), std::string::npos) << message;
    }
  }
}

// Two checkouts of one commit: the same files, stamped at different moments
// after the commit, built in different time zones.
class SourceDateEpochTest : public FilesSectionTest {
 protected:
  void TearDown() override {
    // Removed here so that later tests don't inherit it, also when an assertion ended the test
    // early. The base class then restores TZ, which BuildAt may have changed.
    unsetenv("SOURCE_DATE_EPOCH");
    FilesSectionTest::TearDown();
  }

  // `mkinstaller build` of `project` with every file of files/ dated
  // `moment`, in the time zone `zone`; its exit code, the output in `bytes`.
  int BuildAt(const ProjectFixture& project, std::time_t moment, const char* zone, std::vector<uint8_t>* bytes) {
    // Folders keep their times, as only files get a line.
    for (const auto& entry : fs::recursive_directory_iterator(project.dir() / "files")) {
      if (entry.is_regular_file()) SetModificationTime(entry.path(), moment);
    }
    setenv("TZ", zone, 1);
    tzset();
    std::ostringstream out;
    // Emptied so that the text belongs to this build alone when several run in one test.
    err_.str("");
    CommandContext context{out, err_, false, ""};
    const fs::path output = project.Out("setup.exe");
    // Goes through the command line rather than LoadProject, so that SOURCE_DATE_EPOCH is taken
    // from the environment as in a real build.
    const int code = RunMkinstaller({"build", project.dir().string(), "-o", output.string(), "--stub",
                                     project.stub().string()},
                                    context);
    // After a failed build the caller's bytes stay as they were.
    if (code == kExitOk) *bytes = FileBytes(output);
    return code;
  }

  std::ostringstream err_;
};

TEST_F(SourceDateEpochTest, TwoCheckoutsInTwoTimeZonesGiveTheSameBytes) {
  const std::time_t commit = 1700000000;
  ProjectFixture first, second;
  std::vector<uint8_t> first_bytes, second_bytes;
  ASSERT_EQ(BuildAt(first, commit + 3600, "RQT-3", &first_bytes), kExitOk) << err_.str();
  // "RQU+5" lies five hours west of UTC, eight hours from the first zone.
  ASSERT_EQ(BuildAt(second, commit + 86400 * 40, "RQU+5", &second_bytes), kExitOk) << err_.str();
  // The control: file times and zones do reach the output, so the equality below is the work of
  // the variable.
  EXPECT_NE(first_bytes, second_bytes) << "without SOURCE_DATE_EPOCH the dates differ";

  // Both sets of files are younger than this moment, so their dates are all brought back to it,
  // and counting in UTC takes the zone out.
  setenv("SOURCE_DATE_EPOCH", std::to_string(commit).c_str(), 1);
  ASSERT_EQ(BuildAt(first, commit + 3600, "RQT-3", &first_bytes), kExitOk) << err_.str();
  ASSERT_EQ(BuildAt(second, commit + 86400 * 40, "RQU+5", &second_bytes), kExitOk) << err_.str();
  EXPECT_EQ(first_bytes, second_bytes);
}

// A file older than the commit keeps its own time, counted in UTC; a time
// after 2038 is brought back to the commit's, so it draws no warning.
TEST_F(SourceDateEpochTest, OlderFilesKeepTheirTimeInUtc) {
  // The cases below go through the rule as the earlier of the file's time and 1400000000. A
  // negative time is before the range: it gives 0 and is the one case reported as out of range.
  DateRule rule = DateRuleFrom("1400000000");
  const struct {
    std::time_t moment;
    int32_t date;
  } cases[] = {{1300000000, 1300000000}, {1400000001, 1400000000}, {2208988800, 1400000000}, {-5, 0}};
  for (const auto& c : cases) {
    bool in_range = false;
    EXPECT_EQ(FileDateValue(c.moment, rule, &in_range), c.date) << c.moment;
    EXPECT_EQ(in_range, c.moment >= 0) << c.moment;
  }
  ProjectFixture project;
  SetModificationTime(project.dir() / "files/readme.txt", 1300000000);
  // Without the rule this zone would give 1300010800, as local time.
  EXPECT_NE(FilesSection(LoadProject(project.dir(), {}, {}, rule)).find("readme.txt\t9\t1300000000"),
            std::string::npos);
  EXPECT_FALSE(DateRuleFrom("").source_date_epoch.has_value()) << "empty counts as not set";
  // Blanks and line ends behind the number are dropped, as a value read from a file may carry
  // them.
  EXPECT_EQ(DateRuleFrom("1400000000 \r\n").source_date_epoch, std::optional<std::time_t>(1400000000));
}

TEST_F(SourceDateEpochTest, AValueThatIsNoCountOfSecondsIsRefused) {
  ProjectFixture project;
  // A sign, an exponent and a blank between digits are refused, and so is the last value, whose
  // twenty nines don't fit into 64 bits.
  for (const char* value : {"yesterday", "-1", "17e8", "17 00", "99999999999999999999"}) {
    setenv("SOURCE_DATE_EPOCH", value, 1);
    std::vector<uint8_t> bytes;
    // Refused as bad input with its own exit code; the variable is not ignored in favour of the
    // files' own times.
    EXPECT_EQ(BuildAt(project, 1000000000, "RQT-3", &bytes), kExitBadInput) << value;
    EXPECT_NE(err_.str().find("SOURCE_DATE_EPOCH is \"" + std::string(value) + "\", not a count of seconds"),
              std::string::npos)
        << err_.str();
  }
}

TEST_F(FilesSectionTest, AWrittenSectionIsUsedAsWritten) {
  ProjectFixture project;
  // The date 42 matches no real file time, so it survives only if the section isn't generated
  // again.
  const std::string settings = "[settings]\r\nLanguages = en\r\n\r\n[files]\r\nreadme.txt\t9\t42";
  project.Write("settings.txt", settings);
  Project loaded = LoadProject(project.dir());
  EXPECT_FALSE(loaded.files_section_generated);
  EXPECT_EQ(std::string(loaded.settings.begin(), loaded.settings.end()), settings);
  // The fixture's other files are not in the written section, so they are not taken in.
  ASSERT_EQ(loaded.files.size(), 1u);
  EXPECT_EQ(loaded.files[0].relative_path, "readme.txt");
}

}  // namespace
}  // namespace rq::test
