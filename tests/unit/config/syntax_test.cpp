/*
 * Checks the parsing helpers for configuration text: finding a section header, splitting key and
 * value, reading tab-separated file and shortcut entries, cutting a text at separators, and
 * converting integers both ways. FindSection works on an open TextFile and moves its read
 * position, so its tests need the fixture's temporary file; the other helpers take plain text. A
 * missing field or a text that is no number gives an empty text or 0 rather than an error.
 */
#include "config/syntax.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/utf8.h"
#include "platform/posix/posix_file_system.h"
#include "tests/unit/support/temp_dir.h"

namespace rq {
namespace {

class FindSectionTest : public ::testing::Test {
 protected:
  TextFile OpenWith(const std::string& bytes) {
    test::WriteBytes(dir_.PosixJoin("s.txt"), bytes);
    return TextFile::OpenFileForReading(fs_, dir_.Join("s.txt"));
  }
  test::TempDir dir_;
  PosixFileSystem fs_;
};

TEST_F(FindSectionTest, MatchesOnlyTheExactHeaderTrimmedOfSpaces) {
  const struct {
    const char* line;
    bool found;
  } cases[] = {
      {"[files]", true},       {"  [files]  ", true},     {"[Files]", false},
      {"[ files ]", false},    {"[files] ;list", false},  {"\t[files]", false},
      {"[files]\t", false},    {"files", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    // The line before the header makes the search move, and the one after it shows where it stops:
    // just behind the header when found, at the end of the file when not.
    const std::string bytes = std::string("x = 1\r\n") + c.line + "\r\nnext\r\n";
    TextFile file = OpenWith(bytes);
    EXPECT_EQ(FindSection(file, u"files", true), c.found);
    if (c.found) {
      EXPECT_EQ(file.ReadTextLine(), u"next");
    } else {
      EXPECT_EQ(file.FilePosition(), static_cast<int64_t>(bytes.size()));
    }
  }
}

TEST_F(FindSectionTest, FromStartStepsOverAByteOrderMark) {
  // The mark comes back from ReadTextLine as U+FEFF in front of the bracket, so the line would not
  // equal the header if FindSection did not step over it.
  TextFile file = OpenWith("\xEF\xBB\xBF[settings]\r\nA = 1\r\n");
  EXPECT_EQ(file.ReadTextLine(), u"\uFEFF[settings]");  // moves away from the start first
  EXPECT_TRUE(FindSection(file, u"settings", true));
  EXPECT_EQ(file.ReadTextLine(), u"A = 1");
}

TEST_F(FindSectionTest, OnwardSearchDoesNotSeeHeadersAbove) {
  // The flag chooses where the search begins: true at the start of the file, false at the current
  // position. The failed search for a has run to the end, so finding it next needs the rewind.
  TextFile file = OpenWith("[a]\r\n[b]\r\n[c]\r\n");
  EXPECT_TRUE(FindSection(file, u"b", true));
  EXPECT_FALSE(FindSection(file, u"a", false));
  EXPECT_TRUE(FindSection(file, u"a", true));
  EXPECT_TRUE(FindSection(file, u"c", false));
}

TEST_F(FindSectionTest, ClosedFileFindsNothing) {
  TextFile closed;
  EXPECT_FALSE(FindSection(closed, u"settings", true));
}

TEST(ParseKeyValueLineTest, SplitsAsTheTableSays) {
  // A false result leaves key and value untouched, hence the old texts in the rows for headers and
  // blank lines. A comment succeeds with two empty texts. Without = the whole line becomes the
  // value, and trimming takes spaces but not tabs.
  const struct {
    const char16_t* line;
    bool result;
    const char16_t* key;
    const char16_t* value;
  } cases[] = {
      {u"  Name  =  a b  ", true, u"Name", u"a b"},
      {u"Name=", true, u"Name", u""},
      {u"=x", true, u"", u"x"},
      {u"a=b=c", true, u"a", u"b=c"},
      {u"Name", true, u"", u"Name"},
      {u" ; Name = x", true, u"", u""},
      {u"[install]", false, u"old key", u"old value"},
      {u"   ", false, u"old key", u"old value"},
      {u"", false, u"old key", u"old value"},
      {u"\tName = x", true, u"\tName", u"x"},
      {u"Name = x\t", true, u"Name", u"x\t"},
      {u"\t", true, u"", u"\t"},
      {u"  [x] = 1", false, u"old key", u"old value"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(TextToUtf8(c.line));
    Text key = u"old key";
    Text value = u"old value";
    EXPECT_EQ(ParseKeyValueLine(c.line, &key, &value), c.result);
    EXPECT_EQ(key, c.key);
    EXPECT_EQ(value, c.value);
  }
}

TEST(ParseFileEntryTest, TakesTabSeparatedFields) {
  FileEntry e = ParseFileEntry(u"doc/readme.txt\t2048\t1300000000");
  EXPECT_EQ(e.relative_path, u"doc/readme.txt");
  EXPECT_EQ(e.size, 2048);
  EXPECT_EQ(e.date, 1300000000);
  EXPECT_EQ(e.fourth_field, u"");

  // An empty field still holds its place: the two tabs give size 0 and leave 5 for the date.
  e = ParseFileEntry(u"a\t\t5");
  EXPECT_EQ(e.relative_path, u"a");
  EXPECT_EQ(e.size, 0);
  EXPECT_EQ(e.date, 5);

  e = ParseFileEntry(u" a b \t 7 \t4294967295\tfour\tfive");
  EXPECT_EQ(e.relative_path, u" a b ");  // fields are not trimmed
  EXPECT_EQ(e.size, 7);                  // leading space skipped by the number rule
  EXPECT_EQ(e.date, -1);                 // low 32 bits
  EXPECT_EQ(e.fourth_field, u"four");

  e = ParseFileEntry(u"");
  EXPECT_EQ(e.relative_path, u"");
  EXPECT_EQ(e.size, 0);
}

TEST(ParseShortcutSpecTest, IconIndexIsTheLowEightBits) {
  // The low byte is taken as signed: 300 is 0x12C, whose low byte 0x2C is 44, and 200 becomes 200
  // - 256 = -56. A missing or empty field gives 0.
  const struct {
    const char16_t* text;
    int icon_index;
  } cases[] = {
      {u"n\tt\ti\t2", 2},    {u"n\tt\ti\t300", 44}, {u"n\tt\ti\t200", -56},
      {u"n\tt\ti\t-1", -1},  {u"n\tt\ti", 0},       {u"n\tt\ti\t", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(TextToUtf8(c.text));
    ShortcutSpec s = ParseShortcutSpec(c.text);
    EXPECT_EQ(s.name, u"n");
    EXPECT_EQ(s.target, u"t");
    EXPECT_EQ(s.icon_file, u"i");
    EXPECT_EQ(s.icon_index, c.icon_index);
  }
  ShortcutSpec only_name = ParseShortcutSpec(u"Tool");
  EXPECT_EQ(only_name.name, u"Tool");
  EXPECT_EQ(only_name.target, u"");
}

TEST(SplitTextTest, DropsSeparatorsAndEmptyPieces) {
  // With no separators given, the result is no pieces at all, not the whole text.
  const struct {
    const char16_t* text;
    const char16_t* separators;
    std::vector<Text> pieces;
  } cases[] = {
      {u"  en  de ", u" ", {u"en", u"de"}},
      {u"a,b;;c", u",;", {u"a", u"b", u"c"}},
      {u"", u" ", {}},
      {u"abc", u"", {}},
      {u"en\tde", u" ", {u"en\tde"}},
      {u"   ", u" ", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(TextToUtf8(c.text));
    std::vector<Text> pieces = {u"kept"};
    SplitText(c.text, c.separators, &pieces);
    std::vector<Text> expected = {u"kept"};  // appends, never clears
    expected.insert(expected.end(), c.pieces.begin(), c.pieces.end());
    EXPECT_EQ(pieces, expected);
  }
}

TEST(ParseIntegerTest, ReadsAsTheTableSays) {
  // An optional sign, then $ for hex or % for binary, then digits up to the first character that
  // is none: %102 stops at the 2 with binary 10, which is 2. Large numbers wrap at 64 bits, so
  // 99999999999999999999999 less 5421 times 2^64 leaves 200376420520689663. The literal with the
  // no-break space is split so that its hex escape does not take the 5 as a digit.
  const struct {
    const char16_t* text;
    int64_t value;
  } cases[] = {
      {u"  42abc", 42},
      {u"\t-3", -3},
      {u"-$FF", -255},
      {u"$ff", 255},
      {u"%101", 5},
      {u"%102", 2},
      {u"+7", 7},
      {u"$", 0},
      {u"- 5", 0},
      {u"12 34", 12},
      {u"0x10", 0},
      {u"18446744073709551615", -1},
      {u"9223372036854775808", INT64_MIN},
      {u"-9223372036854775808", INT64_MIN},
      {u"99999999999999999999999", 200376420520689663},
      {u"$FFFFFFFFFFFFFFFF", -1},
      {u"$1g", 1},
      {u"", 0},
      {u"yes", 0},
      {u"--5", 0},
      {u"+-5", 0},
      {u" \t 2", 2},
      {u"\x00A0" u"5", 0},  // only space and tab are skipped
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(TextToUtf8(c.text));
    EXPECT_EQ(ParseInteger(c.text), c.value);
  }
}

TEST(IntegerToTextTest, WritesPlainDecimal) {
  const struct {
    int64_t value;
    const char16_t* text;
  } cases[] = {
      {0, u"0"},
      {-1, u"-1"},
      {2147483648LL, u"2147483648"},
      {-2147483648LL, u"-2147483648"},
      {INT64_MAX, u"9223372036854775807"},
      {INT64_MIN, u"-9223372036854775808"},
      {1000, u"1000"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IntegerToText(c.value), c.text);
    // Reading the text back must give the same number, INT64_MIN included, whose magnitude
    // 9223372036854775808 does not fit in an int64_t.
    EXPECT_EQ(ParseInteger(IntegerToText(c.value)), c.value);
  }
}

}  // namespace
}  // namespace rq
