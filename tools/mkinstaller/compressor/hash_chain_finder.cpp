/*
 * Finds earlier occurrences of the bytes at a position through two tables: hash chains for matches
 * of three bytes or more, and the latest position of each two-byte pair. Insert puts a position at
 * the head of its chain, FindAndInsert walks the chain before inserting, and FindPair only reads.
 * Positions must be entered in ascending order, since the walk stops at a link that does not lead
 * to an older one.
 */
#include "tools/mkinstaller/compressor/hash_chain_finder.h"

#include <algorithm>

namespace rq::compressor {

HashChainFinder::HashChainFinder(const uint8_t* data, size_t size, uint32_t window_log,
                                 uint32_t hash_log, uint32_t depth, uint32_t nice_length,
                                 uint32_t max_length)
    : data_(data),
      size_(size),
      window_(uint32_t{1} << window_log),
      window_mask_((uint32_t{1} << window_log) - 1),
      hash_log_(HashLogFor(size, hash_log)),
      depth_(depth),
      nice_length_(nice_length),
      max_length_(max_length),
      head_(size_t{1} << hash_log_, kNone),
      chain_(std::min<size_t>(window_, std::max<size_t>(size, 1)), kNone),
      pair_head_(65536, kNone) {
  // A chain shorter than the window is enough when the input is smaller.
  if (chain_.size() < window_) {
    // Mask 0 makes the position itself the slot and turns off the distance check in FindAndInsert:
    // with 100000 bytes and a 262144-byte window, no distance can reach the limit.
    window_mask_ = 0;
  }
}

void HashChainFinder::Insert(size_t pos) {
  if (pos + 1 < size_) pair_head_[Read2(data_ + pos)] = static_cast<uint32_t>(pos);
  if (pos + 3 > size_) return;
  uint32_t h = Hash3(data_ + pos, hash_log_);
  size_t slot = window_mask_ ? (pos & window_mask_) : pos;
  chain_[slot] = head_[h];
  head_[h] = static_cast<uint32_t>(pos);
}

uint32_t HashChainFinder::FindAndInsert(size_t pos, MatchCandidate* out) {
  uint32_t count = 0;
  if (pos + 3 > size_) {
    Insert(pos);
    return 0;
  }
  uint32_t limit = static_cast<uint32_t>(std::min<size_t>(max_length_, size_ - pos));
  uint32_t h = Hash3(data_ + pos, hash_log_);
  uint32_t candidate = head_[h];
  uint32_t best = 2;
  uint32_t steps = depth_;
  size_t previous = pos;
  while (candidate != kNone && steps-- > 0) {
    if (candidate >= previous) break;  // a slot reused by a newer position
    size_t distance = pos - candidate;
    if (distance > window_ - 1 && window_mask_ != 0) break;
    previous = candidate;
    // A longer match must agree at index best, so one byte can rule a candidate out before the
    // full comparison.
    if (data_[candidate + best] == data_[pos + best]) {
      uint32_t len = MatchLength(data_, candidate, pos, limit);
      if (len > best) {
        best = len;
        out[count++] = {len, static_cast<uint32_t>(distance)};
        if (len >= nice_length_ || len >= limit || count == kMaxCandidates) break;
      }
    }
    size_t slot = window_mask_ ? (candidate & window_mask_) : candidate;
    candidate = chain_[slot];
  }
  // Inserted only after the walk, or pos would head its own chain and end the search at once.
  Insert(pos);
  return count;
}

MatchCandidate HashChainFinder::FindPair(size_t pos, uint32_t max_offset) const {
  return PairMatch(data_, size_, pair_head_.data(), pos, max_offset, max_length_);
}

}  // namespace rq::compressor
