// The builder's compressor: writes one pack entry stream ("JC" header with its
// checksum, then the token words) that the stub's decoder expands.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "tools/mkinstaller/compressor/bit_writer.h"
#include "tools/mkinstaller/compressor/helper_policy.h"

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

// An entry's stream in pieces, for a caller that schedules the work of many
// entries itself: one piece for an entry of up to `segment_size` bytes, else
// one per segment. Pieces may be compressed in any order and side by side;
// joined in order they give exactly CompressPackStream's stream.
std::size_t StreamPieceCount(std::size_t size, std::size_t segment_size = kSegmentSize);
// The memory compressing one piece holds beside the entry and its stream: its
// match finder and the working lists of one block.
std::size_t StreamPieceWorkBytes(std::size_t size, int level, std::size_t segment_size = kSegmentSize);
// With a helper (now, or later when `help` hands one over), the best levels
// find the next block's matches on a thread of their own: the same bits,
// sooner.
compressor::BitRun CompressStreamPiece(const uint8_t* data, std::size_t size, int level, std::size_t index,
                                       const compressor::HelperPolicy& help,
                                       std::size_t segment_size = kSegmentSize);
// The stream: header, checksum and the pieces' bits in order.
std::vector<uint8_t> JoinStreamPieces(const uint8_t* data, std::size_t size,
                                      const std::vector<compressor::BitRun>& pieces);

}  // namespace rq
