// Constants of the pack entry stream, shared by the decoder and the builder's
// compressor so that both speak exactly the same format.
#pragma once

#include <cstdint>

namespace rq::pack {

constexpr uint8_t kMagic0 = 0x4A;  // "J"
constexpr uint8_t kMagic1 = 0x43;  // "C"
constexpr uint32_t kHeaderSize = 10;  // magic, decoded size, checksum
constexpr uint32_t kInitialOffsetBits = 8;
constexpr uint32_t kMaxOffsetBits = 31;
constexpr uint32_t kShortMatchMaxOffset = 127;
constexpr uint32_t kNearCopyMaxOffset = 14;
constexpr uint32_t kRawRunLength = 256;

// Bytes added to a long match's length by its offset.
constexpr uint32_t LongMatchBonus(uint32_t offset) {
  if (offset >= 0x10000) return 3;
  if (offset >= 0x37FF) return 2;
  if (offset >= 0x27F) return 1;
  if (offset >= 128) return 0;
  return 4;
}

}  // namespace rq::pack
