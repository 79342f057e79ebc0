// What the builder's commands write their output into: a regular file is
// replaced whole; a pipe or a character device is written into and stays what
// it is; anything else is refused and left alone.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <iterator>
#include <string>

#include "tests/unit/support/temp_dir.h"
#include "tools/mkinstaller/common/build_error.h"
#include "tools/mkinstaller/common/byte_io.h"

namespace rq::test {
namespace {

namespace fs = std::filesystem;

const Bytes kOutput = {'i', 'n', 's', 't', 'a', 'l', 'l', 'e', 'r'};

enum class Target { kNothing, kRegularFile, kPipe, kLinkToPipe, kCharacterDevice, kFolder };

struct OutputCase {
  const char* name;
  Target target;
  fs::file_type type_after;  // of the path written to (the link's target for a link)
  const char* refusal;       // part of the message, or "" when written
};

class OutputKindTest : public testing::TestWithParam<OutputCase> {};

TEST_P(OutputKindTest, ReplacesOnlyRegularFiles) {
  const OutputCase& c = GetParam();
  TempDir dir;
  const fs::path output = dir.PosixJoin("out.exe");
  fs::path written = output;
  switch (c.target) {
    case Target::kNothing: break;
    case Target::kRegularFile: WriteBytes(output.string(), "an older installer"); break;
    case Target::kPipe: ASSERT_EQ(mkfifo(output.c_str(), 0600), 0); break;
    case Target::kLinkToPipe:
      written = dir.PosixJoin("pipe");
      ASSERT_EQ(mkfifo(written.c_str(), 0600), 0);
      fs::create_symlink("pipe", output);
      break;
    case Target::kCharacterDevice:
      // A null device of its own, so that a fault replaces nothing of the system's.
      if (mknod(output.c_str(), S_IFCHR | 0600, makedev(1, 3)) != 0) GTEST_SKIP() << "no mknod here";
      break;
    case Target::kFolder: fs::create_directory(output); break;
  }
  // The pipe's other end, open before the write (so that the writer need not
  // wait for a reader) and read after it: what a reader there gets.
  int reader = -1;
  if (c.type_after == fs::file_type::fifo) {
    reader = open(written.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
  }
  std::string refusal;
  try {
    WriteFileBytes(output, kOutput);
  } catch (const BuildError& error) {
    refusal = error.what();
  }
  std::string piped;
  if (reader >= 0) {
    char buffer[64];
    for (ssize_t got; (got = read(reader, buffer, sizeof buffer)) > 0;) piped.append(buffer, static_cast<std::size_t>(got));
    close(reader);
  }

  EXPECT_EQ(fs::symlink_status(written).type(), c.type_after);
  if (*c.refusal != '\0') {
    EXPECT_NE(refusal.find(c.refusal), std::string::npos) << refusal;
    return;
  }
  EXPECT_EQ(refusal, "");
  if (c.type_after == fs::file_type::regular) EXPECT_EQ(ReadBytes(output.string()), "installer");
  if (c.type_after == fs::file_type::fifo) EXPECT_EQ(piped, "installer");
  if (c.target == Target::kLinkToPipe) EXPECT_TRUE(fs::is_symlink(output));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()),
            c.target == Target::kLinkToPipe ? 2 : 1)
      << "a temporary file was left beside the output";
}

INSTANTIATE_TEST_SUITE_P(
    Targets, OutputKindTest,
    testing::Values(OutputCase{"Nothing", Target::kNothing, fs::file_type::regular, ""},
                    OutputCase{"RegularFile", Target::kRegularFile, fs::file_type::regular, ""},
                    OutputCase{"Pipe", Target::kPipe, fs::file_type::fifo, ""},
                    OutputCase{"LinkToPipe", Target::kLinkToPipe, fs::file_type::fifo, ""},
                    OutputCase{"CharacterDevice", Target::kCharacterDevice, fs::file_type::character, ""},
                    OutputCase{"Folder", Target::kFolder, fs::file_type::directory, "is a folder"}),
    [](const testing::TestParamInfo<OutputCase>& info) { return info.param.name; });

}  // namespace
}  // namespace rq::test
