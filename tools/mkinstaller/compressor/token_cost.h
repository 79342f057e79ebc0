// Exact bit cost of every token of the stream, shared by the parsers (to
// choose) and by the stream assembly (to choose per block what pays). Each
// cost is the token's prefix and fields from the table in payload/pack_format.h,
// so that it cannot drift from what stream_writer.cpp writes.
#pragma once

#include <cstdint>

#include "payload/pack_format.h"

namespace rq::compressor {

constexpr uint32_t kGammaMin = 2;
constexpr uint32_t kMinOffsetBits = 1;

// Bits of a gamma number: two per bit after the leading one.
inline uint32_t GammaBits(uint32_t value) { return 2u * (31u - __builtin_clz(value)); }

constexpr uint32_t kZeroByteBits = pack::kByteTokenBits;
constexpr uint32_t kNearCopyBits = pack::kByteTokenBits;
constexpr uint32_t kShortMatchBits = pack::kShortTokenBits;
constexpr uint32_t kShortMatchMinLength = pack::kShortMatchMinLength;
constexpr uint32_t kShortMatchMaxLength = kShortMatchMinLength + (1u << pack::kShortFieldBits) - 1;
// The first group of a raw run pays the prefix, each group its continuation bit.
constexpr uint32_t kRawGroupFirstBits = pack::kByteTokenBits + 1 + 8 * pack::kRawRunLength + 1;
constexpr uint32_t kRawGroupNextBits = 8 * pack::kRawRunLength + 1;

inline uint32_t LiteralBits(uint32_t literal_width) { return pack::kLiteralCode.width + literal_width; }

// The change token, its two flag bits, and a 7-bit format's base.
constexpr uint32_t LiteralFormatBits(uint32_t literal_width) {
  return pack::kByteTokenBits + 2 + (literal_width == 7 ? 8 : 0);
}

// Escaped bytes inside 7-bit literals: the two format changes around them.
constexpr uint32_t kEscapeBits = LiteralFormatBits(8) + LiteralFormatBits(7);
constexpr uint32_t kMaxEscapedBytes = 8;

// A byte inside an escape: the zero-byte token or an 8-bit literal.
inline uint32_t EscapedByteBits(uint8_t byte) { return byte == 0 ? kZeroByteBits : LiteralBits(8); }

// The field of an offset-width change that the writer uses: the narrowest
// whose width bits (field + 3) hold the width, 4 bits below 16, else 5.
constexpr uint32_t OffsetWidthField(uint32_t width) { return width < 16 ? 1 : 2; }

// Offset-width change: prefix, zero offset, field, then the width's bits.
inline uint32_t OffsetWidthChangeBits(uint32_t width) {
  return pack::kShortTokenBits + OffsetWidthField(width) + pack::kWidthFieldBase;
}

inline uint32_t RepeatMatchBits(uint32_t length) {
  return pack::kMatchCode.width + GammaBits(pack::kRepeatSelector) + GammaBits(length);
}

// Bits of the offset part of a long match (its gamma high part and low bits).
inline uint32_t LongOffsetBits(uint32_t offset, uint32_t offset_bits) {
  return GammaBits((offset >> offset_bits) + pack::kLongSelectorBase) + offset_bits;
}

// Smallest length a long match at this offset can code.
inline uint32_t LongMatchMinLength(uint32_t offset) { return kGammaMin + pack::LongMatchBonus(offset); }

inline uint32_t LongMatchBits(uint32_t offset, uint32_t length, uint32_t offset_bits) {
  return pack::kMatchCode.width + LongOffsetBits(offset, offset_bits) +
         GammaBits(length - pack::LongMatchBonus(offset));
}

}  // namespace rq::compressor
