// Entries packed on several threads: an entry of several segments takes all
// threads for itself, the rest one thread each; the results keep the jobs'
// order and do not depend on the number of threads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "payload/pack_decoder.h"
#include "tests/unit/mkinstaller/project_fixture.h"
#include "tools/mkinstaller/compressor/compressor.h"
#include "tools/mkinstaller/packing/parallel_packer.h"

namespace rq::test {
namespace {

std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// Two and a half segments of text with noise in it, the noise repeated
// further on so that matches reach across the cuts.
std::vector<uint8_t> LargeEntry() {
  std::string noise = Pseudorandom(100000, 9);
  std::string text;
  for (int i = 0; text.size() < kSegmentSize * 5 / 2; ++i) {
    text += "line " + std::to_string(i % 977) + " of the installation log\n";
    if (i % 50000 == 0) text += noise;
  }
  return Bytes(text);
}

std::vector<PackJob> Jobs() {
  std::vector<PackJob> jobs(3);
  jobs[0].name = "small";
  jobs[0].bytes = Bytes("a small entry, a small entry, a small entry");
  jobs[1].name = "large";
  jobs[1].bytes = LargeEntry();
  jobs[2].name = "noise";
  jobs[2].bytes = Bytes(Pseudorandom(5000, 4));
  return jobs;
}

TEST(ParallelPackerTest, AnEntryOfSeveralSegmentsPacksAlikeOnAnyNumberOfThreads) {
  std::vector<PackJob> jobs = Jobs();
  std::vector<PackedEntry> one = PackAll(jobs, kMinLevel, 1, nullptr);
  std::vector<PackedEntry> many = PackAll(jobs, kMinLevel, 6, nullptr);
  ASSERT_EQ(one.size(), jobs.size());
  ASSERT_EQ(many.size(), jobs.size());
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    EXPECT_EQ(one[i].unpacked_size, jobs[i].bytes.size()) << jobs[i].name;
    EXPECT_TRUE(one[i].data == many[i].data) << jobs[i].name;
  }
  const PackedEntry& large = one[1];
  ASSERT_FALSE(large.stored());
  std::vector<uint8_t> out(large.unpacked_size);
  EXPECT_EQ(DecodePackStream(large.data.data(), static_cast<uint32_t>(large.data.size()), out.data(),
                             static_cast<uint32_t>(out.size())),
            out.size());
  EXPECT_TRUE(out == jobs[1].bytes);
}

}  // namespace
}  // namespace rq::test
