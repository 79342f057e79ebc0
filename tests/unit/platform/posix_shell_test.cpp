// Shortcuts of the Linux build: desktop entries named as the user sees them.
#include <gtest/gtest.h>

#include "base/utf8.h"
#include "platform/posix/posix_shell.h"
#include "tests/unit/support/temp_dir.h"

namespace rq {
namespace {

TEST(PosixShellTest, NamesTheEntryAfterTheLinkFileNotItsWholePath) {
  test::TempDir temp;
  PosixShell shell;
  const std::string link = temp.PosixJoin("My Tool.lnk");
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(shell.CreateShellLink(u"C:\\Apps\\tool.exe", u"C:\\Apps", Utf8ToText(link), u"C:\\Apps\\tool.exe", 0,
                                    &bytes));
  const std::string entry(bytes.begin(), bytes.end());
  EXPECT_NE(entry.find("\nName=My Tool\n"), std::string::npos) << entry;
  EXPECT_EQ(entry.find(temp.PosixJoin("")), std::string::npos) << "the folder is in the entry: " << entry;
}

}  // namespace
}  // namespace rq
