// Exact bit cost of every token of the stream, shared by the parsers (to
// choose) and by the stream assembly (to choose per block what pays).
#pragma once

#include <cstdint>

#include "payload/pack_format.h"

namespace rq::compressor {

constexpr uint32_t kGammaMin = 2;
constexpr uint32_t kMinOffsetBits = 1;

// Bits of a gamma number: two per bit after the leading one.
inline uint32_t GammaBits(uint32_t value) { return 2u * (31u - __builtin_clz(value)); }

constexpr uint32_t kZeroByteBits = 3 + 4;
constexpr uint32_t kNearCopyBits = 3 + 4;
constexpr uint32_t kShortMatchBits = 3 + 7 + 2;
constexpr uint32_t kShortMatchMinLength = 2;
constexpr uint32_t kShortMatchMaxLength = 5;
// The first group of a raw run pays the prefix, each group its continuation bit.
constexpr uint32_t kRawGroupFirstBits = 3 + 4 + 1 + 8 * pack::kRawRunLength + 1;
constexpr uint32_t kRawGroupNextBits = 8 * pack::kRawRunLength + 1;

inline uint32_t LiteralBits(uint32_t literal_width) { return 1 + literal_width; }

inline uint32_t LiteralFormatBits(uint32_t literal_width) { return literal_width == 7 ? 17 : 9; }

// Escaped bytes inside 7-bit literals: the two format changes around them.
constexpr uint32_t kEscapeBits = 9 + 17;
constexpr uint32_t kMaxEscapedBytes = 8;

// A byte inside an escape: the zero-byte token or an 8-bit literal.
inline uint32_t EscapedByteBits(uint8_t byte) { return byte == 0 ? kZeroByteBits : LiteralBits(8); }

// Offset-width change: prefix, zero offset, selector, then a 4- or 5-bit width.
inline uint32_t OffsetWidthChangeBits(uint32_t width) { return 3 + 7 + 2 + (width < 16 ? 4 : 5); }

inline uint32_t RepeatMatchBits(uint32_t length) { return 2 + GammaBits(2) + GammaBits(length); }

// Bits of the offset part of a long match (its gamma high part and low bits).
inline uint32_t LongOffsetBits(uint32_t offset, uint32_t offset_bits) {
  return GammaBits((offset >> offset_bits) + 3) + offset_bits;
}

// Smallest length a long match at this offset can code.
inline uint32_t LongMatchMinLength(uint32_t offset) { return kGammaMin + pack::LongMatchBonus(offset); }

inline uint32_t LongMatchBits(uint32_t offset, uint32_t length, uint32_t offset_bits) {
  return 2 + LongOffsetBits(offset, offset_bits) + GammaBits(length - pack::LongMatchBonus(offset));
}

}  // namespace rq::compressor
