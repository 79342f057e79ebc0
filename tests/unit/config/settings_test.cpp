#include "config/settings.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "base/utf8.h"
#include "config/string_map.h"
#include "platform/posix/posix_file_system.h"
#include "tests/unit/support/temp_dir.h"

namespace rq {
namespace {

TEST(StringMapTest, MissingKeyReadsEmptyAndIsNotAdded) {
  StringMap map;
  EXPECT_EQ(map.Get(u"DesktopItem"), u"");
  EXPECT_FALSE(map.Has(u"DesktopItem"));
  map.Set(u"Languages", u"en");
  map.Set(u"Languages", u"de fr");
  EXPECT_EQ(map.Get(u"Languages"), u"de fr");
  EXPECT_EQ(map.Get(u"languages"), u"");  // keys are case-sensitive
  // Get returns the same empty text for a missing key and for an empty value; only Has tells them
  // apart.
  map.Set(u"Empty", u"");
  EXPECT_TRUE(map.Has(u"Empty"));
}

// A key named by a literal and one held as text find the same entry; a key
// that holds U+0000 is not its part before it, and the sort keeps every key
// apart however they share their beginnings.
TEST(StringMapTest, LiteralAndTextKeysFindTheSameEntries) {
  StringMap map;
  const Text with_zero(u"Key\0Tail", 8);
  for (const char16_t* key : {u"Key", u"Ke", u"KeyZ", u"A", u"z", u"Key_0"}) map.Set(key, Text(key) + u"!");
  map.Set(with_zero, u"zero");
  for (const char16_t* key : {u"Key", u"Ke", u"KeyZ", u"A", u"z", u"Key_0"}) {
    EXPECT_EQ(map.Get(key), Text(key) + u"!") << TextToUtf8(key);
    EXPECT_EQ(map.Get(Text(key)), Text(key) + u"!") << TextToUtf8(key);
    EXPECT_TRUE(map.Has(key) && map.Has(Text(key))) << TextToUtf8(key);
  }
  EXPECT_EQ(map.Get(with_zero), u"zero");
  EXPECT_EQ(map.Get(Text(u"Key\0", 4)), u"");
  EXPECT_FALSE(map.Has(u"K"));
  EXPECT_FALSE(map.Has(Text(u"KeyZ\0", 5)));
}

// The programs name their keys as ASCII bytes: such a key finds the entry its
// text finds, whichever way it was set, and Lookup tells a missing key from
// an empty text.
TEST(StringMapTest, AsciiKeysFindTheSameEntries) {
  StringMap map;
  for (const char* key : {"Key", "Ke", "KeyZ", "A"}) map.Set(key, AsciiText(key) + u"!");
  map.Set(u"Wide", u"set as text");
  map.Set("Empty", u"");
  for (const char* key : {"Key", "Ke", "KeyZ", "A"}) {
    EXPECT_EQ(map.Get(key), AsciiText(key) + u"!") << key;
    EXPECT_EQ(map.Get(AsciiText(key)), AsciiText(key) + u"!") << key;
    EXPECT_EQ(map.Lookup(key), &map.Get(key)) << key;
  }
  EXPECT_EQ(map.Get("Wide"), u"set as text");
  EXPECT_EQ(map.Get("K"), u"");
  EXPECT_EQ(map.Lookup("K"), nullptr);
  ASSERT_NE(map.Lookup("Empty"), nullptr);
  EXPECT_EQ(*map.Lookup("Empty"), u"");
  map.Set("Flag", u"1");
  EXPECT_TRUE(map.ReadFlag("Flag"));
  EXPECT_FALSE(map.ReadFlag("Empty"));
  EXPECT_FALSE(map.ReadFlag("Absent"));
}

TEST(StringMapTest, FlagIsANonZeroInteger) {
  // The text is read as an integer, and a value other than 0 is true: %10 is binary 2, while 0x1
  // stops at the x with 0 and yes has no digits to read.
  const struct {
    const char16_t* text;
    bool flag;
  } cases[] = {
      {u"", false},   {u"0", false},  {u"yes", false}, {u"1", true},   {u"2", true},
      {u"-1", true},  {u" 1", true},  {u"$0", false},  {u"%10", true}, {u"0x1", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(TextToUtf8(c.text));
    StringMap map;
    map.Set(u"Flag", c.text);
    EXPECT_EQ(map.ReadFlag(u"Flag"), c.flag);
  }
  EXPECT_FALSE(StringMap().ReadFlag(u"Absent"));
}

class LoadSettingsTest : public ::testing::Test {
 protected:
  bool Load(const std::string& bytes) {
    test::WriteBytes(dir_.PosixJoin("settings.txt"), bytes);
    return LoadSettings(fs_, dir_.Join("settings.txt"), store_);
  }
  test::TempDir dir_;
  PosixFileSystem fs_;
  SettingsStore store_;
};

TEST_F(LoadSettingsTest, LoadsTheSettingsSectionOnly) {
  // The blank line before [files] already ends the section, so the line of viewer.exe is not
  // reached. A value starts after the first = and keeps further ones, as well as the tabs between
  // the fields of StartMenuItem_0.
  ASSERT_TRUE(Load(
      "[settings]\r\n"
      "ApplicationTitle = Sample Viewer\r\n"
      "ExecutableFileName=viewer.exe\r\n"
      "InstallDirectoryName   =   Sample Viewer  \r\n"
      "; CreateDesktopItem = 1\r\n"
      "StartMenuItem_0 = Sample Viewer\tviewer.exe\tviewer.exe\t0\r\n"
      "Formula = a=b\r\n"
      "InstallerFileName = setup.exe\r\n"
      "\r\n"
      "[files]\r\n"
      "viewer.exe\t100\t1300000000\r\n"));
  EXPECT_EQ(store_.Get(u"ApplicationTitle"), u"Sample Viewer");
  EXPECT_EQ(store_.Get(u"ExecutableFileName"), u"viewer.exe");
  EXPECT_EQ(store_.Get(u"InstallDirectoryName"), u"Sample Viewer");
  EXPECT_EQ(store_.Get(u"StartMenuItem_0"), u"Sample Viewer\tviewer.exe\tviewer.exe\t0");
  EXPECT_EQ(store_.Get(u"Formula"), u"a=b");
  EXPECT_EQ(store_.Get(u"InstallerFileName"), u"setup.exe");
  EXPECT_FALSE(store_.Has(u"CreateDesktopItem"));
  EXPECT_FALSE(store_.Has(u"viewer.exe\t100\t1300000000"));
  EXPECT_FALSE(store_.Has(u""));
}

struct SettingsCase {
  const char* name;
  std::string bytes;
  std::vector<std::pair<Text, Text>> present;
  std::vector<Text> absent;
};

TEST_F(LoadSettingsTest, SectionEdges) {
  // Only spaces make a line blank. A tab-only line therefore does not end the section; it has no
  // key and is passed over, like a line without = or one that starts with it.
  const SettingsCase cases[] = {
      {"blank line ends the section", "[settings]\r\nA = 1\r\n\r\nB = 2\r\n", {{u"A", u"1"}}, {u"B"}},
      {"spaces-only line ends it", "[settings]\r\nA = 1\r\n   \r\nB = 2\r\n", {{u"A", u"1"}}, {u"B"}},
      {"header ends it", "[settings]\r\nA = 1\r\n  [files]\r\nB = 2\r\n", {{u"A", u"1"}}, {u"B"}},
      {"tab-only line is skipped", "[settings]\r\nA = 1\r\n\t\r\nB = 2\r\n",
       {{u"A", u"1"}, {u"B", u"2"}}, {u""}},
      {"line without = is skipped", "[settings]\r\nA\r\n=x\r\nB = 2\r\n", {{u"B", u"2"}}, {u"A"}},
      {"later duplicate wins", "[settings]\r\nA = 1\r\nA = 2\r\n", {{u"A", u"2"}}, {}},
      {"keys are case-sensitive", "[settings]\r\nlanguages = en\r\n", {{u"languages", u"en"}},
       {u"Languages"}},
      {"files before settings", "[files]\r\nx\t1\t2\r\n\r\n[settings]\r\nA = 1\r\n", {{u"A", u"1"}},
       {u"x\t1\t2"}},
      {"byte-order mark", "\xEF\xBB\xBF[settings]\r\nA = 1", {{u"A", u"1"}}, {}},
      {"lf line ends", "[settings]\nA = 1\nB = \xC3\xA4\n", {{u"A", u"1"}, {u"B", u"\u00E4"}}, {}},
      {"empty section", "[settings]\r\n", {}, {u"A"}},
  };
  for (const SettingsCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Load adds to the store, so an A left by an earlier row would hide a failure in this one.
    store_ = SettingsStore();
    EXPECT_TRUE(Load(c.bytes));
    for (const auto& [key, value] : c.present) {
      EXPECT_TRUE(store_.Has(key)) << TextToUtf8(key);
      EXPECT_EQ(store_.Get(key), value);
    }
    for (const Text& key : c.absent) EXPECT_FALSE(store_.Has(key)) << TextToUtf8(key);
  }
}

TEST_F(LoadSettingsTest, NoSettingsSectionIsAFailure) {
  store_.Set(u"Kept", u"yes");
  // Spaces inside the brackets make [ settings ] a different header, so this file has no settings
  // section. An empty and a missing file fail the same way, and Kept shows that the store is left
  // as it was.
  EXPECT_FALSE(Load("[files]\r\n[ settings ]\r\nA = 1\r\n"));
  EXPECT_FALSE(Load(""));
  EXPECT_FALSE(LoadSettings(fs_, dir_.Join("missing.txt"), store_));
  EXPECT_FALSE(store_.Has(u"A"));
  EXPECT_EQ(store_.Get(u"Kept"), u"yes");
}

}  // namespace
}  // namespace rq
