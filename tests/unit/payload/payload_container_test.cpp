#include "payload/payload_container.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/unit/payload/recording_file_system.h"
#include "tests/unit/support/payload_fixture.h"
#include "tests/unit/support/temp_dir.h"

namespace rq {
namespace {

using test::Le32;
using test::RecordingFileSystem;

// An installer file: an executable image, bytes that must never be read (they
// would read as an absurd block length), the blocks, and the trailer.
struct InstallerImage {
  std::string bytes;
  int64_t payload_start = 0;
};

InstallerImage MakeInstaller(const std::vector<std::string>& blocks) {
  const std::string stub = "MZ executable image" + std::string("\xFF\xFF\xFF\x7F", 4);
  return {test::InstallerFile(stub, blocks), static_cast<int64_t>(stub.size())};
}

class PayloadContainerTest : public testing::Test {
 protected:
  ~PayloadContainerTest() override {
    if (installer_ != nullptr) files_.Close(installer_);
  }
  // Writes the installer file, opens it and locates its payload.
  void OpenInstaller(const std::string& bytes) {
    test::WriteBytes(dir_.PosixJoin("setup.exe"), bytes);
    installer_ = files_.Open(dir_.Join("setup.exe"), kAccessRead, kShareRead,
                             Disposition::kOpenExisting, kFlagNone);
    ASSERT_NE(installer_, nullptr);
    size_ = static_cast<int64_t>(bytes.size());
    end_ = LocatePayload(files_, installer_);
  }
  bool Copy(const std::string& name = "temp.pack") {
    return CopyPayloadBlock(files_, installer_, end_, dir_.Join(name));
  }
  int64_t Position() { return files_.Seek(installer_, 0, SeekFrom::kCurrent); }
  std::string Target(const std::string& name = "temp.pack") {
    return test::ReadBytes(dir_.PosixJoin(name));
  }
  bool TargetExists(const std::string& name = "temp.pack") {
    return test::Exists(dir_.PosixJoin(name));
  }

  test::TempDir dir_;
  RecordingFileSystem files_;
  FileSystem::Handle installer_ = nullptr;
  int64_t end_ = 0;
  int64_t size_ = 0;
};

TEST_F(PayloadContainerTest, CopiesTheFourBlocksInOrder) {
  const std::vector<std::string> blocks = {"settings block", std::string("lang\0uage", 9), "f",
                                           "uninstaller bytes"};
  InstallerImage image = MakeInstaller(blocks);
  OpenInstaller(image.bytes);
  EXPECT_EQ(Position(), image.payload_start);
  for (const std::string& block : blocks) {
    ASSERT_TRUE(Copy());
    EXPECT_EQ(Target(), block);
  }
  EXPECT_EQ(Position(), size_ - 4);  // on the trailer
  // The trailer then reads as a length with nothing after it.
  EXPECT_FALSE(Copy("after.pack"));
  EXPECT_FALSE(Copy("after.pack"));
  EXPECT_EQ(Position(), size_);
  EXPECT_FALSE(TargetExists("after.pack"));
}

TEST_F(PayloadContainerTest, ReplacesAnExistingTargetWhole) {
  test::WriteBytes(dir_.PosixJoin("temp.pack"), std::string(100, 'o'));
  OpenInstaller(MakeInstaller({"new", "b", "c", "d"}).bytes);
  ASSERT_TRUE(Copy());
  EXPECT_EQ(Target(), "new");
  ASSERT_FALSE(files_.opens.empty());
  const test::OpenCall& call = files_.opens.back();
  EXPECT_EQ(call.access, static_cast<unsigned>(kAccessReadWrite));
  EXPECT_EQ(call.share, static_cast<unsigned>(kShareRead));
  EXPECT_EQ(call.disposition, Disposition::kCreateAlways);
}

TEST_F(PayloadContainerTest, FallsBackToTruncatingAnExistingTarget) {
  test::WriteBytes(dir_.PosixJoin("temp.pack"), std::string(100, 'o'));
  OpenInstaller(MakeInstaller({"new", "b", "c", "d"}).bytes);
  files_.refused_dispositions = {Disposition::kCreateAlways};
  ASSERT_TRUE(Copy());
  EXPECT_EQ(Target(), "new");
  const test::OpenCall& call = files_.opens.back();
  EXPECT_EQ(call.access, static_cast<unsigned>(kAccessWrite));
  EXPECT_EQ(call.share, static_cast<unsigned>(kShareRead));
  EXPECT_EQ(call.disposition, Disposition::kTruncateExisting);
}

// Where a failed copy leaves the read position decides where the next block
// is read from.
TEST_F(PayloadContainerTest, ZeroLengthBlockStopsRightAfterItsLength) {
  InstallerImage image = MakeInstaller({"", "second", "c", "d"});
  OpenInstaller(image.bytes);
  EXPECT_FALSE(Copy());
  EXPECT_FALSE(TargetExists());
  EXPECT_EQ(Position(), image.payload_start + 4);
  ASSERT_TRUE(Copy());
  EXPECT_EQ(Target(), "second");
}

TEST_F(PayloadContainerTest, BlockPastTheEndStopsAtTheEnd) {
  std::string bytes = "exe" + Le32(1000) + "only ten b";
  bytes += Le32(14);
  OpenInstaller(bytes);
  EXPECT_EQ(Position(), 3);
  EXPECT_FALSE(Copy());
  EXPECT_FALSE(TargetExists());
  EXPECT_EQ(Position(), size_);
}

TEST_F(PayloadContainerTest, TargetThatCannotBeCreatedStopsAfterTheBlock) {
  InstallerImage image = MakeInstaller({"one", "two", "three", "four"});
  OpenInstaller(image.bytes);
  EXPECT_FALSE(Copy("missing-dir/temp.pack"));
  EXPECT_EQ(Position(), image.payload_start + 4 + 3);
  ASSERT_TRUE(Copy());
  EXPECT_EQ(Target(), "two");
}

// A full drive stops the copy; the next block is still found after this one,
// also when the copy stopped in the first of several pieces of the block.
TEST_F(PayloadContainerTest, ShortWriteFailsAndLeavesThePartialTarget) {
  for (const std::size_t size : {std::size_t{10}, std::size_t{5} << 19}) {
    SCOPED_TRACE(size);
    const std::string block = "0123" + std::string(size - 4, 'x');
    InstallerImage image = MakeInstaller({block, "two", "c", "d"});
    OpenInstaller(image.bytes);
    files_.write_limit = 4;
    EXPECT_FALSE(Copy());
    EXPECT_EQ(Target(), "0123");
    EXPECT_EQ(Position(), image.payload_start + 4 + static_cast<int64_t>(size));
    EXPECT_EQ(files_.open_files, 1);  // only the installer: the target was closed
    files_.write_limit = UINT32_MAX;
    ASSERT_TRUE(Copy());
    EXPECT_EQ(Target(), "two");
    files_.Close(installer_);
    installer_ = nullptr;
  }
}

// Trailers that do not describe a payload inside the file make the first copy fail.
TEST_F(PayloadContainerTest, TrailersPointingOutsideTheFile) {
  struct Case {
    const char* name;
    uint32_t trailer;
  } cases[] = {
      {"2^31", 0x80000000u},
      {"all ones: start inside the trailer", 0xFFFFFFFFu},
      {"minus four: start at the end", 0xFFFFFFFCu},
      {"larger than the file", 1000},
  };
  for (const Case& c : cases) {
    if (installer_ != nullptr) files_.Close(installer_);
    OpenInstaller("exe image" + Le32(5) + "block" + Le32(c.trailer));
    EXPECT_FALSE(Copy()) << c.name;
    EXPECT_FALSE(TargetExists()) << c.name;
    EXPECT_GE(Position(), size_) << c.name;
  }
}

// A 64-bit PE header whose security data directory names a certificate table
// at `table_offset`, `table_size` bytes long; padded to 512 bytes.
std::string SignedHeader(uint32_t table_offset, uint32_t table_size) {
  std::string header(512, '\0');
  header[0] = 'M';
  header[1] = 'Z';
  header.replace(0x3C, 4, Le32(64));
  header.replace(64, 4, std::string("PE\0\0", 4));
  const std::size_t optional = 64 + 4 + 20;
  header.replace(64 + 4 + 16, 2, std::string("\xF0\x00", 2));  // optional header size 240
  header.replace(optional, 2, std::string("\x0B\x02", 2));     // PE32+
  header.replace(optional + 108, 4, Le32(16));                  // data directories
  header.replace(optional + 112 + 4 * 8, 8, Le32(table_offset) + Le32(table_size));
  return header;
}

// A signing tool appends its certificate table behind the trailer; the payload
// is then found from the table's start, and the table is never read as payload.
TEST_F(PayloadContainerTest, SignedInstallerEndsWhereItsCertificateTableBegins) {
  const std::string table = "certificate table, 32 bytes long";
  std::string body = Le32(3) + "one" + Le32(3) + "two" + Le32(5) + "three" + Le32(4) + "four";
  body += Le32(static_cast<uint32_t>(body.size()));
  const uint32_t table_at = static_cast<uint32_t>(512 + body.size());
  OpenInstaller(SignedHeader(table_at, static_cast<uint32_t>(table.size())) + body + table);
  EXPECT_EQ(end_, table_at);
  EXPECT_EQ(Position(), 512);
  for (const char* block : {"one", "two", "three", "four"}) {
    ASSERT_TRUE(Copy());
    EXPECT_EQ(Target(), block);
  }
  EXPECT_EQ(Position(), table_at - 4);
  // The trailer reads as a length with nothing before the table behind it.
  EXPECT_FALSE(Copy("after.pack"));
  EXPECT_FALSE(TargetExists("after.pack"));
}

TEST_F(PayloadContainerTest, BlockReachingIntoTheCertificateTableFails) {
  const std::string table(40, 'T');
  std::string body = Le32(10) + "0123456789" + Le32(20) + "only ten b";
  body += Le32(static_cast<uint32_t>(body.size()));
  const uint32_t table_at = static_cast<uint32_t>(512 + body.size());
  OpenInstaller(SignedHeader(table_at, static_cast<uint32_t>(table.size())) + body + table);
  ASSERT_TRUE(Copy());
  EXPECT_FALSE(Copy("second.pack"));
  EXPECT_FALSE(TargetExists("second.pack"));
  EXPECT_EQ(Position(), table_at);
}

// Only a table that reaches exactly to the file's end moves the end; with any
// other the file is read as it stands, its last four bytes as the trailer.
TEST_F(PayloadContainerTest, CertificateTablesThatDoNotEndTheFileChangeNothing) {
  struct Case {
    const char* name;
    uint32_t offset_from_body_end;  // where the directory says the table starts
    uint32_t size;
  } cases[] = {
      {"table ends before the file does", 0, 8},
      {"table runs past the file's end", 0, 1000},
      {"empty directory entry", 0, 0},
  };
  for (const Case& c : cases) {
    if (installer_ != nullptr) files_.Close(installer_);
    std::string body = Le32(3) + "one" + Le32(3) + "two" + Le32(1) + "3" + Le32(1) + "4";
    body += Le32(static_cast<uint32_t>(body.size()));
    const uint32_t body_end = static_cast<uint32_t>(512 + body.size());
    const std::string header =
        c.size == 0 ? SignedHeader(0, 0) : SignedHeader(body_end + c.offset_from_body_end, c.size);
    OpenInstaller(header + body);
    EXPECT_EQ(end_, size_) << c.name;
    ASSERT_TRUE(Copy()) << c.name;
    EXPECT_EQ(Target(), "one") << c.name;
  }
}

TEST_F(PayloadContainerTest, FileTooSmallForATrailer) {
  OpenInstaller("ab");
  EXPECT_FALSE(Copy());
  EXPECT_FALSE(TargetExists());
}

}  // namespace
}  // namespace rq
