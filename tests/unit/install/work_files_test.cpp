// The work directory and the files the run writes into it: made private and
// held, each file held from its write and read back only through that handle,
// and only the run's own names removed at the end.
#include "install/work_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "base/utf8.h"
#include "config/installer_files.h"
#include "install/configuration_steps.h"
#include "install/extraction.h"
#include "install/work_directory.h"
#include "payload/payload_container.h"
#include "tests/unit/payload/recording_file_system.h"
#include "tests/unit/support/payload_fixture.h"
#include "tests/unit/support/session_fixture.h"

namespace rq {
namespace {

using test::CrLfLines;
using test::StoredArchive;

class WorkFilesTest : public ::testing::Test, protected test::SessionFixture<test::RecordingFileSystem> {
 protected:
  WorkFilesTest() {
    mkdir(temp_.PosixJoin("inst").c_str(), 0755);
    const std::string settings =
        CrLfLines({"[settings]", "ApplicationTitle = Tool", "Languages = en", "", "[files]", "a.txt\t5\t0"});
    const std::string language =
        CrLfLines({"[header]", "Language = English", "[install]", "InstallTitle = Tool Setup"});
    test::WriteBytes(temp_.PosixJoin("setup.exe"),
                     test::InstallerFile("MZ", {StoredArchive({settings}), StoredArchive({language}),
                                                StoredArchive({"AAAAA"}), StoredArchive({"MZ uninstaller"})}));
    session_.installer_file = FileHandle(files_, files_.Open(temp_.Join("setup.exe"), kAccessRead, kShareRead,
                                                             Disposition::kOpenExisting, kFlagNone));
    session_.installer_end = LocatePayload(files_, session_.installer_file.Get());
    session_.work_directory = temp_.Join("work");
  }

  std::string Work(const std::string& name) const { return temp_.PosixJoin("work/" + name); }
  int OpensOf(const std::string& name) const {
    int opens = 0;
    for (const test::OpenCall& call : files_.opens) opens += call.path == JoinPath(session_.work_directory, Utf8ToText(name));
    return opens;
  }
  // Someone else renames the file away and puts another in its place, as a
  // same-user program beside an elevated installer could on Windows, where
  // the handle held without delete sharing now forbids it.
  void Replace(const std::string& name, const std::string& bytes) {
    ASSERT_EQ(std::rename(Work(name).c_str(), temp_.PosixJoin(name + ".moved").c_str()), 0);
    test::WriteBytes(Work(name), bytes);
  }
};

TEST_F(WorkFilesTest, DirectoryIsPrivateAndHeldAndOnlyTheRunsNamesGo) {
  ASSERT_TRUE(MakeWorkDirectory(session_));
  struct stat st;
  ASSERT_EQ(stat(Work("").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_TRUE(session_.work_directory_hold.IsOpen());
  EXPECT_FALSE(MakeWorkDirectory(session_)) << "an existing directory is not the run's own";

  ASSERT_TRUE(ExtractSettingsBlock(session_) && LoadSettingsFile(session_) && LoadLanguageBlock(session_));
  test::WriteBytes(Work("planted.txt"), "theirs");
  RemoveWorkDirectory(session_);
  EXPECT_FALSE(session_.work_directory_hold.IsOpen());
  EXPECT_EQ(test::ReadBytes(Work("planted.txt")), "theirs");
  for (const char* name : {"settings.txt", "en.lng", "temp.pack"}) EXPECT_FALSE(test::Exists(Work(name))) << name;
  std::remove(Work("planted.txt").c_str());
  RemoveWorkDirectory(session_);
  EXPECT_FALSE(test::Exists(Work("")));
}

TEST_F(WorkFilesTest, EachFileIsOpenedOnceSharedOnlyForReadingAndHeld) {
  ASSERT_TRUE(MakeWorkDirectory(session_));
  ASSERT_TRUE(ExtractSettingsBlock(session_) && LoadSettingsFile(session_) && LoadLanguageBlock(session_));
  LoadLanguage(session_, 0);
  session_.settings.Set(u"InstallDirectoryName", temp_.Join("inst"));
  ASSERT_TRUE(ExtractFiles(session_));
  ASSERT_TRUE(ExtractUninstaller(session_));
  EXPECT_EQ(OpensOf("settings.txt"), 1);
  EXPECT_EQ(OpensOf("en.lng"), 1);
  EXPECT_EQ(OpensOf("temp.pack"), 3) << "one creation for each of blocks 1, 2 and 4";
  for (const test::OpenCall& call : files_.opens) {
    if (call.path.compare(0, session_.work_directory.size(), session_.work_directory) != 0) continue;
    EXPECT_EQ(call.share, kShareRead) << TextToUtf8(call.path);
    EXPECT_EQ(call.disposition, Disposition::kCreateAlways) << TextToUtf8(call.path);
  }
  ASSERT_EQ(session_.work_files.size(), 2u);
  for (const Session::WorkFile& held : session_.work_files) EXPECT_TRUE(held.file.IsOpen()) << TextToUtf8(held.name);
  EXPECT_FALSE(test::Exists(Work("temp.pack")));
  RemoveWorkDirectory(session_);
}

// What the steps read is what the run wrote, whatever now lies under the name.
TEST_F(WorkFilesTest, FileReplacedUnderItsNameIsNotWhatTheRunReads) {
  ASSERT_TRUE(MakeWorkDirectory(session_));
  ASSERT_TRUE(ExtractSettingsBlock(session_));
  Replace("settings.txt", CrLfLines({"[settings]", "ApplicationTitle = Evil", "Languages = en", "", "[files]",
                                     "evil.txt\t5\t0"}));
  ASSERT_TRUE(LoadSettingsFile(session_));
  EXPECT_EQ(session_.settings.Get(u"ApplicationTitle"), u"Tool");

  ASSERT_TRUE(LoadLanguageBlock(session_));
  ASSERT_EQ(session_.languages.size(), 1u);
  Replace("en.lng", CrLfLines({"[header]", "Language = Evil", "[install]", "InstallTitle = Evil Setup"}));
  LoadLanguage(session_, 0);
  EXPECT_EQ(session_.strings.Get(u"InstallTitle"), u"Tool Setup");

  session_.settings.Set(u"InstallDirectoryName", temp_.Join("inst"));
  ASSERT_TRUE(ExtractFiles(session_));
  EXPECT_EQ(test::ReadBytes(temp_.PosixJoin("inst/a.txt")), "AAAAA");
  EXPECT_FALSE(test::Exists(temp_.PosixJoin("inst/evil.txt")));
  RemoveWorkDirectory(session_);
}

// A block whose copy comes up short (a full drive) fails its step, and the
// part of the copy that this run wrote goes with it; a block of length 0
// writes no copy, and a "temp.pack" that someone else put there stays.
TEST_F(WorkFilesTest, BlockCopyThatCameUpShortIsRemoved) {
  ASSERT_TRUE(MakeWorkDirectory(session_));
  files_.write_limit = 3;
  EXPECT_FALSE(ExtractSettingsBlock(session_));
  files_.write_limit = UINT32_MAX;
  EXPECT_FALSE(test::Exists(Work("temp.pack")));

  test::WriteBytes(temp_.PosixJoin("empty.exe"), test::InstallerFile("MZ", {""}));
  session_.installer_file = FileHandle(files_, files_.Open(temp_.Join("empty.exe"), kAccessRead, kShareRead,
                                                           Disposition::kOpenExisting, kFlagNone));
  session_.installer_end = LocatePayload(files_, session_.installer_file.Get());
  test::WriteBytes(Work("temp.pack"), "theirs");
  EXPECT_FALSE(ExtractSettingsBlock(session_));
  EXPECT_EQ(test::ReadBytes(Work("temp.pack")), "theirs");
  std::remove(Work("temp.pack").c_str());
  RemoveWorkDirectory(session_);
}

// The list's identifiers are its words between runs of spaces, paired with
// the language block's entries in order.
TEST_F(WorkFilesTest, LanguageIdentifiersAreTheListsWordsBetweenRunsOfSpaces) {
  const std::string settings = CrLfLines({"[settings]", "Languages =  en   de  ", "", "[files]"});
  auto language = [](const std::string& name) { return CrLfLines({"[header]", "Language = " + name}); };
  test::WriteBytes(temp_.PosixJoin("two.exe"),
                   test::InstallerFile("MZ", {StoredArchive({settings}),
                                              StoredArchive({language("English"), language("Deutsch")})}));
  session_.installer_file = FileHandle(files_, files_.Open(temp_.Join("two.exe"), kAccessRead, kShareRead,
                                                           Disposition::kOpenExisting, kFlagNone));
  session_.installer_end = LocatePayload(files_, session_.installer_file.Get());
  ASSERT_TRUE(MakeWorkDirectory(session_));
  ASSERT_TRUE(ExtractSettingsBlock(session_) && LoadSettingsFile(session_) && LoadLanguageBlock(session_));
  ASSERT_EQ(session_.languages.size(), 2u);
  EXPECT_EQ(session_.languages[0].identifier, u"en");
  EXPECT_EQ(session_.languages[0].display_name, u"English");
  EXPECT_EQ(session_.languages[1].identifier, u"de");
  EXPECT_EQ(session_.languages[1].display_name, u"Deutsch");
  RemoveWorkDirectory(session_);
}

// Two identifiers that name one file ("en" twice): the later write replaces
// the file the run holds, which would otherwise refuse it.
TEST_F(WorkFilesTest, SameNameWrittenAgainReplacesTheHeldFile) {
  ASSERT_TRUE(MakeWorkDirectory(session_));
  ASSERT_TRUE(ExtractSettingsBlock(session_));
  test::WriteBytes(temp_.PosixJoin("two.pack"), StoredArchive({"first", "second"}));
  ASSERT_TRUE(session_.pack.OpenPack(temp_.Join("two.pack")));
  ASSERT_TRUE(WriteWorkFile(session_, u"en.lng"));
  ASSERT_TRUE(WriteWorkFile(session_, u"en.lng"));
  session_.pack.ClosePack();
  ASSERT_EQ(session_.work_files.size(), 2u);  // settings.txt and one language file
  TextFile file = ReadWorkFile(session_, u"en.lng");
  EXPECT_EQ(file.ReadTextLine(), u"second");
  file.CloseFile();
  RemoveWorkDirectory(session_);
}

}  // namespace
}  // namespace rq
