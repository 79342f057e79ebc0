/*
 * Runs TextFile against real files in a temporary directory and compares three things: what the
 * calls return, the logical position, and the bytes on disk. The fixture writes a file's bytes and
 * opens it, or a test opens a new one through TextFile::Open. Reading and writing share one buffer
 * of 4096 bytes, so many sizes and offsets here are chosen to fall on its edge or to switch
 * direction while it still holds data. Written bytes can stay pending in that buffer, so a test
 * that looks at the disk first closes the file or uses a call that writes them out, unless it
 * checks that they are still pending.
 */
#include "config/text_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/posix/posix_file_system.h"
#include "tests/unit/support/temp_dir.h"

namespace rq {
namespace {

class TextFileTest : public ::testing::Test {
 protected:
  // Puts `bytes` into a file and opens it the way the settings reader does.
  TextFile OpenWith(const std::string& bytes) {
    // PosixJoin gives the path for the test helpers, Join the same path for the code under test.
    test::WriteBytes(dir_.PosixJoin("f.txt"), bytes);
    return TextFile::OpenFileForReading(fs_, dir_.Join("f.txt"));
  }
  TextFile OpenReadWrite(const std::string& bytes) {
    test::WriteBytes(dir_.PosixJoin("f.txt"), bytes);
    return TextFile::Open(fs_, dir_.Join("f.txt"), kAccessReadWrite, kShareRead,
                          Disposition::kOpenExisting);
  }
  // Reads the file past the TextFile, so bytes still pending in its buffer do not show up here.
  std::string OnDisk() { return test::ReadBytes(dir_.PosixJoin("f.txt")); }

  test::TempDir dir_;
  PosixFileSystem fs_;
};

// The end is tested before each read, so a line end at the end of the file adds no empty last
// line: "a\r\n" gives one line and an empty file gives none.
std::vector<Text> ReadAllLines(TextFile& file) {
  std::vector<Text> lines;
  while (!file.AtEndOfFile()) lines.push_back(file.ReadTextLine());
  return lines;
}

// Reads on until ReadBytes returns 0. The 64-byte chunk is smaller than the buffer, so bytes that
// an earlier call has read ahead must come out here too.
std::string RestOfFile(TextFile& file) {
  std::string rest;
  char chunk[64];
  while (uint32_t got = file.ReadBytes(chunk, sizeof chunk)) rest.append(chunk, got);
  return rest;
}

struct LineCase {
  const char* name;
  // A std::string, so that a case can hold a zero byte by giving its length.
  std::string bytes;
  std::vector<Text> lines;
};

// CR LF counts as one line end, while a CR or LF outside that pair ends a line by itself. In
// "a\n\rb" the LF ends "a" and the CR ends an empty line. In "a\r\r\nb" the first CR ends "a" and
// the CR LF ends the empty line. A zero byte ends a line as well, so "ab\0cd" gives two.
TEST_F(TextFileTest, SplitsLinesAtEveryKindOfLineEnd) {
  const LineCase cases[] = {
      {"crlf", "a\r\nb", {u"a", u"b"}},
      {"cr alone", "a\rb", {u"a", u"b"}},
      {"two lf", "a\n\nb", {u"a", u"", u"b"}},
      {"lf then cr", "a\n\rb", {u"a", u"", u"b"}},
      {"cr then crlf", "a\r\r\nb", {u"a", u"", u"b"}},
      {"cr at the end", "a\r", {u"a"}},
      {"crlf at the end", "a\r\n", {u"a"}},
      {"no line end", "last", {u"last"}},
      {"zero byte", std::string("ab\0cd\r\n", 7), {u"ab", u"cd"}},
      {"utf-8", "\xC3\xA4\r\n", {u"\u00E4"}},
      {"malformed utf-8", "\xFFz", {u"\uFFFDz"}},
      {"mark not skipped", "\xEF\xBB\xBFx", {u"\uFEFFx"}},
      {"empty file", "", {}},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.name);
    TextFile file = OpenWith(c.bytes);
    ASSERT_TRUE(file.IsOpen());
    EXPECT_EQ(ReadAllLines(file), c.lines);
    // Reading at the end gives an empty line, which looks like a real empty line; AtEndOfFile is
    // what tells them apart.
    EXPECT_EQ(file.ReadTextLine(), u"");
    EXPECT_TRUE(file.AtEndOfFile());
    EXPECT_EQ(file.FilePosition(), static_cast<int64_t>(c.bytes.size()));
  }
}

// Both lines need more than one buffer load, so their parts must be joined. The first position is
// 4097 letters plus 2 bytes of line end, 4099.
TEST_F(TextFileTest, ReadsLinesLongerThanTheBuffer) {
  const std::string longer(4097, 'a');
  const std::string ten_thousand(10000, 'b');
  TextFile file = OpenWith(longer + "\r\n" + ten_thousand + "\ntail");
  EXPECT_EQ(file.ReadTextLine(), Text(4097, u'a'));
  EXPECT_EQ(file.FilePosition(), 4099);
  EXPECT_EQ(file.ReadTextLine(), Text(10000, u'b'));
  EXPECT_EQ(file.ReadTextLine(), u"tail");
  EXPECT_TRUE(file.AtEndOfFile());
}

// A CR that is the last byte of one buffer load: its LF, or the byte put back,
// is the first of the next load.
TEST_F(TextFileTest, LineEndSplitAcrossBufferLoads) {
  // With 4095 letters in front, the CR is byte 4096, the last one of the first load.
  const std::string first(TextFile::kBufferSize - 1, 'x');
  {
    TextFile file = OpenWith(first + "\r\nb");
    EXPECT_EQ(file.ReadTextLine(), Text(first.size(), u'x'));
    // 4095 letters and both bytes of the line end.
    EXPECT_EQ(file.FilePosition(), 4097);
    EXPECT_EQ(file.ReadTextLine(), u"b");
  }
  {
    TextFile file = OpenWith(first + "\rb");
    EXPECT_EQ(file.ReadTextLine(), Text(first.size(), u'x'));
    // The "b" that was looked at after the CR is not counted, which leaves 4095 + 1.
    EXPECT_EQ(file.FilePosition(), 4096);
    EXPECT_EQ(file.ReadTextLine(), u"b");
  }
}

TEST_F(TextFileTest, PositionCountsOnlyConsumedBytes) {
  TextFile file = OpenWith("abc\r\ndef\r\n");
  EXPECT_EQ(file.FilePosition(), 0);
  EXPECT_EQ(file.ReadTextLine(), u"abc");
  EXPECT_EQ(file.FilePosition(), 5);
  EXPECT_FALSE(file.AtEndOfFile());
  EXPECT_EQ(file.FilePosition(), 5);  // the look-ahead consumed nothing
  EXPECT_EQ(file.ReadTextLine(), u"def");
  EXPECT_EQ(file.FilePosition(), 10);
}

struct MarkCase {
  const char* name;
  std::string bytes;
  ByteOrderMark kind;
  // Both the length of the mark and the offset at which the remaining content starts; 0 when there
  // is no mark.
  int64_t position;
};

// FF FE followed by two zero bytes is taken as the two-byte mark, so the position is 2 and the
// zeros remain as content. An incomplete mark, such as EF BB, counts as no mark at all.
TEST_F(TextFileTest, SkipsByteOrderMarksInTestOrder) {
  const MarkCase cases[] = {
      {"empty", "", ByteOrderMark::kNone, 0},
      {"lone EF", "\xEF", ByteOrderMark::kNone, 0},
      {"EF BB only", "\xEF\xBB", ByteOrderMark::kNone, 0},
      {"utf-8", "\xEF\xBB\xBF[", ByteOrderMark::kUtf8, 3},
      {"utf-8 alone", "\xEF\xBB\xBF", ByteOrderMark::kUtf8, 3},
      {"utf-16 le", "\xFF\xFEx", ByteOrderMark::kUtf16LittleEndian, 2},
      {"le wins over four-byte", std::string("\xFF\xFE\0\0", 4), ByteOrderMark::kUtf16LittleEndian, 2},
      {"utf-16 be", "\xFE\xFF", ByteOrderMark::kUtf16BigEndian, 2},
      {"four-byte", std::string("\0\0\xFF\xFE", 4), ByteOrderMark::kFourByte, 4},
      {"four-byte cut short", std::string("\0\0\xFF", 3), ByteOrderMark::kNone, 0},
      {"text", "abcd", ByteOrderMark::kNone, 0},
  };
  for (const MarkCase& c : cases) {
    SCOPED_TRACE(c.name);
    TextFile file = OpenWith(c.bytes);
    EXPECT_EQ(file.SkipByteOrderMark(), c.kind);
    EXPECT_EQ(file.FilePosition(), c.position);
    // Shows that bytes examined without finding a mark are given back: for "\xEF\xBB" both are
    // still there to read.
    EXPECT_EQ(RestOfFile(file), c.bytes.substr(static_cast<size_t>(c.position)));
  }
}

TEST_F(TextFileTest, SwitchFromReadingToWritingInsideTheBuffer) {
  TextFile file = OpenReadWrite("line1\r\nline2\r\nline3\r\n");
  EXPECT_EQ(file.ReadTextLine(), u"line1");
  // The whole file sits in the read-ahead; the write must land at position 7.
  EXPECT_EQ(file.WriteBytes("LINE2", 5), 5u);
  // 7 bytes read plus 5 written; the read-ahead does not count.
  EXPECT_EQ(file.FilePosition(), 12);
  EXPECT_EQ(file.ReadTextLine(), u"");  // the CR LF after the overwritten text
  EXPECT_EQ(file.ReadTextLine(), u"line3");
  file.CloseFile();
  EXPECT_EQ(OnDisk(), "line1\r\nLINE2\r\nline3\r\n");
}

// The file is larger than one buffer load, and after 100 bytes are read the rest of that load is
// still unread. The write must drop it and go to offset 100, and the next read must continue at
// 110.
TEST_F(TextFileTest, WriteAfterPartialReadOfALargeFile) {
  std::string bytes(6000, '.');
  TextFile file = OpenReadWrite(bytes);
  char head[100];
  ASSERT_EQ(file.ReadBytes(head, sizeof head), 100u);
  EXPECT_EQ(file.WriteBytes("0123456789", 10), 10u);
  EXPECT_EQ(file.FilePosition(), 110);
  // The ten bytes replace existing ones, so the length stays the same.
  EXPECT_EQ(file.FileLength(), 6000);
  char next[3];
  ASSERT_EQ(file.ReadBytes(next, 3), 3u);
  EXPECT_EQ(std::string(next, 3), "...");
  EXPECT_EQ(file.FilePosition(), 113);
  file.CloseFile();
  bytes.replace(100, 10, "0123456789");
  EXPECT_EQ(OnDisk(), bytes);
}

// The 5000-byte read is larger than the buffer and starts while the buffer still holds unread
// bytes, so it must deliver those first and then continue in the file without a gap. The letters
// repeat every 26 bytes, which does not divide 4096, so a load skipped or read twice would change
// the result.
TEST_F(TextFileTest, LargeReadGoesStraightToTheFile) {
  std::string bytes;
  for (int i = 0; i < 10000; ++i) bytes.push_back(static_cast<char>('a' + i % 26));
  TextFile file = OpenWith(bytes);
  char two[2];
  ASSERT_EQ(file.ReadBytes(two, 2), 2u);
  std::string big(5000, '\0');
  ASSERT_EQ(file.ReadBytes(big.data(), 5000), 5000u);
  EXPECT_EQ(big, bytes.substr(2, 5000));
  EXPECT_EQ(file.FilePosition(), 5002);
  std::string rest(6000, '\0');
  // A short count marks the end of the file: 10000 - 5002 leaves 4998 bytes.
  EXPECT_EQ(file.ReadBytes(rest.data(), 6000), 4998u);
  EXPECT_EQ(rest.substr(0, 4998), bytes.substr(5002));
  EXPECT_TRUE(file.AtEndOfFile());
}

// The results are byte counts that include the line end: the one letter takes two bytes in UTF-8,
// plus CR LF makes 4. With the mark, the position becomes 3 + 2 + 4 = 9.
TEST_F(TextFileTest, WritesLinesInUtf8WithCrLf) {
  TextFile file = TextFile::Open(fs_, dir_.Join("f.txt"), kAccessReadWrite, kShareRead,
                                 Disposition::kOpenAlways);
  ASSERT_TRUE(file.IsOpen());
  file.WriteByteOrderMark();
  EXPECT_EQ(file.WriteTextLine(u""), 2u);
  EXPECT_EQ(file.WriteTextLine(u"\u00E4"), 4u);
  EXPECT_EQ(file.FilePosition(), 9);
  EXPECT_EQ(OnDisk(), "");  // still pending in the buffer
  file.CloseFile();
  EXPECT_EQ(OnDisk(), "\xEF\xBB\xBF\r\n\xC3\xA4\r\n");
}

// The three pending bytes must reach the disk before the large block, or the two would change
// places.
TEST_F(TextFileTest, PendingBytesAreWrittenBeforeALargeWrite) {
  TextFile file = TextFile::Open(fs_, dir_.Join("f.txt"), kAccessReadWrite, kShareRead,
                                 Disposition::kCreateAlways);
  EXPECT_EQ(file.WriteBytes("abc", 3), 3u);
  const std::string big(5000, 'z');
  EXPECT_EQ(file.WriteBytes(big.data(), 5000), 5000u);
  EXPECT_EQ(OnDisk(), "abc" + big);  // nothing pending any more
  EXPECT_EQ(file.FilePosition(), 5003);
}

TEST_F(TextFileTest, WriteThatFillsTheRoomWritesOutFirst) {
  TextFile file = TextFile::Open(fs_, dir_.Join("f.txt"), kAccessReadWrite, kShareRead,
                                 Disposition::kCreateAlways);
  const std::string almost(TextFile::kBufferSize - 1, 'p');
  EXPECT_EQ(file.WriteBytes(almost.data(), static_cast<uint32_t>(almost.size())), almost.size());
  EXPECT_EQ(OnDisk(), "");
  EXPECT_EQ(file.WriteBytes("q", 1), 1u);  // one byte of room is not enough room
  EXPECT_EQ(OnDisk(), almost);
  // The position includes what is pending: 4095 bytes on disk and one in the buffer.
  EXPECT_EQ(file.FilePosition(), 4096);
  EXPECT_EQ(file.FileLength(), 4096);  // asking for the length writes out
  EXPECT_EQ(OnDisk(), almost + "q");
}

TEST_F(TextFileTest, SeekingMovesTheLogicalPosition) {
  TextFile file = OpenReadWrite("first\r\nsecond\r\n");
  EXPECT_EQ(file.ReadTextLine(), u"first");
  EXPECT_TRUE(file.SeekFile(0));
  EXPECT_EQ(file.ReadTextLine(), u"first");
  // "first" and its line end take 7 bytes, so offset 9 is two letters into "second".
  EXPECT_TRUE(file.SeekFile(9));
  EXPECT_EQ(file.ReadTextLine(), u"cond");
  EXPECT_FALSE(file.SeekFile(-1));
  // The refused seek leaves the position where the last read ended, at the end of the 15 bytes.
  EXPECT_EQ(file.FilePosition(), 15);
  // A seek writes out what is pending before it moves.
  EXPECT_TRUE(file.SeekFile(0));
  file.WriteBytes("F", 1);
  EXPECT_TRUE(file.SeekFile(7));
  EXPECT_EQ(OnDisk(), "First\r\nsecond\r\n");
  EXPECT_EQ(file.ReadTextLine(), u"second");
}

// On a file that did not open, AtEndOfFile is true, so a loop like ReadAllLines ends at once.
// Position and length are -1, which differs from the 0 of an empty file, and a write takes 0 bytes
// and does not create the file.
TEST_F(TextFileTest, MissingFileIsNotOpenAndEverythingIsSafe) {
  TextFile file = TextFile::OpenFileForReading(fs_, dir_.Join("missing.txt"));
  EXPECT_FALSE(file.IsOpen());
  EXPECT_EQ(file.ReadTextLine(), u"");
  EXPECT_TRUE(file.AtEndOfFile());
  EXPECT_EQ(file.SkipByteOrderMark(), ByteOrderMark::kNone);
  EXPECT_EQ(file.FilePosition(), -1);
  EXPECT_FALSE(file.SeekFile(0));
  EXPECT_EQ(file.FileLength(), -1);
  EXPECT_EQ(file.WriteTextLine(u"x"), 0u);
  EXPECT_FALSE(test::Exists(dir_.PosixJoin("missing.txt")));
}

TEST_F(TextFileTest, ReadOnlyFileTakesNoWrites) {
  TextFile file = OpenWith("abc");
  EXPECT_EQ(file.WriteBytes("x", 1), 1u);  // handed to the buffer
  file.CloseFile();                        // and lost when it is written out
  EXPECT_EQ(OnDisk(), "abc");
}

// The buffer and the position go along with the open file. If the unread bytes stayed behind, the
// new object could not return "two".
TEST_F(TextFileTest, MovedFileKeepsItsReadAhead) {
  TextFile file = OpenWith("one\r\ntwo\r\n");
  EXPECT_EQ(file.ReadTextLine(), u"one");
  TextFile moved(std::move(file));
  EXPECT_FALSE(file.IsOpen());
  EXPECT_EQ(moved.FilePosition(), 5);
  EXPECT_EQ(moved.ReadTextLine(), u"two");
  TextFile assigned;
  assigned = std::move(moved);
  EXPECT_TRUE(assigned.AtEndOfFile());
}

}  // namespace
}  // namespace rq
