// Steers mutated inputs towards whole entries. A mutation that adds or drops a
// token changes the decoded length, and then the entry's unpacked size, the
// stream's size field and its checksum no longer agree with it, so nearly every
// mutant is refused before its bytes are compared. After each mutation these
// helpers set the three fields to what the reference decoder makes of the
// stream, so that the targets see streams that decode, wrong bytes and all.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "tests/reference/reference_pack_decoder.h"

namespace rq::fuzz {

inline uint32_t Load32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

inline void Store32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Decodes the stream of `length` bytes at `stream` with the reference decoder;
// when it reaches its end marker within `max_unpacked` bytes, sets its size
// field and (if it has one) its checksum to match, and returns true with the
// decoded length in `*unpacked`.
inline bool RepairPackStream(uint8_t* stream, uint32_t length, uint32_t max_unpacked,
                             uint32_t* unpacked) {
  if (length < 10 || stream[0] != 'J' || stream[1] != 'C') return false;
  static std::vector<uint8_t> scratch;
  scratch.resize(max_unpacked + 1);
  const reference::ReferenceDecode r =
      reference::DecodeReference(stream, length, scratch.data(), max_unpacked);
  if (!r.reached_end) return false;
  Store32(stream + 2, r.decoded);
  if (Load32(stream + 6) != 0) Store32(stream + 6, reference::ReferenceChecksum(scratch.data(), r.decoded));
  *unpacked = r.decoded;
  return true;
}

// The same for every compressed entry of a pack archive in place; the entry's
// unpacked size follows its stream, unless that would make it look stored.
inline void RepairPackArchive(uint8_t* data, size_t size, uint32_t max_unpacked) {
  size_t at = 0;
  while (size - at >= 8) {
    const uint32_t packed = Load32(data + at + 4);
    if (packed > size - at - 8) return;
    uint32_t unpacked = 0;
    if (Load32(data + at) != packed && RepairPackStream(data + at + 8, packed, max_unpacked, &unpacked) &&
        unpacked != packed) {
      Store32(data + at, unpacked);
    }
    at += 8 + static_cast<size_t>(packed);
  }
}

}  // namespace rq::fuzz
