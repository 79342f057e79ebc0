#include "tools/mkinstaller/compressor/block_choices.h"

#include <array>

#include "payload/pack_format.h"
#include "tools/mkinstaller/compressor/token_cost.h"

namespace rq::compressor {

uint32_t SingleByteBits(const uint8_t* data, size_t pos, const LiteralFormat& format,
                        uint32_t* near_offset) {
  *near_offset = 0;
  uint8_t byte = data[pos];
  if (byte == 0) return kZeroByteBits;
  size_t reach = pos < pack::kNearCopyMaxOffset ? pos : pack::kNearCopyMaxOffset;
  for (size_t d = 1; d <= reach; ++d) {
    if (data[pos - d] == byte) {
      *near_offset = static_cast<uint32_t>(d);
      return kNearCopyBits;
    }
  }
  return format.Codes(byte) ? LiteralBits(format.width) : 0;
}

ByteHistogram LiteralHistogram(const uint8_t* data, size_t pos, const TokenList& tokens) {
  ByteHistogram histogram{};
  for (const Token& token : tokens) {
    if (token.kind == TokenKind::kByte && token.offset == 0 && data[pos] != 0) {
      ++histogram[data[pos]];
    }
    pos += token.length;
  }
  return histogram;
}

uint64_t TokenListBits(const uint8_t* data, size_t pos, const TokenList& tokens,
                       const LiteralFormat& format, uint32_t offset_bits) {
  uint64_t bits = 0;
  bool raw_open = false;
  for (const Token& token : tokens) {
    bool raw = token.kind == TokenKind::kRawGroup;
    switch (token.kind) {
      case TokenKind::kByte:
        if (token.offset != 0 || data[pos] == 0) {
          bits += kNearCopyBits;
        } else {
          bits += LiteralBits(format.width);
        }
        break;
      case TokenKind::kRepeatMatch:
        bits += RepeatMatchBits(token.length);
        break;
      case TokenKind::kShortMatch:
        bits += kShortMatchBits;
        break;
      case TokenKind::kLongMatch:
        bits += LongMatchBits(token.offset, token.length, offset_bits);
        break;
      case TokenKind::kRawGroup:
        bits += raw_open ? kRawGroupNextBits : kRawGroupFirstBits;
        break;
    }
    raw_open = raw;
    pos += token.length;
  }
  return bits;
}

uint32_t BestOffsetBits(const TokenList& tokens, uint32_t current) {
  std::array<uint64_t, pack::kMaxOffsetBits + 1> bits{};
  bool any = false;
  for (const Token& token : tokens) {
    if (token.kind != TokenKind::kLongMatch) continue;
    any = true;
    for (uint32_t k = 1; k <= pack::kMaxOffsetBits; ++k) bits[k] += LongOffsetBits(token.offset, k);
  }
  if (!any) return current;
  uint32_t best = current;
  uint64_t best_bits = bits[current];
  for (uint32_t k = 1; k <= pack::kMaxOffsetBits; ++k) {
    uint64_t total = bits[k] + OffsetChangeBits(current, k);
    if (total < best_bits) {
      best = k;
      best_bits = total;
    }
  }
  return best;
}

uint32_t FormatChangeBits(bool has_current, const LiteralFormat& current, const LiteralFormat& next) {
  if (has_current && current == next) return 0;
  return LiteralFormatBits(next.width);
}

uint32_t OffsetChangeBits(uint32_t current, uint32_t next) {
  return current == next ? 0 : OffsetWidthChangeBits(next);
}

}  // namespace rq::compressor
