// The application files and the uninstaller coming out of blocks 3 and 4 into a
// real installation directory, under the update rule.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/utf8.h"
#include "config/installer_files.h"
#include "install/extraction.h"
#include "install/file_ops.h"
#include "install/session.h"
#include "payload/payload_container.h"
#include "platform/posix/posix_file_system.h"
#include "tests/unit/payload/recording_file_system.h"
#include "tests/unit/support/fake_desktop.h"
#include "tests/unit/support/fake_environment.h"
#include "tests/unit/support/fake_shell.h"
#include "tests/unit/support/payload_fixture.h"
#include "tests/unit/support/session_fixture.h"
#include "tests/unit/support/temp_dir.h"

namespace rq {
namespace {

using test::CrLfLines;
using test::StoredArchive;

constexpr DateValue kPackaged = 1300000000;

// A drive that holds only `room` bytes more: writes to files opened below
// `full_directory` stop there, while the work directory elsewhere has space.
class FullDriveFileSystem : public test::RecordingFileSystem {
 public:
  Handle Open(const Text& path, unsigned access, unsigned share, Disposition disposition,
              unsigned flags) override {
    return OnDrive(path, RecordingFileSystem::Open(path, access, share, disposition, flags));
  }
  Handle OpenBelow(Handle root, const Text& root_path, const Text& path, unsigned access, unsigned share,
                   Disposition disposition) override {
    return OnDrive(path, RecordingFileSystem::OpenBelow(root, root_path, path, access, share, disposition));
  }
  Handle OnDrive(const Text& path, Handle h) {
    if (h != nullptr && !full_directory.empty() && path.compare(0, full_directory.size(), full_directory) == 0) {
      on_full_drive_.push_back(h);
    }
    return h;
  }
  bool Write(Handle file, const void* data, uint32_t size, uint32_t* done) override {
    bool full = false;
    for (Handle h : on_full_drive_) full = full || h == file;
    if (!full || size <= room) return RecordingFileSystem::Write(file, data, size, done);
    RecordingFileSystem::Write(file, data, room, done);
    return false;
  }
  void Close(Handle file) override {
    for (Handle& h : on_full_drive_) h = h == file ? nullptr : h;
    RecordingFileSystem::Close(file);
  }

  Text full_directory;
  uint32_t room = 0;

 private:
  std::vector<Handle> on_full_drive_;
};

class Extraction : public ::testing::Test, protected test::SessionFixture<FullDriveFileSystem> {
 protected:
  Extraction() {
    mkdir(temp_.PosixJoin("inst").c_str(), 0755);
    mkdir(temp_.PosixJoin("work").c_str(), 0755);
    session_.work_directory = temp_.Join("work");
    session_.settings.Set(u"InstallDirectoryName", temp_.Join("inst"));
    session_.settings.Set(u"ExecutableFileName", u"App.exe");
  }

  // settings.txt with these lines after "[files]", and an installer whose files
  // and uninstaller blocks are given, positioned as the run leaves it: on block 3.
  void Prepare(const std::vector<std::string>& file_lines, const std::string& files_block,
               const std::string& uninstaller_block = StoredArchive({"UNINSTALLER"})) {
    std::vector<std::string> lines = {"[settings]", "Languages = en", "", "[files]"};
    lines.insert(lines.end(), file_lines.begin(), file_lines.end());
    test::WriteBytes(temp_.PosixJoin("work/settings.txt"), CrLfLines(lines));
    HoldWorkFile("settings.txt");
    PrepareInstaller(files_block, uninstaller_block);
  }
  // Without `tail_blocks` the payload ends after block 2.
  void PrepareInstaller(const std::string& files_block, const std::string& uninstaller_block,
                        bool tail_blocks = true) {
    std::vector<std::string> blocks = {StoredArchive({"settings"}), StoredArchive({"language"})};
    if (tail_blocks) {
      blocks.push_back(files_block);
      blocks.push_back(uninstaller_block);
    }
    test::WriteBytes(temp_.PosixJoin("setup.exe"), test::InstallerFile("MZ stub", blocks));
    session_.installer_file =
        FileHandle(files_, files_.Open(temp_.Join("setup.exe"), kAccessRead, kShareRead,
                                       Disposition::kOpenExisting, kFlagNone));
    ASSERT_TRUE(session_.installer_file.IsOpen());
    session_.installer_end = LocatePayload(files_, session_.installer_file.Get());
    ASSERT_TRUE(CopyPayloadBlock(files_, session_.installer_file.Get(), session_.installer_end, temp_.Join("block1")));
    ASSERT_TRUE(CopyPayloadBlock(files_, session_.installer_file.Get(), session_.installer_end, temp_.Join("block2")));
  }

  std::string CloseLog() {
    session_.install_log.CloseFile();
    std::string bytes = test::ReadBytes(temp_.PosixJoin("log.txt"));
    test::WriteBytes(temp_.PosixJoin("log.txt"), "");
    return bytes;
  }

  Text Target(const std::string& relative) const { return temp_.Join("inst") + u"\\" + Utf8ToText(relative); }
  std::string Installed(const std::string& relative) const { return temp_.PosixJoin("inst/" + relative); }
  // A recorded line as the log holds it: every "/" as "\".
  std::string Recorded(const std::string& kind, const std::string& relative) const {
    std::string path = temp_.path() + "/inst/" + relative;
    for (char& c : path) c = c == '/' ? '\\' : c;
    return kind + "\t" + path + "\r\n";
  }
  DateValue DateOf(const std::string& relative) { return GetFileModifiedDate(files_, env_, Target(relative)); }

};

const std::vector<std::string> kThreeLines = {"a.txt\t5\t1300000000", "sub/b.txt\t3\t0", "c.txt\t4\t1300000000"};
const std::vector<std::string> kThreeEntries = {"hello", "abc", "four"};

TEST_F(Extraction, FirstInstallationWritesDatesRecordsAndRemovesThePackCopy) {
  Prepare(kThreeLines, StoredArchive(kThreeEntries));
  OpenLog();
  ASSERT_TRUE(ExtractFiles(session_));
  EXPECT_EQ(test::ReadBytes(Installed("a.txt")), "hello");
  EXPECT_EQ(test::ReadBytes(Installed("sub/b.txt")), "abc");
  EXPECT_EQ(test::ReadBytes(Installed("c.txt")), "four");
  EXPECT_EQ(DateOf("a.txt"), kPackaged);
  EXPECT_EQ(CloseLog(), Recorded("CreatedFile", "a.txt") + Recorded("CreatedPath", "sub/") +
                            Recorded("CreatedFile", "sub/b.txt") + Recorded("CreatedFile", "c.txt"));
  EXPECT_FALSE(test::Exists(Installed("temp.pack")));
  // The uninstaller block is next, untouched.
  EXPECT_TRUE(ExtractUninstaller(session_));
  EXPECT_EQ(test::ReadBytes(Installed("App_uninstall.exe")), "UNINSTALLER");
}

TEST_F(Extraction, SecondInstallationRewritesNothingUnchangedAndStaysPaired) {
  Prepare(kThreeLines, StoredArchive(kThreeEntries));
  ASSERT_TRUE(ExtractFiles(session_));
  // Same sizes and dates but other bytes show whether a file was rewritten;
  // c.txt now has another size and must get the third entry again.
  test::WriteBytes(Installed("a.txt"), "HELLO");
  SetFileModifiedDate(files_, env_, Target("a.txt"), kPackaged);
  test::WriteBytes(Installed("sub/b.txt"), "ABC");
  test::WriteBytes(Installed("c.txt"), "changed");

  PrepareInstaller(StoredArchive(kThreeEntries), StoredArchive({"UNINSTALLER"}));
  OpenLog();
  ASSERT_TRUE(ExtractFiles(session_));
  EXPECT_EQ(test::ReadBytes(Installed("a.txt")), "HELLO");
  EXPECT_EQ(test::ReadBytes(Installed("sub/b.txt")), "ABC");
  EXPECT_EQ(test::ReadBytes(Installed("c.txt")), "four");
  EXPECT_EQ(DateOf("c.txt"), kPackaged);
  EXPECT_EQ(CloseLog(), "");
}

// One file against the update rule: what is there before, what the line says.
struct RuleCase {
  const char* name;
  std::string existing;    // the file's bytes; its date is existing_date
  DateValue existing_date;
  int32_t size;            // as the line gives it
  DateValue date;
  bool rewritten;
  DateValue date_after;    // 0: only "not the packaged date" is checked
};

TEST_F(Extraction, UpdateRuleDecidesByExactSizeAndSignedDate) {
  const RuleCase cases[] = {
      {"same size, newer", "12345", kPackaged + 100, 5, kPackaged, false, kPackaged + 100},
      {"same size, same date", "12345", kPackaged, 5, kPackaged, false, kPackaged},
      {"packaged one second newer", "12345", kPackaged - 1, 5, kPackaged, true, kPackaged},
      {"other size, newer", "1234", kPackaged + 100, 5, kPackaged, true, kPackaged},
      {"no packaged date", "12345", 1000, 5, 0, false, 1000},
      {"negative date, same size", "12345", 1000, 5, -5, false, 1000},
      {"negative date, other size", "1234", 1000, 5, -5, true, 0},
  };
  for (const RuleCase& c : cases) {
    SCOPED_TRACE(c.name);
    test::WriteBytes(Installed("f.txt"), c.existing);
    ASSERT_TRUE(SetFileModifiedDate(files_, env_, Target("f.txt"), c.existing_date));
    test::WriteBytes(temp_.PosixJoin("entries.pack"), StoredArchive({"fresh", "next!"}));
    ASSERT_TRUE(session_.pack.OpenPack(temp_.Join("entries.pack")));
    OpenLog();

    EXPECT_TRUE(ExtractFileEntry(session_, Target("f.txt"), c.size, c.date));
    EXPECT_EQ(test::ReadBytes(Installed("f.txt")), c.rewritten ? "fresh" : c.existing);
    if (c.date_after != 0) {
      EXPECT_EQ(DateOf("f.txt"), c.date_after);
    } else {
      EXPECT_NE(DateOf("f.txt"), c.date);
    }
    EXPECT_EQ(CloseLog(), "");  // an existing file is never recorded as created
    // Skipped or written, the line's entry is used up.
    const uint8_t* next = session_.pack.NextPackEntry();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(next), session_.pack.PackEntrySize()), "next!");
    session_.pack.ClosePack();
  }
}

TEST_F(Extraction, DirectoryTargetFailsWithoutTakingItsEntry) {
  mkdir(Installed("taken").c_str(), 0755);
  test::WriteBytes(temp_.PosixJoin("entries.pack"), StoredArchive({"x"}));
  ASSERT_TRUE(session_.pack.OpenPack(temp_.Join("entries.pack")));
  EXPECT_FALSE(ExtractFileEntry(session_, Target("taken"), 1, 0));
  EXPECT_NE(session_.pack.NextPackEntry(), nullptr);
}

TEST_F(Extraction, LineNamingADirectoryStopsTheStep) {
  mkdir(Installed("taken").c_str(), 0755);
  Prepare({"a.txt\t1\t0", "taken\t1\t0", "c.txt\t1\t0"}, StoredArchive({"A", "B", "C"}));
  OpenLog();
  EXPECT_FALSE(ExtractFiles(session_));
  EXPECT_EQ(test::ReadBytes(Installed("a.txt")), "A");
  EXPECT_FALSE(test::Exists(Installed("c.txt")));
  EXPECT_EQ(CloseLog(), Recorded("CreatedFile", "a.txt"));
  EXPECT_FALSE(test::Exists(Installed("temp.pack")));
}

TEST_F(Extraction, EntriesBeyondTheLinesAreNotInstalled) {
  Prepare({"a.txt\t1\t0"}, StoredArchive({"A", "B", "C"}));
  EXPECT_TRUE(ExtractFiles(session_));
  EXPECT_EQ(test::ReadBytes(Installed("a.txt")), "A");
  EXPECT_TRUE(ExtractUninstaller(session_));
  EXPECT_EQ(test::ReadBytes(Installed("App_uninstall.exe")), "UNINSTALLER");
}

TEST_F(Extraction, TooFewEntriesFailAtTheFirstLineThatNeedsWriting) {
  // b.txt is skipped by the rule and passes without an entry; c.txt needs one.
  test::WriteBytes(Installed("b.txt"), "b");
  Prepare({"a.txt\t1\t0", "b.txt\t1\t0", "c.txt\t1\t0"}, StoredArchive({"A"}));
  EXPECT_FALSE(ExtractFiles(session_));
  EXPECT_EQ(test::ReadBytes(Installed("a.txt")), "A");
  EXPECT_EQ(test::ReadBytes(Installed("b.txt")), "b");
  EXPECT_FALSE(test::Exists(Installed("c.txt")));
  EXPECT_FALSE(test::Exists(Installed("temp.pack")));
}

TEST_F(Extraction, EmptyLinesTakeNoEntryAndTheNextSectionEndsTheList) {
  Prepare({"a.txt\t1\t0", "", "   ", " b.txt\t1\t0 ", "[later]", "c.txt\t1\t0"}, StoredArchive({"A", "B", "C"}));
  EXPECT_TRUE(ExtractFiles(session_));
  EXPECT_EQ(test::ReadBytes(Installed("a.txt")), "A");
  EXPECT_EQ(test::ReadBytes(Installed("b.txt")), "B");
  EXPECT_FALSE(test::Exists(Installed("c.txt")));
}

TEST_F(Extraction, NothingToExtractIsSuccessAndLeavesTheNextBlockInPlace) {
  struct Case {
    const char* name;
    bool empty_block;
    bool settings_file;
    bool files_section;
  };
  const Case cases[] = {
      {"files block of length 0", true, true, true},
      {"no [files] section", false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string block = c.empty_block ? std::string() : StoredArchive({"A"});
    Prepare({"a.txt\t1\t0"}, block);
    if (!c.settings_file) std::remove(temp_.PosixJoin("work/settings.txt").c_str());
    if (!c.files_section) test::WriteBytes(temp_.PosixJoin("work/settings.txt"), CrLfLines({"[settings]", "a.txt\t1\t0"}));

    EXPECT_TRUE(ExtractFiles(session_));
    EXPECT_FALSE(test::Exists(Installed("a.txt")));
    EXPECT_FALSE(test::Exists(Installed("temp.pack")));
    EXPECT_TRUE(ExtractUninstaller(session_));
    std::remove(Installed("App_uninstall.exe").c_str());
  }
}

// An installer ended midway (killed while it wrote a large entry) leaves its
// pack copy and the entry's new file; no log names them. A later run replaces
// the copy, also when it has no files to copy, and removes the new files of
// each target it writes, and only those.
TEST_F(Extraction, LeftoversOfAnEndedRunGoWithTheRunThatWritesTheirTarget) {
  const char* const stale[] = {"a.txt.rq123456.part", "A.TXT.rq-42.PART"};
  const char* const kept[] = {"a.txt.rq.part", "a.txt.rq12x.part", "a.txt.part", "b.txt.rq1.part", "xa.txt.rq1.part",
                              "a.txt.rq1.part.old"};
  for (const bool empty_block : {false, true}) {
    SCOPED_TRACE(empty_block ? "empty files block" : "files block");
    Prepare({"a.txt\t4\t0"}, empty_block ? std::string() : StoredArchive({"AAAA"}));
    test::WriteBytes(Installed("temp.pack"), "left by an earlier run");
    for (const char* name : stale) test::WriteBytes(Installed(name), "partial");
    for (const char* name : kept) test::WriteBytes(Installed(name), "someone's");

    EXPECT_TRUE(ExtractFiles(session_));
    EXPECT_FALSE(test::Exists(Installed("temp.pack")));
    for (const char* name : stale) EXPECT_EQ(test::Exists(Installed(name)), empty_block) << name;
    for (const char* name : kept) EXPECT_TRUE(test::Exists(Installed(name))) << name;
    for (const char* name : stale) std::remove(Installed(name).c_str());
    std::remove(Installed("a.txt").c_str());
  }
}

// Every other way the files can't be installed fails the step (nothing was
// installed, which is no success), and no pack copy is left behind.
TEST_F(Extraction, FilesBlockThatCantBeReadFailsAndLeavesNoPackCopy) {
  enum class Fault { kNoBlock, kPackCopyIsADirectory, kFullDrive, kNoSettingsFile };
  const struct {
    const char* name;
    Fault fault;
  } cases[] = {
      {"payload ends before the files block", Fault::kNoBlock},
      {"a directory named temp.pack", Fault::kPackCopyIsADirectory},
      {"pack copy cut short by a full drive", Fault::kFullDrive},
      {"settings.txt can't be opened", Fault::kNoSettingsFile},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Prepare({"a.txt\t4\t0"}, StoredArchive({"AAAA"}));
    if (c.fault == Fault::kNoBlock) PrepareInstaller("", "", false);
    if (c.fault == Fault::kPackCopyIsADirectory) mkdir(Installed("temp.pack").c_str(), 0755);
    if (c.fault == Fault::kFullDrive) files_.full_directory = temp_.Join("inst"), files_.room = 10;
    if (c.fault == Fault::kNoSettingsFile) session_.work_files.clear();
    OpenLog();

    EXPECT_FALSE(ExtractFiles(session_));
    files_.full_directory.clear();
    files_.refused_dispositions.clear();
    EXPECT_FALSE(test::Exists(Installed("a.txt")));
    EXPECT_EQ(CloseLog(), "");
    EXPECT_FALSE(session_.pack.NextPackEntry() != nullptr) << "the pack was left open";
    struct stat st;
    const bool pack_copy_left = stat(Installed("temp.pack").c_str(), &st) == 0 && S_ISREG(st.st_mode);
    EXPECT_FALSE(pack_copy_left);
    rmdir(Installed("temp.pack").c_str());
    // The uninstaller block still follows, for the roll-back.
    if (c.fault != Fault::kNoBlock) {
      EXPECT_TRUE(ExtractUninstaller(session_));
      EXPECT_EQ(test::ReadBytes(Installed("App_uninstall.exe")), "UNINSTALLER");
      std::remove(Installed("App_uninstall.exe").c_str());
    }
  }
}

// A "[files]" line whose path leaves the installation directory, however
// Windows reads it, fails the step before its file is written; the lines
// before it are installed as usual.
TEST_F(Extraction, TargetOutsideTheInstallationDirectoryFailsBeforeItIsWritten) {
  const char* const paths[] = {
      "../escaped.txt", "..\\escaped.txt", "sub/../../escaped.txt", "./a.txt", "sub//a.txt",
      "a.txt:stream", "nul.txt",
  };
  for (const char* path : paths) {
    SCOPED_TRACE(path);
    Prepare({"first.txt\t5\t0", std::string(path) + "\t5\t0"}, StoredArchive({"first", "other"}));
    EXPECT_FALSE(ExtractFiles(session_));
    EXPECT_EQ(test::ReadBytes(Installed("first.txt")), "first");
    EXPECT_FALSE(test::Exists(temp_.PosixJoin("escaped.txt")));
    EXPECT_FALSE(test::Exists(Installed("a.txt")));
    EXPECT_FALSE(test::Exists(Installed("temp.pack")));
    std::remove(Installed("first.txt").c_str());
  }
}

// A link below the installation directory, put there by whoever can write
// into it, would take the write (and the record that the uninstaller acts
// on) to the folder or file it points at.
TEST_F(Extraction, NothingIsWrittenThroughALinkBelowTheInstallationDirectory) {
  mkdir(temp_.PosixJoin("elsewhere").c_str(), 0755);
  test::WriteBytes(temp_.PosixJoin("victim.exe"), "victim");
  const struct {
    const char* name;
    const char* link;    // below inst/
    const char* points;  // below the temporary directory
    std::vector<std::string> lines;
    bool files_step;
  } cases[] = {
      {"a folder of a line", "docs", "elsewhere", {"docs/readme.txt\t5\t0"}, false},
      {"a deeper folder", "docs", "elsewhere", {"docs/sub/readme.txt\t5\t0"}, false},
      {"the file of a line", "readme.txt", "victim.exe", {"readme.txt\t5\t0"}, false},
      {"the files block's copy", "temp.pack", "victim.exe", {}, false},
      {"the uninstaller", "App_uninstall.exe", "victim.exe", {}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    symlink(temp_.PosixJoin(c.points).c_str(), Installed(c.link).c_str());
    Prepare(c.lines, StoredArchive({"write"}));
    OpenLog();
    EXPECT_EQ(ExtractFiles(session_), c.files_step);
    if (c.files_step) {
      EXPECT_FALSE(ExtractUninstaller(session_));
      EXPECT_TRUE(session_.uninstaller_path.empty()) << "the roll-back would start what the link leads to";
    }
    EXPECT_EQ(test::ReadBytes(temp_.PosixJoin("victim.exe")), "victim");
    EXPECT_FALSE(test::Exists(temp_.PosixJoin("elsewhere/readme.txt")));
    EXPECT_FALSE(test::Exists(temp_.PosixJoin("elsewhere/sub")));
    EXPECT_EQ(CloseLog(), "");
    if (!c.files_step) {
      // A failed files step is followed by the uninstaller, for the roll-back:
      // it must come from its own block, not from the files block.
      EXPECT_TRUE(ExtractUninstaller(session_));
      EXPECT_EQ(test::ReadBytes(Installed("App_uninstall.exe")), "UNINSTALLER");
      std::remove(Installed("App_uninstall.exe").c_str());
      session_.uninstaller_path.clear();
    }
    std::remove(Installed(c.link).c_str());
  }
}

// The copy of the files block is read through the handle that wrote it and is
// never opened again by name: nothing can swap it in between. So a copy that
// could no longer be opened by name installs all the same.
TEST_F(Extraction, PackCopyIsReadThroughTheHandleThatWroteIt) {
  Prepare({"a.txt\t4\t0"}, StoredArchive({"AAAA"}));
  files_.refused_dispositions = {Disposition::kOpenExisting};
  EXPECT_TRUE(ExtractFiles(session_));
  files_.refused_dispositions.clear();
  EXPECT_EQ(test::ReadBytes(Installed("a.txt")), "AAAA");
  int opens = 0;
  for (const test::OpenCall& call : files_.opens) {
    if (call.path != Target("temp.pack")) continue;
    ++opens;
    EXPECT_EQ(call.disposition, Disposition::kCreateAlways);
    EXPECT_EQ(call.share, kShareRead) << "others could write or delete it";
  }
  EXPECT_EQ(opens, 1);
  EXPECT_FALSE(test::Exists(Installed("temp.pack")));
}

TEST(ExecutableBaseName, TakesTheNamePartUpToItsFirstDot) {
  const struct {
    const char16_t* file_name;
    const char16_t* base;
  } cases[] = {
      {u"App.exe", u"App"},        {u" App.exe ", u"App"},     {u"App.setup.exe", u"App"},
      {u"sub\\App.exe", u"App"},   {u"sub/dir/App.exe", u"App"}, {u"bin\\My.Tool.exe", u"My"},
      {u"Tool", u"Tool"},          {u"", u""},                 {u"   ", u""},
      {u"dir.v2\\App", u"App"},    {u"sub\\", u""},            {u".hidden", u""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ExecutableBaseName(c.file_name), Text(c.base)) << TextToUtf8(c.file_name);
  }
}

TEST_F(Extraction, UninstallerIsWrittenBesideTheFilesAndRecorded) {
  Prepare({}, StoredArchive({}));
  OpenLog();
  ASSERT_TRUE(ExtractFiles(session_));
  ASSERT_TRUE(ExtractUninstaller(session_));
  EXPECT_EQ(session_.uninstaller_path, Target("App_uninstall.exe"));
  EXPECT_EQ(test::ReadBytes(Installed("App_uninstall.exe")), "UNINSTALLER");
  EXPECT_EQ(CloseLog(), Recorded("CreatedFile", "App_uninstall.exe"));
  EXPECT_FALSE(test::Exists(temp_.PosixJoin("work/temp.pack")));
}

// An uninstaller already there stays only when it is the block's byte for
// byte: one of the same size that someone else put there is written over, and
// recorded, as any other. Kept or written, it is held for the roll-back,
// shared only for reading.
TEST_F(Extraction, ExistingUninstallerStaysOnlyWhenItIsTheBlocksOwn) {
  const struct {
    const char* existing;
    bool recorded;
  } cases[] = {{"UNINSTALLER", false}, {"PLANTEDFILE", true}, {"old", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.existing);
    test::WriteBytes(Installed("App_uninstall.exe"), c.existing);
    Prepare({}, StoredArchive({}));
    ASSERT_TRUE(ExtractFiles(session_));
    OpenLog();
    files_.opens.clear();
    EXPECT_TRUE(ExtractUninstaller(session_));
    EXPECT_EQ(test::ReadBytes(Installed("App_uninstall.exe")), "UNINSTALLER");
    EXPECT_EQ(CloseLog(), c.recorded ? Recorded("CreatedFile", "App_uninstall.exe") : "");
    ASSERT_TRUE(session_.uninstaller_hold.IsOpen());
    ASSERT_FALSE(files_.opens.empty());
    EXPECT_EQ(files_.opens.back().path, Target("App_uninstall.exe"));
    EXPECT_EQ(files_.opens.back().access, kAccessRead);
    EXPECT_EQ(files_.opens.back().share, kShareRead) << "others could overwrite, rename or delete it";
    session_.uninstaller_hold.Close();
    session_.pack.ClosePack();
  }
}

// The roll-back starts only an uninstaller this run holds: not one written
// short, nor one that could not be written.
TEST_F(Extraction, UninstallerCutShortIsNotHeld) {
  const struct {
    const char* name;
    uint32_t room;  // on the installation drive
    bool directory_in_the_way;
    bool written;
  } cases[] = {
      {"written whole", UINT32_MAX, false, true},
      {"cut short by a full drive", 4, false, false},
      {"not written at all", UINT32_MAX, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.directory_in_the_way) mkdir(Installed("App_uninstall.exe").c_str(), 0755);
    Prepare({}, StoredArchive({}), StoredArchive({"UNINSTALLER"}));
    ASSERT_TRUE(ExtractFiles(session_));
    files_.full_directory = temp_.Join("inst");
    files_.room = c.room;
    EXPECT_EQ(ExtractUninstaller(session_), c.written);
    files_.full_directory.clear();
    EXPECT_EQ(session_.uninstaller_hold.IsOpen(), c.written);
    session_.uninstaller_hold.Close();
    std::remove(Installed("App_uninstall.exe").c_str());
    rmdir(Installed("App_uninstall.exe").c_str());
  }
}

// The program the success question starts is held from its writing on (or,
// when it is already there byte for byte, from then on); the other files are
// not. One of its size and date that differs is written over: the update rule
// would keep it, and an elevated run would start what another program put there.
TEST_F(Extraction, ProgramIsHeldFromItsWriting) {
  const struct {
    const char* name;
    const char16_t* executable;
    const char* existing;
    int opened_for_reading;  // the one that found it differs, then the hold
  } cases[] = {
      {"written", u"App.exe", nullptr, 1},
      {"already there, the same bytes", u"App.exe", "PROG", 1},
      {"planted, of its size and date", u"App.exe", "EVIL", 2},
      {"named with another case and slash", u"BIN/app.EXE", nullptr, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    session_.settings.Set(u"ExecutableFileName", c.executable);
    const std::string program = std::u16string(c.executable)[0] == u'B' ? "bin/App.exe" : "App.exe";
    mkdir(Installed("bin").c_str(), 0755);
    if (c.existing != nullptr) {
      test::WriteBytes(Installed(program), c.existing);
      ASSERT_TRUE(SetFileModifiedDate(files_, env_, Target(program), kPackaged));
    }
    Prepare({"other.txt\t5\t0", program + "\t4\t" + std::to_string(kPackaged)}, StoredArchive({"other", "PROG"}));
    files_.opens.clear();
    ASSERT_TRUE(ExtractFiles(session_));
    ASSERT_TRUE(session_.program_hold.IsOpen());
    EXPECT_EQ(test::ReadBytes(Installed(program)), "PROG");
    int held = 0;
    for (const test::OpenCall& call : files_.opens) {
      if (call.access != kAccessRead || call.share != kShareRead || call.disposition != Disposition::kOpenExisting) {
        continue;
      }
      if (call.path == Target(program)) ++held;
      EXPECT_NE(call.path, Target("other.txt"));
    }
    EXPECT_EQ(held, c.opened_for_reading);
    session_.program_hold.Close();
    session_.pack.ClosePack();
    std::remove(Installed(program).c_str());
    std::remove(Installed("other.txt").c_str());
  }
}

TEST_F(Extraction, EmptyExecutableNameGivesABareUninstallerName) {
  session_.settings.Set(u"ExecutableFileName", u"");
  Prepare({}, StoredArchive({}));
  ASSERT_TRUE(ExtractFiles(session_));
  ASSERT_TRUE(ExtractUninstaller(session_));
  EXPECT_EQ(test::ReadBytes(Installed("_uninstall.exe")), "UNINSTALLER");
}

TEST_F(Extraction, MissingUninstallerBlockFailsAndLeavesThePathEmpty) {
  Prepare({}, StoredArchive({}), std::string());
  ASSERT_TRUE(ExtractFiles(session_));
  EXPECT_FALSE(ExtractUninstaller(session_));
  EXPECT_TRUE(session_.uninstaller_path.empty());
}

TEST_F(Extraction, UninstallerBlockWithoutAnEntryFailsAfterNamingThePath) {
  // A block of bytes too short to hold an entry: the archive opens, no entry comes.
  Prepare({}, StoredArchive({}), "xy");
  ASSERT_TRUE(ExtractFiles(session_));
  EXPECT_FALSE(ExtractUninstaller(session_));
  EXPECT_EQ(session_.uninstaller_path, Target("App_uninstall.exe"));
  EXPECT_FALSE(test::Exists(Installed("App_uninstall.exe")));
  EXPECT_FALSE(test::Exists(temp_.PosixJoin("work/temp.pack")));
}

}  // namespace
}  // namespace rq
