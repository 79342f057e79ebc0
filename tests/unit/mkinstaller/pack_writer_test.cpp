// Stored or compressed: an entry is compressed only when that makes it smaller,
// and a compressed entry's P never equals its U (that would read as stored).
#include <gtest/gtest.h>

#include <string>

#include "payload/pack_decoder.h"
#include "tests/unit/mkinstaller/project_fixture.h"
#include "tools/mkinstaller/compressor/compressor.h"
#include "tools/mkinstaller/pack_writer.h"

namespace rq::test {
namespace {

std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

void ExpectReadsBackAs(const PackedEntry& entry, const std::vector<uint8_t>& input) {
  ASSERT_EQ(entry.unpacked_size, input.size());
  if (entry.stored()) {
    EXPECT_EQ(entry.data, input);
    return;
  }
  ASSERT_LT(entry.data.size(), input.size());
  std::vector<uint8_t> out(input.size());
  ASSERT_EQ(DecodePackStream(entry.data.data(), static_cast<uint32_t>(entry.data.size()), out.data(),
                             static_cast<uint32_t>(out.size())),
            input.size());
  EXPECT_EQ(out, input);
}

TEST(PackWriterTest, IncompressibleDataIsStoredAsItIs) {
  std::vector<uint8_t> input = Bytes(Pseudorandom(20000, 3));
  for (int level = kMinLevel; level <= kMaxLevel; ++level) {
    PackedEntry entry = PackEntry(input.data(), input.size(), level);
    EXPECT_TRUE(entry.stored()) << "level " << level;
    EXPECT_EQ(entry.data, input);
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
// input; such an entry must be stored instead. Sweep sizes and mixes of random
// and repeated bytes, where compression barely pays or barely doesn't.
TEST(PackWriterTest, NearTheBreakEvenEveryEntryReadsBackRight) {
  int stored = 0, compressed = 0;
  for (std::size_t size = 1; size <= 400; size += 3) {
    for (uint32_t seed = 1; seed <= 4; ++seed) {
      // Random bytes whose last seed/6 part repeats their start.
      std::string mixed = Pseudorandom(size, seed);
      std::size_t repeated = size * seed / 6;
      for (std::size_t i = size - repeated; i < size; ++i) mixed[i] = mixed[i - (size - repeated)];
      std::vector<uint8_t> input = Bytes(mixed);
      PackedEntry entry = PackEntry(input.data(), input.size(), 1 + static_cast<int>(seed) * 2);
      ExpectReadsBackAs(entry, input);
      EXPECT_NE(!entry.stored(), entry.data.size() == input.size());
      (entry.stored() ? stored : compressed)++;
    }
  }
  EXPECT_GT(stored, 0);
  EXPECT_GT(compressed, 0);
}

TEST(PackWriterTest, ArchiveEntryIsUThenPThenData) {
  std::vector<uint8_t> input = Bytes("hello");
  PackedEntry entry = PackEntry(input.data(), input.size(), kDefaultLevel);
  std::vector<uint8_t> archive = {0xAA};
  AppendPackEntry(entry, &archive);
  EXPECT_EQ(archive, (std::vector<uint8_t>{0xAA, 5, 0, 0, 0, 5, 0, 0, 0, 'h', 'e', 'l', 'l', 'o'}));
}

}  // namespace
}  // namespace rq::test
