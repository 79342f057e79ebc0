// Every entry is one checked stream, also where compression does not pay, and
// its P never equals its U (that would read as stored, with no checksum).
#include <gtest/gtest.h>

#include <string>

#include "payload/pack_decoder.h"
#include "tests/unit/mkinstaller/project_fixture.h"
#include "tools/mkinstaller/compressor/compressor.h"
#include "tools/mkinstaller/packing/pack_writer.h"

namespace rq::test {
namespace {

std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

uint32_t ChecksumField(const PackedEntry& entry) {
  const std::vector<uint8_t>& d = entry.data;
  return d[6] | d[7] << 8 | d[8] << 16 | static_cast<uint32_t>(d[9]) << 24;
}

// A stream (never stored) that decodes whole to `input`.
void ExpectReadsBackAs(const PackedEntry& entry, const std::vector<uint8_t>& input) {
  ASSERT_EQ(entry.unpacked_size, input.size());
  ASSERT_FALSE(entry.stored());
  ASSERT_GE(entry.data.size(), 10u);
  EXPECT_EQ(entry.data[0], 'J');
  EXPECT_EQ(entry.data[1], 'C');
  std::vector<uint8_t> out(input.size());
  ASSERT_TRUE(DecodePackStreamWhole(entry.data.data(), static_cast<uint32_t>(entry.data.size()),
                                    out.data(), static_cast<uint32_t>(out.size())));
  EXPECT_EQ(out, input);
}

TEST(PackWriterTest, IncompressibleDataBecomesAChecksummedStreamThatCostsAFewBytes) {
  std::vector<uint8_t> input = Bytes(Pseudorandom(20000, 3));
  for (int level = kMinLevel; level <= kMaxLevel; ++level) {
    PackedEntry entry = PackEntry(input.data(), input.size(), level);
    ExpectReadsBackAs(entry, input);
    EXPECT_EQ(ChecksumField(entry), PackChecksum(input.data(), 20000)) << "level " << level;
    EXPECT_NE(ChecksumField(entry), 0u);
    // Raw runs: a few bits per 256 bytes, the header and the end marker.
    EXPECT_LE(entry.data.size(), input.size() + input.size() / 256 + 32) << "level " << level;
  }
}

TEST(PackWriterTest, CompressibleDataIsCompressedIntoAShorterStream) {
  std::string text;
  for (int i = 0; i < 2000; ++i) text += "row " + std::to_string(i % 50) + ";";
  std::vector<uint8_t> input = Bytes(text);
  PackedEntry entry = PackEntry(input.data(), input.size(), kDefaultLevel);
  ASSERT_FALSE(entry.stored());
  EXPECT_EQ(entry.data[0], 'J');
  EXPECT_EQ(entry.data[1], 'C');
  ExpectReadsBackAs(entry, input);
}

TEST(PackWriterTest, AnEmptyEntryIsStored) {
  PackedEntry entry = PackEntry(nullptr, 0, kDefaultLevel);
  EXPECT_EQ(entry.unpacked_size, 0u);
  EXPECT_TRUE(entry.stored());
  std::vector<uint8_t> archive;
  AppendPackEntry(entry, &archive);
  EXPECT_EQ(archive, std::vector<uint8_t>(8, 0));
}

// Around the break-even point a stream can come out exactly as long as the
// input; it must then be made longer, not stored. Sweep sizes and mixes of
// random and repeated bytes, where compression barely pays or barely doesn't,
// and every entry of 1 to 3 bytes (too short for a checksum, still a stream).
TEST(PackWriterTest, NearTheBreakEvenEveryEntryIsAStreamThatReadsBackRight) {
  int shorter = 0, longer = 0, equal = 0;
  for (std::size_t size = 1; size <= 1200; ++size) {
    for (uint32_t seed = 1; seed <= 4; ++seed) {
      // Random bytes whose last seed/6 part repeats their start.
      std::string mixed = Pseudorandom(size, seed);
      std::size_t repeated = size * seed / 6;
      for (std::size_t i = size - repeated; i < size; ++i) mixed[i] = mixed[i - (size - repeated)];
      std::vector<uint8_t> input = Bytes(mixed);
      const int level = 1 + static_cast<int>(seed) * 2;
      PackedEntry entry = PackEntry(input.data(), input.size(), level);
      ExpectReadsBackAs(entry, input);
      std::size_t plain = CompressPackStream(input.data(), input.size(), level).size();
      if (plain == size) {
        ++equal;
        EXPECT_EQ(entry.data.size(), size + 4) << size;
      } else {
        EXPECT_EQ(entry.data.size(), plain) << size;
        (plain < size ? shorter : longer)++;
      }
    }
  }
  EXPECT_GT(shorter, 0);
  EXPECT_GT(longer, 0);
  EXPECT_GT(equal, 0) << "no stream came out as long as its input; the sweep misses the case";
}

// The check that a stream decodes back: whole for a small entry, through a
// window compared as it comes out for a large one (24 MiB here, above the
// window). Either way it must take the right stream and refuse a stream with a
// flipped byte, a cut stream, and an entry that differs from what the stream
// gives, also where it differs only far behind the window.
TEST(PackWriterTest, TheDecodeCheckTakesTheRightStreamOnlyForSmallAndLargeEntries) {
  std::string large;
  for (uint32_t i = 0; large.size() < (24u << 20); ++i) {
    large += "line " + std::to_string(i % 1013) + " of a large entry, number " + std::to_string(i) + "\n";
  }
  large += Pseudorandom(300000, 7);  // ends in bytes that don't compress
  for (const std::string& text : {Pseudorandom(50000, 5) + std::string(50000, 'a'), large}) {
    const std::vector<uint8_t> input = Bytes(text);
    const std::vector<uint8_t> stream = CompressPackStream(input.data(), input.size(), 1);
    const std::size_t size = input.size();
    EXPECT_TRUE(StreamDecodesTo(stream, input.data(), size)) << size;

    std::vector<uint8_t> flipped = stream;
    flipped[flipped.size() / 2] ^= 0x10;
    EXPECT_FALSE(StreamDecodesTo(flipped, input.data(), size)) << "flipped, " << size;
    std::vector<uint8_t> cut(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(stream.size() * 3 / 4));
    EXPECT_FALSE(StreamDecodesTo(cut, input.data(), size)) << "cut, " << size;
    for (std::size_t at : {std::size_t{0}, size / 2, size - 1}) {
      std::vector<uint8_t> other = input;
      other[at] ^= 1;
      EXPECT_FALSE(StreamDecodesTo(stream, other.data(), size)) << "entry changed at " << at << " of " << size;
    }
    EXPECT_FALSE(StreamDecodesTo(stream, input.data(), size - 1)) << "one byte short, " << size;
  }
}

TEST(PackWriterTest, ArchiveEntryIsUThenPThenData) {
  std::vector<uint8_t> input = Bytes("hello");
  PackedEntry entry = PackEntry(input.data(), input.size(), kDefaultLevel);
  const auto p = static_cast<uint8_t>(entry.data.size());
  ASSERT_LT(entry.data.size(), 256u);
  std::vector<uint8_t> expected = {0xAA, 5, 0, 0, 0, p, 0, 0, 0};
  expected.insert(expected.end(), entry.data.begin(), entry.data.end());
  std::vector<uint8_t> archive = {0xAA};
  AppendPackEntry(entry, &archive);
  EXPECT_EQ(archive, expected);
}

}  // namespace
}  // namespace rq::test
