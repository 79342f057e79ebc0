/*
 * Feeds hand-built archives to PackReader and checks which entries come out. Entry puts an
 * eight-byte header of two sizes before the data, and the fixture's Open writes the result to a
 * temporary file and opens it through a file system that records its calls. Next then advances the
 * reader by one entry, and PackEntrySize describes the entry that step produced. A refused entry
 * and the end of the archive look alike, as nullptr with size -1, so tests tell them apart by what
 * the following call returns.
 */
#include "payload/pack_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/unit/payload/recording_file_system.h"
#include "tests/unit/payload/token_writer.h"
#include "tests/unit/support/temp_dir.h"

namespace rq {
namespace {

using test::RecordingFileSystem;
using test::StreamComposer;

// The explicit length keeps the embedded zero bytes, which would otherwise end the string. The
// two-byte magic is followed by the unpacked size, 9, and a four-byte checksum; the stream decodes
// to "abcabcabc".
const std::string kAbcStream("\x4A\x43\x09\x00\x00\x00\x00\x00\x00\x00\x56\x6C\xD8\x20\x00\x00\x03\x36", 18);

// The unpacked size comes first, then the packed size. Neither is derived from data, so a test can
// declare sizes that the bytes don't match.
std::string Entry(uint32_t unpacked, uint32_t packed, const std::string& data) {
  std::string out;
  test::TokenWriter::Put32(&out, unpacked);
  test::TokenWriter::Put32(&out, packed);
  return out + data;
}
// Equal sizes are what marks an entry as uncompressed; there is no separate flag.
std::string Stored(const std::string& data) {
  return Entry(static_cast<uint32_t>(data.size()), static_cast<uint32_t>(data.size()), data);
}
std::string Compressed(uint32_t unpacked, const std::string& stream) {
  return Entry(unpacked, static_cast<uint32_t>(stream.size()), stream);
}

class PackReaderTest : public testing::Test {
 protected:
  // Both joins name the same file. It is overwritten on each call, so a test can open several
  // archives in a loop.
  bool Open(const std::string& archive) {
    test::WriteBytes(dir_.PosixJoin("temp.pack"), archive);
    return reader_.OpenPack(dir_.Join("temp.pack"));
  }
  // The next entry as bytes; "<none>" when there is none.
  std::string Next() {
    const uint8_t* entry = reader_.NextPackEntry();
    if (entry == nullptr) return "<none>";
    return std::string(reinterpret_cast<const char*>(entry), reader_.PackEntrySize());
  }

  test::TempDir dir_;
  RecordingFileSystem files_;
  // Declared after files_, so the file system exists before the reader receives it and is
  // destroyed after the reader.
  PackReader reader_{files_};
};

TEST_F(PackReaderTest, StoredEntryThenTheEnd) {
  ASSERT_TRUE(Open(Stored("hello")));
  EXPECT_EQ(Next(), "hello");
  EXPECT_EQ(reader_.PackEntrySize(), 5);
  EXPECT_EQ(Next(), "<none>");
  EXPECT_EQ(reader_.PackEntrySize(), -1);
  EXPECT_EQ(Next(), "<none>");
}

TEST_F(PackReaderTest, EmptyEntryIsAnEntry) {
  ASSERT_TRUE(Open(Stored("") + Stored("xy")));
  EXPECT_NE(reader_.NextPackEntry(), nullptr);
  EXPECT_EQ(reader_.PackEntrySize(), 0);
  EXPECT_EQ(Next(), "xy");
}

// A stream of a literal-format change and the end marker decodes to nothing:
// a whole empty entry, as a stored one of size 0 is.
TEST_F(PackReaderTest, StreamThatDecodesToNothingIsAnEmptyEntry) {
  const std::string empty_stream("JC\0\0\0\0\0\0\0\0\0\0\x80\x20", 14);
  ASSERT_TRUE(Open(Compressed(0, empty_stream) + Stored("xy")));
  EXPECT_NE(reader_.NextPackEntry(), nullptr);
  EXPECT_EQ(reader_.PackEntrySize(), 0);
  EXPECT_EQ(Next(), "xy");
}

// Both sizes are 18, so the 18 stream bytes come back as they are instead of the 9 they would
// decode to.
TEST_F(PackReaderTest, EqualSizesMeanStoredWhateverTheDataLookLike) {
  ASSERT_TRUE(Open(Stored(kAbcStream)));
  EXPECT_EQ(Next(), kAbcStream);
}

TEST_F(PackReaderTest, EntriesOfEveryKindInOrder) {
  StreamComposer big;
  big.LiteralFormat(8);
  big.Literals("0123456789");
  // Each match copies 8 bytes from 10 back, so the output grows to 10 + 60 * 8 = 490 bytes.
  for (int i = 0; i < 60; ++i) big.LongMatch(10, 8);
  big.End();
  const std::string big_bytes(big.expected().begin(), big.expected().end());
  // Were the two sizes equal, the reader would take the entry as stored and hand out the raw
  // stream.
  ASSERT_GT(big_bytes.size(), big.Stream().size());

  ASSERT_TRUE(Open(Compressed(9, kAbcStream) + Stored("plain") + Stored("") +
                   Compressed(static_cast<uint32_t>(big_bytes.size()), big.Stream())));
  EXPECT_EQ(Next(), "abcabcabc");
  EXPECT_EQ(reader_.PackEntrySize(), 9);
  EXPECT_EQ(Next(), "plain");
  EXPECT_EQ(Next(), "");
  EXPECT_EQ(Next(), big_bytes);
  EXPECT_EQ(Next(), "<none>");
}

TEST_F(PackReaderTest, EmptyArchiveHasNoEntry) {
  ASSERT_TRUE(Open(""));
  EXPECT_EQ(Next(), "<none>");
  EXPECT_EQ(reader_.PackEntrySize(), -1);
}

// A damaged entry is refused, and the entry after it is read from its own header.
TEST_F(PackReaderTest, DamagedEntriesAreRefusedAndSkipped) {
  std::string bad_sum = kAbcStream;
  // Bytes 6 to 9 are the checksum. Zero there means none is given, so a nonzero value is needed to
  // make the comparison happen and fail.
  bad_sum.replace(6, 4, "\x01\x02\x03\x04");
  std::string no_magic = kAbcStream;
  no_magic[0] = 'X';
  struct Case {
    const char* name;
    std::string entry;
  } cases[] = {
      {"checksum mismatch", Compressed(9, bad_sum)},
      {"no magic", Compressed(9, no_magic)},
      {"stream shorter than the entry", Compressed(10, kAbcStream)},
      {"stream longer than the entry", Compressed(8, kAbcStream)},
      {"stream for an empty entry", Compressed(0, kAbcStream)},
      {"stream cut inside", Compressed(9, kAbcStream.substr(0, 14))},
      {"unpacked size beyond 31 bits", Entry(0xFFFFFFFFu, 4, "abcd")},
      {"unpacked size 2^31", Entry(0x80000000u, 3, "abc")},
  };
  for (const Case& c : cases) {
    // The packed size in these cases is true even where the unpacked size is not, which is what
    // lets the reader find "next" after a refusal. The closing empty entry shows that reading
    // stays aligned.
    ASSERT_TRUE(Open(c.entry + Stored("next") + Stored(""))) << c.name;
    EXPECT_EQ(Next(), "<none>") << c.name;
    EXPECT_EQ(reader_.PackEntrySize(), -1) << c.name;
    EXPECT_EQ(Next(), "next") << c.name;
    EXPECT_EQ(Next(), "") << c.name;
    EXPECT_EQ(Next(), "<none>") << c.name;
  }
}

// An archive cut short ends there: no half entry is ever handed out.
TEST_F(PackReaderTest, ArchiveCutShort) {
  const std::string whole = Stored("first") + Stored("second entry");
  const size_t second = Stored("first").size();
  // The first entry takes 8 + 5 = 13 bytes, and a cut at 13 would be a clean end. Cuts 14 to 20
  // fall inside the second header; 21 to 32 leave it whole with 0 to 11 of its 12 data bytes.
  for (size_t cut = second + 1; cut < whole.size(); ++cut) {
    ASSERT_TRUE(Open(whole.substr(0, cut))) << cut;
    EXPECT_EQ(Next(), "first") << cut;
    EXPECT_EQ(Next(), "<none>") << cut;
    EXPECT_EQ(reader_.PackEntrySize(), -1) << cut;
    EXPECT_EQ(Next(), "<none>") << cut;
  }
  ASSERT_TRUE(Open(Compressed(9, kAbcStream).substr(0, 20)));
  EXPECT_EQ(Next(), "<none>");
  // The packed size claims far more than the five bytes present. The second Next checks that the
  // reader doesn't resume inside the leftover data.
  ASSERT_TRUE(Open(Entry(5, 0xFFFFFFFFu, "abcde")));
  EXPECT_EQ(Next(), "<none>");
  EXPECT_EQ(Next(), "<none>");
}

TEST_F(PackReaderTest, SizeIsMinusOneWithoutAnArchive) {
  EXPECT_EQ(reader_.PackEntrySize(), -1);
  EXPECT_EQ(reader_.NextPackEntry(), nullptr);
  ASSERT_TRUE(Open(Stored("abc")));
  EXPECT_EQ(Next(), "abc");
  reader_.ClosePack();
  EXPECT_EQ(reader_.PackEntrySize(), -1);
  EXPECT_EQ(reader_.NextPackEntry(), nullptr);
  reader_.ClosePack();  // twice is harmless
  EXPECT_EQ(reader_.PackEntrySize(), -1);
  // The count drops on each Close that reaches the file system, so closing the handle twice would
  // leave -1.
  EXPECT_EQ(files_.open_files, 0);
}

TEST_F(PackReaderTest, OpensForSequentialReadingThatOthersMayShare) {
  ASSERT_TRUE(Open(Stored("abc")));
  // WriteBytes doesn't go through files_, so the single recorded open is the reader's own.
  ASSERT_EQ(files_.opens.size(), 1u);
  const test::OpenCall& call = files_.opens[0];
  EXPECT_EQ(call.path, dir_.Join("temp.pack"));
  EXPECT_EQ(call.access, static_cast<unsigned>(kAccessRead));
  EXPECT_EQ(call.share, static_cast<unsigned>(kShareRead));
  EXPECT_EQ(call.disposition, Disposition::kOpenExisting);
  EXPECT_EQ(call.flags, static_cast<unsigned>(kFlagSequentialScan));
}

TEST_F(PackReaderTest, OpeningAnotherArchiveClosesTheFirst) {
  ASSERT_TRUE(Open(Stored("one") + Stored("two")));
  EXPECT_EQ(Next(), "one");
  test::WriteBytes(dir_.PosixJoin("other.pack"), Stored("three"));
  ASSERT_TRUE(reader_.OpenPack(dir_.Join("other.pack")));
  EXPECT_EQ(files_.open_files, 1);
  EXPECT_EQ(Next(), "three");

  // A failed open still gives up the archive that was open before; the reader doesn't fall back to
  // it.
  EXPECT_FALSE(reader_.OpenPack(dir_.Join("missing.pack")));
  EXPECT_EQ(files_.open_files, 0);
  EXPECT_EQ(reader_.PackEntrySize(), -1);
  EXPECT_EQ(reader_.NextPackEntry(), nullptr);
  EXPECT_FALSE(reader_.OpenPack(Text()));
}

}  // namespace
}  // namespace rq
