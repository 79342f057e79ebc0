// Match finder of the best levels: the earlier positions that share a
// three-byte hash form a binary search tree ordered by their following bytes,
// rebuilt around each new position as it is inserted. A search walks one path
// of the tree and meets the longest matches without scanning a whole chain.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "tools/mkinstaller/compressor/match_length.h"

namespace rq::compressor {

class BinaryTreeFinder {
 public:
  // `nice_length` bounds the compare inside the tree; a match that reaches it
  // is extended afterwards up to `max_length`.
  BinaryTreeFinder(const uint8_t* data, size_t size, uint32_t window_log, uint32_t hash_log,
                   uint32_t depth, uint32_t nice_length, uint32_t max_length);

  // Candidates at `pos` with strictly growing lengths and growing offsets,
  // written to `out`; returns their count. Inserts `pos`. Positions in order.
  uint32_t FindAndInsert(size_t pos, MatchCandidate* out);

  // Inserts `pos` without keeping the candidates.
  void Insert(size_t pos);

  // Most recent earlier position with the same two bytes (see HashChainFinder).
  MatchCandidate FindPair(size_t pos, uint32_t max_offset) const;

  static constexpr uint32_t kMaxCandidates = 64;

 private:
  static constexpr uint32_t kNone = kNoPosition;

  uint32_t Walk(size_t pos, MatchCandidate* out);

  const uint8_t* data_;
  size_t size_;
  uint32_t window_;       // at most 2^31 bytes, as offsets have at most 31 bits
  uint32_t window_mask_;  // the slots, a power of two, reused cyclically
  uint32_t hash_log_;
  uint32_t depth_;
  uint32_t nice_length_;
  uint32_t max_length_;
  std::vector<uint32_t> head_;
  std::vector<uint32_t> tree_;  // two children per slot: smaller, greater
  std::vector<uint32_t> pair_head_;
};

}  // namespace rq::compressor
