// A large entry is compressed as segments parsed on several threads and joined
// into one stream. Small segment sizes put the cuts where they matter: inside
// a match, inside a run, at the very end. Every stream must decode with the
// stub's decoder to the input, be the same for any number of threads, and
// still find the matches that reach back across a cut.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "payload/pack_decoder.h"
#include "tools/mkinstaller/compressor/compressor.h"

namespace rq {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes Random(size_t size, uint32_t seed) {
  std::mt19937 generator(seed);
  Bytes out(size);
  for (auto& b : out) b = static_cast<uint8_t>(generator());
  return out;
}

Bytes Text(size_t size) {
  static const std::string kWords[] = {"install ", "the ", "files ", "shortcut ", "folder ", "log ",
                                       "window ", "language ", "setup\n", "uninstaller "};
  std::mt19937 generator(17);
  Bytes out;
  while (out.size() < size) {
    const std::string& word = kWords[generator() % std::size(kWords)];
    out.insert(out.end(), word.begin(), word.end());
  }
  out.resize(size);
  return out;
}

Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

struct Case {
  const char* name;
  Bytes (*make)();
  size_t segment_size;
  // The stream must stay below this: only matches across the cuts get there.
  size_t most_bytes;
};

const Case kCases[] = {
    // 40000 random bytes twice; the cut at 60000 falls inside the copy.
    {"CutInsideAMatch", [] { Bytes noise = Random(40000, 1); return Join({noise, noise}); }, 60000, 42000},
    // A run of one byte from 10000 to 150000 with cuts at 32768, 65536, ...
    {"CutInsideARun", [] { return Join({Random(10000, 2), Bytes(140000, 0xA5), Random(10000, 3)}); },
     32768, 22000},
    // A run of zero bytes (a token of their own) over a cut.
    {"CutInsideARunOfZeros", [] { return Join({Text(20000), Bytes(50000, 0), Text(20000)}); }, 30000,
     12000},
    // Three whole segments: the last cut is the end of the entry.
    {"CutAtTheEnd", [] { Bytes noise = Random(30000, 4); return Join({noise, noise, noise}); }, 30000,
     32000},
    // The last segment holds a single byte.
    {"LastSegmentOfOneByte", [] { Bytes noise = Random(30000, 5); return Join({noise, noise, Bytes{7}}); },
     30000, 32000},
    // Segments smaller than a raw group and a block: noise coded as raw
    // groups, text with 7-bit literals, far matches with wide offsets, zeros.
    {"ManySmallSegmentsOfMixedContent", [] {
       Bytes noise = Random(20000, 6);
       return Join({Text(30000), noise, Bytes(9000, 0), Text(5000), noise, Random(3000, 7), Text(30000)});
     },
     1000, 40000},
};

Bytes Compress(const Bytes& data, int level, size_t segment_size, unsigned threads) {
  CompressOptions options;
  options.threads = threads;
  options.segment_size = segment_size;
  options.work_budget = std::numeric_limits<size_t>::max();  // every thread asked for
  return CompressPackStream(data.data(), data.size(), level, options);
}

class Segmented : public ::testing::TestWithParam<std::tuple<size_t, int>> {};

TEST_P(Segmented, DecodesToTheInputWhateverTheThreads) {
  const Case& c = kCases[std::get<0>(GetParam())];
  const int level = std::get<1>(GetParam());
  Bytes data = c.make();
  ASSERT_GT(data.size(), c.segment_size);

  Bytes one = Compress(data, level, c.segment_size, 1);
  Bytes output(data.size());
  EXPECT_EQ(DecodePackStream(one.data(), static_cast<uint32_t>(one.size()), output.data(),
                             static_cast<uint32_t>(output.size())),
            data.size());
  EXPECT_TRUE(output == data);
  EXPECT_LT(one.size(), c.most_bytes);

  for (unsigned threads : {2u, 5u}) {
    EXPECT_TRUE(Compress(data, level, c.segment_size, threads) == one) << threads << " threads";
  }
}

std::string CaseName(const ::testing::TestParamInfo<std::tuple<size_t, int>>& info) {
  return std::string(kCases[std::get<0>(info.param)].name) + "_Level" + std::to_string(std::get<1>(info.param));
}

INSTANTIATE_TEST_SUITE_P(AllLevels, Segmented,
                         ::testing::Combine(::testing::Range<size_t>(0, std::size(kCases)),
                                            ::testing::Range(kMinLevel, kMaxLevel + 1)),
                         CaseName);

TEST(SegmentedStream, AStreamOfOneSegmentIsTheWholeEntryStream) {
  // Up to one segment nothing is cut: the stream is the one of the whole entry.
  Bytes data = Join({Text(50000), Random(20000, 8), Text(50000)});
  for (int level : {kMinLevel, kDefaultLevel}) {
    EXPECT_TRUE(Compress(data, level, data.size(), 4) == CompressPackStream(data.data(), data.size(), level));
  }
}

// A piece that starts alone and takes a helper between two blocks, the first,
// a middle or the last one with two left, gives the same bits as alone, and
// is asked no more once it has one (each yes holds a thread for it).
TEST(SegmentedStream, AHelperTakenAtAnyBlockGivesTheSameBits) {
  const Bytes data = Join({Text(90000), Random(30000, 9), Text(100000)});  // 14 blocks of 16 KiB
  const size_t segment = 120000;  // two pieces, the second with history
  for (int level : {kDefaultLevel, kMaxLevel}) {
    for (size_t piece : {0u, 1u}) {
      const compressor::BitRun alone =
          CompressStreamPiece(data.data(), data.size(), level, piece, compressor::HelperPolicy{}, segment);
      for (int yes_at : {1, 2, 4, 6}) {
        int asked = 0;
        compressor::HelperPolicy late{false, [&] { return ++asked == yes_at; }};
        const compressor::BitRun helped =
            CompressStreamPiece(data.data(), data.size(), level, piece, late, segment);
        const std::string what = "level " + std::to_string(level) + ", piece " + std::to_string(piece) +
                                 ", helper at the block after ask " + std::to_string(yes_at);
        EXPECT_TRUE(helped.words == alone.words && helped.tail == alone.tail &&
                    helped.tail_bits == alone.tail_bits)
            << what;
        EXPECT_EQ(asked, yes_at) << what;
      }
    }
  }
}

TEST(SegmentedStream, SegmentsOfNoBytesAreRefused) {
  Bytes data(10, 1);
  CompressOptions options;
  options.segment_size = 0;
  EXPECT_THROW(CompressPackStream(data.data(), data.size(), kDefaultLevel, options), std::invalid_argument);
}

}  // namespace
}  // namespace rq
