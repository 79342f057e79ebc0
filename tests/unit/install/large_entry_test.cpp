// Entries too large to be held whole: decoded into a new file beside the
// target, which replaces the target only when the entry came out whole. A
// broken entry leaves the target byte for byte as it was and no file behind.
#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "base/utf8.h"
#include "install/entry_writer.h"
#include "install/extraction.h"
#include "install/session.h"
#include "platform/posix/posix_file_system.h"
#include "tests/unit/support/fake_desktop.h"
#include "tests/unit/support/fake_environment.h"
#include "tests/unit/support/fake_shell.h"
#include "tests/unit/support/payload_fixture.h"
#include "tests/unit/support/temp_dir.h"
#include "tools/mkinstaller/compressor/compressor.h"

namespace rq {
namespace {

// Just above the size that is still decoded whole: lines that repeat, with a
// counter, so that the stream has matches near and far and its parts differ.
const std::string& LargeData() {
  static const std::string data = [] {
    std::string text;
    for (uint32_t i = 0; text.size() < PackReader::kWholeEntryLimit + 300000; ++i) {
      text += "entry line " + std::to_string(i % 977) + " of a large file, number " + std::to_string(i) + "\n";
    }
    return text;
  }();
  return data;
}

const std::string& LargeStream() {
  static const std::string stream = [] {
    const std::string& data = LargeData();
    const std::vector<uint8_t> packed =
        CompressPackStream(reinterpret_cast<const uint8_t*>(data.data()), data.size(), 1);
    return std::string(packed.begin(), packed.end());
  }();
  return stream;
}

uint32_t Size(const std::string& s) { return static_cast<uint32_t>(s.size()); }

std::vector<std::string> Listing(const std::string& dir) {
  std::vector<std::string> names;
  DIR* d = opendir(dir.c_str());
  for (dirent* e = d ? readdir(d) : nullptr; e != nullptr; e = readdir(d)) {
    const std::string name = e->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  if (d) closedir(d);
  std::sort(names.begin(), names.end());
  return names;
}

class LargeEntry : public ::testing::Test {
 protected:
  LargeEntry() { session_.settings.Set(u"InstallDirectoryName", Utf8ToText(temp_.path())); }
  // The archive in its own directory, so that the target's directory holds
  // nothing but what the writer leaves there.
  void OpenArchive(const std::string& archive) {
    test::WriteBytes(pack_dir_.PosixJoin("temp.pack"), archive);
    ASSERT_TRUE(session_.pack.OpenPack(pack_dir_.Join("temp.pack")));
  }
  void OpenLog() {
    session_.install_log = TextFile::Open(files_, pack_dir_.Join("log.txt"), kAccessReadWrite, kShareRead,
                                          Disposition::kOpenAlways);
    ASSERT_TRUE(session_.install_log.IsOpen());
  }
  std::string CloseLog() {
    session_.install_log.CloseFile();
    return test::ReadBytes(pack_dir_.PosixJoin("log.txt"));
  }
  Text Target(const std::string& name) const { return Utf8ToText(temp_.path()) + u"\\" + Utf8ToText(name); }
  std::string Recorded(const std::string& name) const {
    std::string path = temp_.path() + "/" + name;
    for (char& c : path) c = c == '/' ? '\\' : c;
    return "CreatedFile\t" + path + "\r\n";
  }

  test::TempDir temp_;
  test::TempDir pack_dir_;
  PosixFileSystem files_;
  test::FakeEnvironment env_;
  test::FakeDesktop desktop_;
  test::FakeShell shell_;
  Platform platform_{files_, env_, desktop_, shell_};
  Session session_{platform_};
};

TEST_F(LargeEntry, CompressedAndStoredEntriesRoundTripAndTheNextEntryFollows) {
  ASSERT_GT(Size(LargeData()), PackReader::kWholeEntryLimit);
  ASSERT_LT(Size(LargeStream()), Size(LargeData()));
  OpenArchive(test::RawEntry(Size(LargeData()), Size(LargeStream()), LargeStream()) +
              test::RawEntry(Size(LargeData()), Size(LargeData()), LargeData()) + test::StoredArchive({"small"}));
  OpenLog();
  ASSERT_TRUE(WritePackEntry(session_, Target("packed.txt"), 1300000000, WriteWhen::kAlways, LogCreation::kAsCreated));
  ASSERT_TRUE(WritePackEntry(session_, Target("stored.txt"), 0, WriteWhen::kAlways, LogCreation::kNotLogged));
  ASSERT_TRUE(WritePackEntry(session_, Target("small.txt"), 0, WriteWhen::kAlways, LogCreation::kNotLogged));
  EXPECT_TRUE(test::ReadBytes(temp_.PosixJoin("packed.txt")) == LargeData());
  EXPECT_TRUE(test::ReadBytes(temp_.PosixJoin("stored.txt")) == LargeData());
  EXPECT_EQ(test::ReadBytes(temp_.PosixJoin("small.txt")), "small");
  EXPECT_EQ(Listing(temp_.path()), (std::vector<std::string>{"packed.txt", "small.txt", "stored.txt"}));
  EXPECT_EQ(GetFileModifiedDate(files_, env_, Target("packed.txt")), 1300000000);
  EXPECT_EQ(CloseLog(), Recorded("packed.txt"));
}

// Each broken entry fails its write; the existing target keeps its bytes, no
// new file stays beside it, nothing is recorded, and the entry after it is
// still paired with the next write.
TEST_F(LargeEntry, BrokenEntriesLeaveTheTargetAsItWasAndNoFileBehind) {
  const std::string& good = LargeStream();
  std::string bad_checksum = good;
  bad_checksum[6] = static_cast<char>(bad_checksum[6] ^ 0x10);
  std::string malformed = good;  // no checksum, and an end marker halfway
  for (int i = 6; i < 10; ++i) malformed[i] = 0;
  for (size_t i = good.size() / 2 & ~size_t{3}; i < good.size() / 2 + 8; ++i) malformed[i] = 0;
  const uint32_t unpacked = Size(LargeData());

  const struct {
    const char* what;
    std::string entry;
  } kCases[] = {
      {"bad checksum", test::RawEntry(unpacked, Size(good), bad_checksum)},
      {"cut stream", test::RawEntry(unpacked, Size(good) / 2, good.substr(0, good.size() / 2))},
      {"malformed stream", test::RawEntry(unpacked, Size(malformed), malformed)},
      {"header size differs", test::RawEntry(unpacked + 1, Size(good), good)},
      {"stored data cut by the archive's end", test::RawEntry(unpacked, unpacked, LargeData().substr(0, 5000))},
  };
  for (const auto& broken : kCases) {
    SCOPED_TRACE(broken.what);
    test::WriteBytes(temp_.PosixJoin("target.bin"), "the installed file as it was");
    const bool cut_archive = std::string(broken.what).find("archive's end") != std::string::npos;
    OpenArchive(broken.entry + (cut_archive ? "" : test::StoredArchive({"after"})));
    OpenLog();
    FileHandle hold;
    EXPECT_FALSE(WritePackEntry(session_, Target("target.bin"), 1300000000, WriteWhen::kAlways, LogCreation::kAsCreated,
                                &hold));
    EXPECT_FALSE(hold.IsOpen());
    EXPECT_EQ(test::ReadBytes(temp_.PosixJoin("target.bin")), "the installed file as it was");
    EXPECT_EQ(Listing(temp_.path()), std::vector<std::string>{"target.bin"});
    EXPECT_EQ(CloseLog(), "");
    if (!cut_archive) {
      EXPECT_TRUE(WritePackEntry(session_, Target("after.txt"), 0, WriteWhen::kAlways, LogCreation::kNotLogged));
      EXPECT_EQ(test::ReadBytes(temp_.PosixJoin("after.txt")), "after");
      std::remove(temp_.PosixJoin("after.txt").c_str());
    }
    session_.pack.ClosePack();
    test::WriteBytes(pack_dir_.PosixJoin("log.txt"), "");
  }
}

// An unchanged file is passed over: its large entry is not decoded, and the
// line after it gets its own entry.
TEST_F(LargeEntry, UnchangedFilePassesOverItsEntry) {
  test::WriteBytes(temp_.PosixJoin("same.bin"), LargeData());
  ASSERT_TRUE(SetFileModifiedDate(files_, env_, Target("same.bin"), 1300000100));
  std::string damaged = LargeStream();  // were it decoded, it would fail
  damaged[6] = static_cast<char>(damaged[6] ^ 1);
  OpenArchive(test::RawEntry(Size(LargeData()), Size(damaged), damaged) + test::StoredArchive({"next"}));
  EXPECT_TRUE(ExtractFileEntry(session_, Target("same.bin"), static_cast<int32_t>(Size(LargeData())), 1300000000));
  EXPECT_TRUE(ExtractFileEntry(session_, Target("next.txt"), 4, 0));
  EXPECT_EQ(test::ReadBytes(temp_.PosixJoin("next.txt")), "next");
}

// A large entry can't be compared in memory: not even a file of its size stays
// when it is not to be written always; it is written over, and held.
TEST_F(LargeEntry, ExistingFileOfTheEntrysSizeIsWrittenOver) {
  const std::string same_size(LargeData().size(), 'x');
  test::WriteBytes(temp_.PosixJoin("tool.exe"), same_size);
  OpenArchive(test::RawEntry(Size(LargeData()), Size(LargeStream()), LargeStream()) + test::StoredArchive({"next"}));
  FileHandle hold;
  EXPECT_TRUE(WritePackEntry(session_, Target("tool.exe"), 0, WriteWhen::kUnlessSameBytes, LogCreation::kAsCreated,
                             &hold));
  EXPECT_TRUE(hold.IsOpen());
  EXPECT_TRUE(test::ReadBytes(temp_.PosixJoin("tool.exe")) == LargeData());
  EXPECT_TRUE(WritePackEntry(session_, Target("next.txt"), 0, WriteWhen::kAlways, LogCreation::kNotLogged));
  EXPECT_EQ(test::ReadBytes(temp_.PosixJoin("next.txt")), "next");
}

}  // namespace
}  // namespace rq
