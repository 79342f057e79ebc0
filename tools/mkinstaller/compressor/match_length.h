// Length of the common prefix of two positions of the input, eight bytes at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace rq::compressor {

// Two-byte matches pay only up to here: beyond it a long match needs three.
constexpr uint32_t kPairMaxOffset = 638;

struct MatchCandidate {
  uint32_t length;
  uint32_t offset;
};

// Compares data[a...] with data[b...] for at most `limit` bytes (a < b, b + limit <= size).
inline uint32_t MatchLength(const uint8_t* data, size_t a, size_t b, uint32_t limit) {
  uint32_t len = 0;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  while (len + 8 <= limit) {
    uint64_t x, y;
    std::memcpy(&x, data + a + len, 8);
    std::memcpy(&y, data + b + len, 8);
    uint64_t diff = x ^ y;
    if (diff != 0) return len + static_cast<uint32_t>(__builtin_ctzll(diff) >> 3);
    len += 8;
  }
#endif
  while (len < limit && data[a + len] == data[b + len]) ++len;
  return len;
}

inline uint32_t Read3(const uint8_t* p) { return p[0] | (p[1] << 8) | (uint32_t{p[2]} << 16); }

inline uint32_t Hash3(const uint8_t* p, uint32_t hash_log) {
  return (Read3(p) * 2654435761u) >> (32 - hash_log);
}

// A hash table larger than twice the input only costs its clearing.
inline uint32_t HashLogFor(size_t size, uint32_t hash_log) {
  uint32_t needed = 8;
  while (needed < hash_log && (size_t{1} << needed) < 2 * size) ++needed;
  return needed;
}

inline uint32_t Read2(const uint8_t* p) { return p[0] | (p[1] << 8); }

// The last earlier position with the same two bytes as `pos` (from a table
// indexed by Read2, kNoPosition where there is none), as a match of at least
// two bytes, or {0, 0} when there is none within `max_offset`.
constexpr uint32_t kNoPosition = 0xFFFFFFFFu;
inline MatchCandidate PairMatch(const uint8_t* data, size_t size, const uint32_t* pair_head, size_t pos,
                                uint32_t max_offset, uint32_t max_length) {
  if (pos + 2 > size) return {0, 0};
  const uint32_t candidate = pair_head[Read2(data + pos)];
  if (candidate == kNoPosition || candidate >= pos || pos - candidate > max_offset) return {0, 0};
  const uint32_t limit = static_cast<uint32_t>(max_length < size - pos ? max_length : size - pos);
  return {MatchLength(data, candidate, pos, limit), static_cast<uint32_t>(pos - candidate)};
}

}  // namespace rq::compressor
