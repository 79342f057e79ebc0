// Match finder of the fast levels: a hash of three bytes heads a chain of
// earlier positions with the same hash, walked newest first to a bounded depth.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "tools/mkinstaller/compressor/match_length.h"

namespace rq::compressor {

class HashChainFinder {
 public:
  HashChainFinder(const uint8_t* data, size_t size, uint32_t window_log, uint32_t hash_log,
                  uint32_t depth, uint32_t nice_length, uint32_t max_length);

  // Candidates at `pos` with strictly growing lengths (at least 3), written to
  // `out`; returns their count. Inserts `pos`. Positions must come in order.
  uint32_t FindAndInsert(size_t pos, MatchCandidate* out);

  // Inserts `pos` without searching (bytes inside a chosen match).
  void Insert(size_t pos);

  // Most recent earlier position with the same two bytes, as a candidate of
  // length 2 or more within `max_offset`; length 0 when there is none.
  MatchCandidate FindPair(size_t pos, uint32_t max_offset) const;

  static constexpr uint32_t kMaxCandidates = 64;

 private:
  static constexpr uint32_t kNone = kNoPosition;

  const uint8_t* data_;
  size_t size_;
  uint32_t window_;       // at most 2^31 bytes, as offsets have at most 31 bits
  uint32_t window_mask_;  // 0: the chain has a slot for every position
  uint32_t hash_log_;
  uint32_t depth_;
  uint32_t nice_length_;
  uint32_t max_length_;
  std::vector<uint32_t> head_;
  std::vector<uint32_t> chain_;
  std::vector<uint32_t> pair_head_;
};

}  // namespace rq::compressor
