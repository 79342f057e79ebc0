/*
 * Runs CheckFilesTarget over a table of paths and compares the fault it returns. A path that stays
 * below the installation directory gets kNone; a refused one gets the single fault named beside
 * it, so the table also fixes which rule answers first.
 */
#include "config/files_target.h"

#include <gtest/gtest.h>

#include "base/utf8.h"

namespace rq {
namespace {

TEST(FilesTargetTest, OnlyPathsThatStayInsideTheInstallationDirectoryPass) {
  using F = FilesTargetFault;
  const struct {
    const char16_t* path;
    FilesTargetFault fault;
  } cases[] = {
      {u"readme.txt", F::kNone},
      {u"docs\\guide.txt", F::kNone},
      {u"docs/sub/guide.txt", F::kNone},
      {u"a.b.c", F::kNone},
      {u"..name", F::kNone},                 // dots begin a name, it is no ".." part
      {u"console.txt", F::kNone},            // only the device names themselves
      {u"", F::kEmpty},
      {u"\\windows\\win.ini", F::kRooted},
      {u"/etc/hosts", F::kRooted},
      {u"\\\\server\\share\\f.txt", F::kRooted},
      {u"\\\\?\\C:\\f.txt", F::kRooted},
      {u"C:\\windows\\win.ini", F::kDrive},
      {u"c:win.ini", F::kDrive},
      {u"docs\\\\guide.txt", F::kEmptyPart},
      {u"docs\\", F::kEmptyPart},
      {u"..\\..\\windows\\system32\\drivers\\etc\\hosts", F::kParentPart},
      {u"docs\\..\\..\\x.txt", F::kParentPart},
      {u"docs/../readme.txt", F::kParentPart},  // even one that stays inside
      {u".\\readme.txt", F::kCurrentPart},
      {u"docs\\.", F::kCurrentPart},
      {u"...\\x.txt", F::kDotsPart},
      {u".. \\x.txt", F::kDotsPart},
      {u"docs\\. .\\x.txt", F::kDotsPart},
      {u"readme.txt:hidden", F::kStreamColon},
      {u"docs\\a:b\\c.txt", F::kStreamColon},
      {u"CON", F::kDeviceName},
      {u"docs\\nul.txt", F::kDeviceName},
      {u"com1\\x.txt", F::kDeviceName},
      {u"docs\\LPT\u00b9", F::kDeviceName},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CheckFilesTarget(c.path), c.fault) << TextToUtf8(c.path);
  }
}

}  // namespace
}  // namespace rq
