#include "tools/mkinstaller/compressor/binary_tree_finder.h"

#include <algorithm>

namespace rq::compressor {

BinaryTreeFinder::BinaryTreeFinder(const uint8_t* data, size_t size, uint32_t window_log,
                                   uint32_t hash_log, uint32_t depth, uint32_t nice_length,
                                   uint32_t max_length)
    : data_(data),
      size_(size),
      window_(uint32_t{1} << window_log),
      hash_log_(HashLogFor(size, hash_log)),
      depth_(depth),
      nice_length_(nice_length),
      max_length_(max_length),
      head_(size_t{1} << hash_log_, kNone),
      pair_head_(65536, kNone) {
  // Slots are reused cyclically; a smaller input needs no more slots than bytes.
  size_t slots = std::min<size_t>(window_, std::max<size_t>(size, 1));
  size_t rounded = 1;
  while (rounded < slots) rounded <<= 1;
  window_mask_ = static_cast<uint32_t>(rounded - 1);
  tree_.assign(2 * rounded, kNone);
}

uint32_t BinaryTreeFinder::Walk(size_t pos, MatchCandidate* out) {
  uint32_t count = 0;
  uint32_t limit = static_cast<uint32_t>(std::min<size_t>(nice_length_, size_ - pos));
  uint32_t h = Hash3(data_ + pos, hash_log_);
  uint32_t candidate = head_[h];
  // The walk of the next position starts at its head's node and bytes, far
  // apart in memory: asked for now, they arrive while this walk runs.
  if (pos + 4 <= size_) {
    uint32_t next = head_[Hash3(data_ + pos + 1, hash_log_)];
    if (next != kNone) {
      __builtin_prefetch(&tree_[2 * (next & window_mask_)]);
      __builtin_prefetch(data_ + next);
    }
  }
  head_[h] = static_cast<uint32_t>(pos);

  uint32_t* smaller = &tree_[2 * (pos & window_mask_)];
  uint32_t* greater = smaller + 1;
  uint32_t smaller_len = 0;
  uint32_t greater_len = 0;
  uint32_t best = 2;
  uint32_t steps = depth_;
  while (true) {
    // Children are always older than their parent, so the first node out of
    // the window ends the walk.
    if (candidate == kNone || pos - candidate >= window_ || pos - candidate > window_mask_ ||
        steps-- == 0) {
      *smaller = kNone;
      *greater = kNone;
      break;
    }
    uint32_t* node = &tree_[2 * (candidate & window_mask_)];
    uint32_t len = std::min(smaller_len, greater_len);
    len += MatchLength(data_, candidate + len, pos + len, limit - len);
    if (out != nullptr && len > best) {
      best = len;
      out[count++] = {len, static_cast<uint32_t>(pos - candidate)};
    }
    if (len >= limit) {
      // The new position replaces an equal one: it inherits its children.
      *smaller = node[0];
      *greater = node[1];
      break;
    }
    if (data_[candidate + len] < data_[pos + len]) {
      *smaller = candidate;
      smaller = node + 1;
      candidate = *smaller;
      smaller_len = len;
    } else {
      *greater = candidate;
      greater = node;
      candidate = *greater;
      greater_len = len;
    }
    if (out != nullptr && count == kMaxCandidates) {
      // Keep the tree consistent: the rest of the path is dropped.
      *smaller = kNone;
      *greater = kNone;
      break;
    }
  }
  return count;
}

void BinaryTreeFinder::Insert(size_t pos) {
  if (pos + 1 < size_) pair_head_[Read2(data_ + pos)] = static_cast<uint32_t>(pos);
  if (pos + 3 > size_) return;
  Walk(pos, nullptr);
}

uint32_t BinaryTreeFinder::FindAndInsert(size_t pos, MatchCandidate* out) {
  if (pos + 1 < size_) pair_head_[Read2(data_ + pos)] = static_cast<uint32_t>(pos);
  if (pos + 3 > size_) return 0;
  uint32_t count = Walk(pos, out);
  if (count > 0 && out[count - 1].length >= nice_length_) {
    MatchCandidate& last = out[count - 1];
    uint32_t limit = static_cast<uint32_t>(std::min<size_t>(max_length_, size_ - pos));
    size_t from = pos - last.offset;
    last.length += MatchLength(data_, from + last.length, pos + last.length, limit - last.length);
  }
  return count;
}

MatchCandidate BinaryTreeFinder::FindPair(size_t pos, uint32_t max_offset) const {
  // Called before FindAndInsert for the same position.
  return PairMatch(data_, size_, pair_head_.data(), pos, max_offset, max_length_);
}

}  // namespace rq::compressor
