/*
 * Checks the two ways a language file is read. ReadHeaderValue and ReadLanguageName fetch one
 * value from a group, while LoadLanguageFile fills the string table from [install] and appends the
 * [uninstall] lines as text. A test writes its file into a temporary directory, reads it by path
 * and compares. Loads add to what strings_ and uninstall_ already hold, so a test that loads
 * unrelated files has to reset both.
 */
#include "config/language.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "base/utf8.h"
#include "platform/posix/posix_file_system.h"
#include "tests/unit/support/temp_dir.h"

namespace rq {
namespace {

class LanguageTest : public ::testing::Test {
 protected:
  // LoadLanguageFile takes the text for {{ApplicationTitle}} from settings_, so it has to be there
  // before a test loads.
  LanguageTest() { settings_.Set(u"ApplicationTitle", u"Tool"); }

  Text Put(const std::string& name, const std::string& bytes) {
    test::WriteBytes(dir_.PosixJoin(name), bytes);
    return dir_.Join(name);
  }
  void Load(const Text& path) { LoadLanguageFile(fs_, path, settings_, strings_, uninstall_); }

  test::TempDir dir_;
  PosixFileSystem fs_;
  SettingsStore settings_;
  LanguageStrings strings_;
  Text uninstall_;
};

// Null and empty are different results: null expects the caller's default because the key was not
// found, u"" expects a key that is there without a value.
struct HeaderCase {
  const char* name;
  std::string bytes;
  const char16_t* value;  // nullptr: the default
};

TEST_F(LanguageTest, HeaderReaderFindsGroupAndKey) {
  // The first matching group and key decide, so Language without = gives an empty text although
  // Language=Y follows. The literal "\xC3\xA9" "ais" is split because a hex escape takes all hex
  // digits that follow, and the a of ais is one.
  const HeaderCase cases[] = {
      {"plain", "[header]\r\nLanguage = English\r\n", u"English"},
      {"capital group, lower-case key", "[HEADER]\r\nlanguage = English", u"English"},
      {"spaces inside brackets", "[ header ]\r\nLanguage = English", nullptr},
      {"blanks around the value", "[header]\r\n \tLanguage \t=  \t Eng lish \t \r\n", u"Eng lish"},
      {"no closing bracket", "[header\r\nLanguage=X", u"X"},
      {"text after the bracket", "[header] ; the head\r\nLanguage=X", u"X"},
      {"indented group line", "\t [header]\r\nLanguage=X", u"X"},
      {"key in another group", "[install]\r\nLanguage=X\r\n[header]\r\n", nullptr},
      {"key after the next group", "[header]\r\nA=1\r\n[install]\r\nLanguage=X", nullptr},
      {"only the first matching group", "[header]\r\nA=1\r\n[header]\r\nLanguage=X", nullptr},
      {"comment skipped", "[header]\r\n ;Language=X\r\nLanguage=Y", u"Y"},
      {"no = gives an empty value", "[header]\r\nLanguage\r\nLanguage=Y", u""},
      {"value keeps further =", "[header]\r\nLanguage = a=b", u"a=b"},
      {"cr-only and mixed line ends", "[header]\r\r\n\n\rLanguage=X\r", u"X"},
      {"no byte-order mark: one char per byte", "[header]\r\nLanguage=Fran\xC3\xA9" "ais",
       u"Fran\u00C3\u00A9ais"},
      {"byte-order mark: utf-8", "\xEF\xBB\xBF[header]\r\nLanguage=Fran\xC3\xA9" "ais", u"Fran\u00E9ais"},
      {"latin-1 key and value", "[header]\r\n\xC4=x\r\nLanguage=\xE4", u"\u00E4"},
      {"empty file", "", nullptr},
  };
  for (const HeaderCase& c : cases) {
    SCOPED_TRACE(c.name);
    Text path = Put("h.lng", c.bytes);
    Text expected = c.value != nullptr ? Text(c.value) : Text(u"DEFAULT");
    EXPECT_EQ(ReadHeaderValue(fs_, path, u"header", u"Language", u"DEFAULT"), expected);
  }
}

TEST_F(LanguageTest, HeaderReaderFoldsOnlyAsciiLetters) {
  Text path = Put("h.lng", "[\xC4]\r\nKey=1\r\n");  // the group name is U+00C4
  // Key matches in both calls, so the group decides here: U+00E4 is the lower-case form of U+00C4
  // and still does not match it.
  EXPECT_EQ(ReadHeaderValue(fs_, path, u"\u00E4", u"key", u"none"), u"none");
  EXPECT_EQ(ReadHeaderValue(fs_, path, u"\u00C4", u"KEY", u"none"), u"1");
}

TEST_F(LanguageTest, LanguageNameDefaultsToEmpty) {
  // Language under [install] does not count, and a missing file gives the same empty name as a
  // missing key.
  EXPECT_EQ(ReadLanguageName(fs_, Put("a.lng", "[install]\r\nLanguage = X\r\n")), u"");
  EXPECT_EQ(ReadLanguageName(fs_, dir_.Join("missing.lng")), u"");
  EXPECT_EQ(ReadLanguageName(fs_, Put("b.lng", "[header]\r\nLanguage = Deutsch\r\n")), u"Deutsch");
}

TEST_F(LanguageTest, LoadsInstallTextsAndUninstallLines) {
  Text path = Put("en.lng",
                  "[header]\r\n"
                  "Language = English\r\n"
                  "\r\n"
                  "[install]\r\n"
                  "InstallTitle = {{ApplicationTitle}} Setup\\n{{applicationtitle}}\r\n"
                  "Label_ChooseLanguage = Language:\r\n"
                  "; Text_Button_Ok = switched off\r\n"
                  "Not a key\r\n"
                  "Message_Result_Error = two\\nwords\r\n"
                  "Message_Result_OK = {{ApplicationTitle}} is ready\r\n"
                  "\r\n"
                  "[uninstall]\r\n"
                  "UninstallTitle = {{ApplicationTitle}} Removal\r\n"
                  "Message_UninstallConfirm = Remove {{ApplicationTitle}}?\\n\r\n"
                  "Other = {{ApplicationTitle}}\r\n"
                  "; a comment\r\n"
                  "\r\n"
                  "No equals sign\r\n"
                  "  Spaced   =   value  \r\n");
  Load(path);
  // InstallTitle gets the title filled in but keeps its backslash and n. The placeholder is
  // matched case-sensitively, so {{applicationtitle}} stays.
  EXPECT_EQ(strings_.Get(u"InstallTitle"), u"Tool Setup\\n{{applicationtitle}}");
  EXPECT_EQ(strings_.Get(u"Label_ChooseLanguage"), u"Language:");
  EXPECT_FALSE(strings_.Has(u"Text_Button_Ok"));
  // A line without = parses to an empty key with the line as its value, and such a pair is not
  // stored.
  EXPECT_FALSE(strings_.Has(u""));
  // The message texts go the other way round: backslash and n become a CRLF, and
  // {{ApplicationTitle}} stays as written.
  EXPECT_EQ(strings_.Get(u"Message_Result_Error"), u"two\r\nwords");
  EXPECT_EQ(strings_.Get(u"Message_Result_OK"), u"{{ApplicationTitle}} is ready");
  EXPECT_FALSE(strings_.Has(u"UninstallTitle"));
  // Lines are rebuilt from the parsed key and value, so their spacing is evened out. The comment
  // parses to two empty texts and leaves " = ", the line without = follows an empty key, and the
  // blank line adds nothing. Other keeps its placeholder, unlike the title and the confirm text.
  EXPECT_EQ(uninstall_,
            u"UninstallTitle = Tool Removal\r\n"
            u"Message_UninstallConfirm = Remove Tool?\\n\r\n"
            u"Other = {{ApplicationTitle}}\r\n"
            u" = \r\n"
            u" = No equals sign\r\n"
            u"Spaced = value\r\n");
}

TEST_F(LanguageTest, LaterLoadsOverrideAndAppend) {
  Text a = Put("a.lng",
               "[install]\r\nText_Button_Ok = OK\r\nHeading_ShortcutsMode = Shortcuts\r\n"
               "[uninstall]\r\nU = a\r\n");
  Text b = Put("b.lng",
               "[install]\r\nText_Button_Ok = Jawohl\r\nLabel_Option_AllUsers = Alle\r\n"
               "[uninstall]\r\nU = b\r\n");
  Load(a);
  Load(b);
  // Loading A again shows both rules: Text_Button_Ok goes OK, Jawohl, OK because the last load
  // wins, while uninstall lines are appended each time, repeats included.
  Load(a);
  EXPECT_EQ(strings_.Get(u"Text_Button_Ok"), u"OK");
  EXPECT_EQ(strings_.Get(u"Heading_ShortcutsMode"), u"Shortcuts");
  EXPECT_EQ(strings_.Get(u"Label_Option_AllUsers"), u"Alle");  // only B defines it
  EXPECT_EQ(uninstall_, u"U = a\r\nU = b\r\nU = a\r\n");
}

// Without a byte-order mark the two readers differ: the header reader turns bytes C3 A7 into two
// characters, U+00C3 and U+00A7, while the loader decodes C3 AA as the single U+00EA.
TEST_F(LanguageTest, DisplayNameIsLatin1WhileTextsAreUtf8) {
  Text path = Put("fr.lng",
                  "[header]\r\nLanguage = Fran\xC3\xA7" "ais\r\n"
                  "[install]\r\nText_Button_Cancel = Arr\xC3\xAAter\r\n");
  EXPECT_EQ(ReadLanguageName(fs_, path), u"Fran\u00C3\u00A7ais");
  Load(path);
  EXPECT_EQ(strings_.Get(u"Text_Button_Cancel"), u"Arr\u00EAter");
}

// The strings member lists pairs that must be there, not the full set. A key that must not be
// loaded is named U or B, which the loop checks for each row.
struct LayoutCase {
  const char* name;
  std::string bytes;
  std::vector<std::pair<Text, Text>> strings;
  Text uninstall;
};

TEST_F(LanguageTest, SectionLayouts) {
  // The search for [uninstall] goes on from [install]: if it stands above, or there is no
  // [install], no uninstall lines are taken.
  const LayoutCase cases[] = {
      {"crlf", "[install]\r\nA = 1\r\n[uninstall]\r\nU = 1\r\n", {{u"A", u"1"}}, u"U = 1\r\n"},
      {"uninstall right after install", "[install]\r\n[uninstall]\r\nU = 1\r\n", {}, u"U = 1\r\n"},
      {"lf only", "[install]\nA = 1\n\n[uninstall]\nU = 1\nV = 2\n", {{u"A", u"1"}},
       u"U = 1\r\nV = 2\r\n"},
      {"lf only, right after install", "[install]\n[uninstall]\nU = 1", {}, u"U = 1\r\n"},
      {"cr only", "[install]\rA = 1\r[uninstall]\rU = 1\r", {{u"A", u"1"}}, u"U = 1\r\n"},
      {"uninstall header is the last line", "[install]\r\nA = 1\r\n[uninstall]", {{u"A", u"1"}}, u""},
      {"another section between", "[install]\r\nA = 1\r\n[other]\r\nB = 2\r\n[uninstall]\r\nU = 1\r\n",
       {{u"A", u"1"}}, u"U = 1\r\n"},
      {"uninstall ends at a section", "[install]\r\n[uninstall]\r\nU = 1\r\n[x]\r\nV = 2\r\n", {},
       u"U = 1\r\n"},
      {"uninstall before install", "[uninstall]\r\nU = 1\r\n[install]\r\nA = 1\r\n", {{u"A", u"1"}},
       u""},
      {"no install section", "[header]\r\n[uninstall]\r\nU = 1\r\n", {}, u""},
      {"byte-order mark", "\xEF\xBB\xBF[install]\r\nA = 1\r\n[uninstall]\r\nU = 1", {{u"A", u"1"}},
       u"U = 1\r\n"},
      {"indented headers", "  [install]  \r\nA = 1\r\n    [uninstall]\r\nU = 1\r\n", {{u"A", u"1"}},
       u"U = 1\r\n"},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this reset an A = 1 from an earlier row could satisfy a later one, and the uninstall
    // lines would pile up.
    strings_ = LanguageStrings();
    uninstall_.clear();
    Load(Put("l.lng", c.bytes));
    for (const auto& [key, value] : c.strings) EXPECT_EQ(strings_.Get(key), value);
    EXPECT_FALSE(strings_.Has(u"U"));
    EXPECT_FALSE(strings_.Has(u"B"));
    EXPECT_EQ(uninstall_, c.uninstall);
  }
}

// Both outputs hold something beforehand, so a load that cleared them before failing to open the
// file would be noticed.
TEST_F(LanguageTest, MissingFileChangesNothing) {
  strings_.Set(u"Text_Button_Ok", u"OK");
  uninstall_ = u"U = 1\r\n";
  Load(dir_.Join("missing.lng"));
  EXPECT_EQ(strings_.Get(u"Text_Button_Ok"), u"OK");
  EXPECT_EQ(uninstall_, u"U = 1\r\n");
}

}  // namespace
}  // namespace rq
