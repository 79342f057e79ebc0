// What a pack reader must hand out for an archive's bytes, walked apart from
// the reader: one entry per whole 8-byte header, present when its data are
// whole and either stored or a stream that the reference decoder takes whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "tests/fuzz/pack_repair.h"
#include "tests/reference/reference_pack_decoder.h"

namespace rq::fuzz {

struct ExpectedEntry {
  bool present = false;
  std::vector<uint8_t> bytes;
};

// False when an entry's unpacked size is above `max_unpacked`: the harness
// skips such inputs to keep each run small.
inline bool ModelArchive(const uint8_t* data, size_t size, uint32_t max_unpacked,
                         std::vector<ExpectedEntry>* expected) {
  expected->clear();
  uint64_t at = 0;
  while (size - at >= 8) {
    const uint32_t unpacked = Load32(data + at);
    const uint32_t packed = Load32(data + at + 4);
    if (unpacked > max_unpacked) return false;
    at += 8;
    ExpectedEntry e;
    if (packed <= size - at && unpacked <= 0x7FFFFFFFu && packed <= 0x7FFFFFFFu) {
      if (packed == unpacked) {
        e.present = true;
        e.bytes.assign(data + at, data + at + packed);
      } else {
        e.bytes.resize(unpacked);
        std::vector<uint8_t> stream(data + at, data + at + packed);
        // An empty entry still has a buffer, as the reader's has: a stream that
        // decodes to nothing is a whole empty entry.
        uint8_t spare = 0;
        uint8_t* output = unpacked != 0 ? e.bytes.data() : &spare;
        e.present = reference::DecodeReference(stream.data(), packed, output, unpacked).whole;
      }
    }
    expected->push_back(std::move(e));
    at += packed;
    if (at > size) break;
  }
  return true;
}

}  // namespace rq::fuzz
