// The builder's compressor: writes one pack entry stream ("JC" header with its
// checksum, then the token words) that the stub's decoder expands.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace rq {

constexpr int kMinLevel = 1;
constexpr int kMaxLevel = 9;
constexpr int kDefaultLevel = 6;

// An entry larger than this is cut into segments of this size that are parsed
// on several threads and joined into its one stream.
constexpr std::size_t kSegmentSize = std::size_t{8} << 20;

struct CompressOptions {
  unsigned threads = 1;  // threads at work on one entry, at most
  std::size_t segment_size = kSegmentSize;
  // What the segments' match finders may hold together, which can leave fewer
  // threads at work than asked for; 0 stands for the entry's own size, so
  // that they never need more than one decoded copy of the entry would.
  std::size_t work_budget = 0;
};

// Deterministic: the same bytes, level and segment size always give the same
// stream, whatever the number of threads.
std::vector<uint8_t> CompressPackStream(const uint8_t* data, std::size_t size, int level,
                                        const CompressOptions& options = {});

}  // namespace rq
