// The one spelling the uninstaller acts on and compares: every way of writing
// a path that Windows takes for the same place comes out alike, and what names
// no plain file or folder comes out as nothing.
#include <gtest/gtest.h>

#include "base/utf8.h"
#include "uninstaller/path_rules.h"
#include "uninstaller/removal_scope.h"

namespace rq {
namespace {

// Each row goes through CleanPath alone. Dots and spaces at the end of any component are dropped,
// so "OtherApp. " becomes "OtherApp", yet a component of dots only, such as "...", is refused
// rather than reduced to nothing. A trailing separator goes too, except in "C:\", where it is part
// of the root. Relative paths, device names even with an extension, stream names, wildcards,
// control characters and a server without a share are refused.
TEST(CleanPathTest, SpellingsOfOnePlaceBecomeOneAndOddNamesNone) {
  struct Case {
    const char16_t* path;
    const char16_t* clean;  // nullptr: refused
  } cases[] = {
      {u"C:\\OtherApp\\data.txt", u"C:\\OtherApp\\data.txt"},
      {u"C:/OtherApp/data.txt", u"C:\\OtherApp\\data.txt"},
      {u"C:\\OtherApp\\\\data.txt", u"C:\\OtherApp\\data.txt"},
      {u"C:\\OtherApp\\data.txt.", u"C:\\OtherApp\\data.txt"},
      {u"C:\\OtherApp\\data.txt ", u"C:\\OtherApp\\data.txt"},
      {u"C:\\OtherApp. \\data.txt", u"C:\\OtherApp\\data.txt"},
      {u"\\\\?\\C:\\OtherApp\\data.txt", u"C:\\OtherApp\\data.txt"},
      {u"\\\\?\\unc\\server\\share\\data.txt", u"\\\\server\\share\\data.txt"},
      {u"\\\\server\\share\\dir\\", u"\\\\server\\share\\dir"},
      {u"C:\\App\\sub\\", u"C:\\App\\sub"},
      {u"C:\\", u"C:\\"},
      {u"App\\data.txt", nullptr},
      {u"\\App\\data.txt", nullptr},
      {u"C:App\\data.txt", nullptr},
      {u"C:\\App\\..\\Windows\\win.ini", nullptr},
      {u"C:\\App\\...\\win.ini", nullptr},
      {u"C:\\App\\.\\a.txt", nullptr},
      {u"C:\\App\\NUL", nullptr},
      {u"C:\\App\\com1.txt", nullptr},
      {u"C:\\App\\LPT9 .log", nullptr},
      {u"\\\\.\\COM1", nullptr},
      {u"\\\\?\\GLOBALROOT\\Device\\x", nullptr},
      {u"C:\\App\\a.txt:secret", nullptr},
      {u"C:\\App\\*.txt", nullptr},
      {u"C:\\App\\a\tb", nullptr},
      {u"\\\\server", nullptr},
  };
  for (const Case& c : cases) {
    Text clean;
    const bool taken = CleanPath(c.path, &clean);
    EXPECT_EQ(taken, c.clean != nullptr) << TextToUtf8(c.path);
    // The null check keeps a wrongly accepted path, already reported by the line before, from
    // being compared with a null pointer.
    if (taken && c.clean != nullptr) EXPECT_EQ(clean, c.clean) << TextToUtf8(c.path);
  }
}

TEST(CleanPathTest, SamePathAndIsBelowCompareTheCleanFormsWithoutLetterCase) {
  // The prefix, the slashes, the final dot and the letter case all differ, and none of them
  // counts.
  EXPECT_TRUE(SamePath(u"\\\\?\\c:\\otherapp\\DATA.TXT.", u"C:/OtherApp/data.txt"));
  EXPECT_FALSE(SamePath(u"C:\\App\\a", u"C:\\App\\a\\b"));
  EXPECT_TRUE(IsBelow(ComparablePath(u"C:\\App\\x"), ComparablePath(u"c:\\app\\")));
  // "C:\App" is a textual prefix of "C:\AppData\x", so a match must end at a component boundary.
  EXPECT_FALSE(IsBelow(ComparablePath(u"C:\\AppData\\x"), ComparablePath(u"C:\\App")));
  // Below is strict: a folder is not below itself.
  EXPECT_FALSE(IsBelow(ComparablePath(u"C:\\App"), ComparablePath(u"C:\\App")));
  // A drive root already ends in its separator, so no second one may be demanded after it.
  EXPECT_TRUE(IsBelow(ComparablePath(u"E:\\x.exe"), ComparablePath(u"E:\\")));
}

TEST(RemovalScopeTest, BelowTheInstallationFolderOrAShortcutFolderInAnySpelling) {
  struct Case {
    const char16_t* installation;
    const char16_t* path;
    bool inside;
    bool in_installation;
  } cases[] = {
      {u"C:\\Program Files\\App", u"c:/program files/app/x.txt", true, true},
      {u"C:\\Program Files\\App", u"C:\\Program Files\\App2\\x.txt", false, false},
      {u"C:\\Program Files\\App", u"C:\\Program Files\\App", false, false},
      {u"C:\\Program Files\\App", u"C:\\Menu\\Tool.lnk", true, false},
      {u"C:\\Program Files\\App", u"C:\\Menu", false, false},
      {u"E:", u"E:\\app.exe", true, true},  // installed into a drive's root
      {u"E:\\", u"E:\\sub\\a.txt", true, true},
      {u"\\\\server\\share\\App", u"\\\\server\\share\\App\\a", true, true},
  };
  for (const Case& c : cases) {
    // The empty shortcut folder must add nothing to the scope; taken as a prefix of every path, it
    // would put the App2 row inside.
    const RemovalScope scope(c.installation, {u"C:\\Menu", Text()});
    Text clean;
    ASSERT_TRUE(CleanPath(c.path, &clean));
    // A root length of 0 means that no folder of the scope lies above the path.
    EXPECT_EQ(scope.RootLength(ComparablePath(clean)) != 0, c.inside) << TextToUtf8(c.path);
    // Tool.lnk tells the two checks apart: it is in scope through the menu folder, but not in the
    // installation folder.
    EXPECT_EQ(scope.InInstallationFolder(ComparablePath(clean)), c.in_installation) << TextToUtf8(c.path);
  }
}

}  // namespace
}  // namespace rq
