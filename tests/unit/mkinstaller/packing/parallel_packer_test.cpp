// The pieces of all entries packed on one pool of threads under one memory
// budget: the results keep the jobs' order and are the same, byte for byte,
// whatever the threads, the budget and the helpers the pool hands out; the
// budget bounds what is planned at once.
#include <gtest/gtest.h>

#include <ctime>
#include <fstream>
#include <string>
#include <vector>

#include "payload/pack_decoder.h"
#include "tests/unit/mkinstaller/project_fixture.h"
#include "tools/mkinstaller/common/build_error.h"
#include "tools/mkinstaller/common/host_files.h"
#include "tools/mkinstaller/compressor/compressor.h"
#include "tools/mkinstaller/packing/parallel_packer.h"

namespace rq::test {
namespace {

std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// Text with noise in it, the noise repeated further on so that matches reach
// across the segments' cuts.
std::string Text(std::size_t size, uint32_t seed) {
  std::string noise = Pseudorandom(100000, seed);
  std::string text;
  for (int i = 0; text.size() < size; ++i) {
    text += "line " + std::to_string(i % 977) + " of the installation log\n";
    if (i % 50000 == 0) text += noise;
  }
  text.resize(size);
  return text;
}

PackJob InMemory(const std::string& name, const std::string& bytes) {
  PackJob job;
  job.name = name;
  job.bytes = Bytes(bytes);
  return job;
}

// Small entries, an empty one, two of several segments (one read from a file)
// and incompressible bytes.
std::vector<PackJob> Jobs(const TempDir& dir) {
  const std::string from_file = Text(kSegmentSize + kSegmentSize / 5, 3);
  const std::string path = dir.path() + "/large.bin";
  std::ofstream(path, std::ios::binary).write(from_file.data(), static_cast<std::streamsize>(from_file.size()));
  PackJob file;
  file.name = "large.bin";
  file.source = path;
  file.expected_size = from_file.size();
  return {InMemory("small", "a small entry, a small entry, a small entry"),
          InMemory("larger", Text(kSegmentSize * 5 / 2, 9)),
          InMemory("empty", ""),
          file,
          InMemory("noise", Pseudorandom(5000, 4)),
          InMemory("text", Text(300000, 5))};
}

void ExpectSame(const std::vector<PackedEntry>& want, const std::vector<PackedEntry>& got, const std::string& what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(got[i].unpacked_size, want[i].unpacked_size) << what << ", entry " << i;
    EXPECT_TRUE(got[i].data == want[i].data) << what << ", entry " << i;
  }
}

TEST(ParallelPackerTest, SameBytesWhateverTheThreadsAndTheBudget) {
  TempDir dir;
  std::vector<PackJob> jobs = Jobs(dir);
  const std::vector<PackedEntry> serial = PackAll(jobs, kMinLevel, {1, 0}, nullptr);
  const struct {
    unsigned threads;
    uint64_t memory;
  } budgets[] = {{2, 1}, {3, 64u << 20}, {8, 0}, {8, uint64_t{1} << 30}, {16, 200u << 20}};
  for (const auto& budget : budgets) {
    ExpectSame(serial, PackAll(jobs, kMinLevel, {budget.threads, budget.memory}, nullptr),
               std::to_string(budget.threads) + " threads, " + std::to_string(budget.memory) + " bytes");
  }

  ASSERT_EQ(serial[2].data.size(), 0u) << "an empty entry stays empty";
  for (std::size_t i : {1u, 3u}) {
    const PackedEntry& large = serial[i];
    ASSERT_FALSE(large.stored());
    std::vector<uint8_t> out(large.unpacked_size);
    EXPECT_EQ(DecodePackStream(large.data.data(), static_cast<uint32_t>(large.data.size()), out.data(),
                               static_cast<uint32_t>(out.size())),
              out.size());
    if (i == 1) {
      EXPECT_TRUE(out == jobs[i].bytes);
    }
  }
}

// At the optimal levels a piece gets a helper thread when no other piece is
// left to start, from its start (8 threads) or once the small entry is done
// (3 threads); the helper finds matches sooner, not other ones.
TEST(ParallelPackerTest, HelperThreadsGiveTheSameBytes) {
  std::vector<PackJob> jobs = {InMemory("two segments", Text(kSegmentSize + 300000, 7)),
                               InMemory("text", Text(200000, 8))};
  const std::vector<PackedEntry> serial = PackAll(jobs, kDefaultLevel, {1, 0}, nullptr);
  for (unsigned threads : {3u, 8u}) {
    ExpectSame(serial, PackAll(jobs, kDefaultLevel, {threads, 0}, nullptr), std::to_string(threads) + " threads");
  }
}

TEST(ParallelPackerTest, TheBudgetBoundsWhatIsPlannedAtOnce) {
  TempDir dir;
  std::vector<PackJob> jobs = Jobs(dir);
  PackUse unlimited, roomy, tight;
  PackAll(jobs, kMinLevel, {8, 0}, nullptr, &unlimited);
  PackAll(jobs, kMinLevel, {8, uint64_t{1} << 30}, nullptr, &roomy);
  PackAll(jobs, kMinLevel, {8, 1}, nullptr, &tight);  // one piece at a time
  EXPECT_LE(roomy.peak, uint64_t{1} << 30);
  EXPECT_GT(tight.peak, 0u);
  EXPECT_LT(tight.peak, unlimited.peak) << "the pieces ran one at a time, holding less";
}

// The error reported is that of the first failing job in the jobs' order,
// whatever finished first.
TEST(ParallelPackerTest, ReportsTheFirstFailingJobInOrder) {
  TempDir dir;
  std::vector<PackJob> jobs = {InMemory("text", Text(200000, 1)), PackJob(), PackJob()};
  for (int i = 1; i < 3; ++i) {
    const std::string path = dir.path() + "/file" + std::to_string(i);
    std::ofstream(path) << "short";
    jobs[i].name = "file" + std::to_string(i);
    jobs[i].source = path;
    jobs[i].expected_size = 1000;  // the file changed since the project was read
  }
  for (unsigned threads : {1u, 4u}) {
    try {
      PackAll(jobs, kMinLevel, {threads, 0}, nullptr);
      ADD_FAILURE() << "no error on " << threads << " threads";
    } catch (const BuildError& error) {
      EXPECT_NE(std::string(error.what()).find("file1"), std::string::npos) << error.what();
    }
  }
}

// A file rewritten at the same size after its check is found by its date when
// it is read, and refused as a file whose size changed is.
TEST(ParallelPackerTest, AFileRewrittenAtTheSameSizeIsRefused) {
  TempDir dir;
  const std::string path = dir.path() + "/readme.txt";
  std::ofstream(path) << "Read me.\n";
  host::FileFacts checked;
  std::string error;
  ASSERT_TRUE(host::ReadFileFacts(path, &checked, &error)) << error;
  PackJob job;
  job.name = "readme.txt";
  job.source = path;
  job.expected_size = checked.size;
  job.expected_stamp = checked.stamp;
  std::vector<PackJob> jobs = {job};
  EXPECT_EQ(PackAll(jobs, kMinLevel, {1, 0}, nullptr).size(), 1u) << "unchanged, it packs";

  std::ofstream(path) << "Read it.\n";
  // A clock tick may pass unseen between two writes; this one is a second later.
  host::SetModificationTime(path, checked.modified + 1);
  try {
    PackAll(jobs, kMinLevel, {1, 0}, nullptr);
    ADD_FAILURE() << "the rewritten file was packed";
  } catch (const BuildError& error) {
    EXPECT_EQ(std::string(error.what()), path + ": changed while the installer was built (written again at the "
                                                "same size since it was checked)");
  }
}

}  // namespace
}  // namespace rq::test
