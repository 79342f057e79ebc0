/*
 * Prices token lists in bits and uses those prices to pick a block's literal format and
 * long-offset width. The functions keep no state: those that need the bytes replay a token list
 * from `pos`, moving on by each token's length, so `pos` must be where the first token starts.
 * TryEscapedLiterals ties most of them together: it counts the literals, rewrites the list for a
 * 7-bit window and keeps the rewrite only if its full price is lower.
 */
#include "tools/mkinstaller/compressor/block_choices.h"

#include <algorithm>
#include <vector>

#include "payload/pack_format.h"
#include "tools/mkinstaller/compressor/token_cost.h"

namespace rq::compressor {

// Tries a zero byte, then a copy of a near equal byte, then a literal. A result of 0 means that
// `format` can't code the byte. `near_offset` is non-zero only for a near copy, and is then the
// smallest distance that matches.
uint32_t SingleByteBits(const uint8_t* data, size_t pos, const LiteralFormat& format,
                        uint32_t* near_offset) {
  *near_offset = 0;
  uint8_t byte = data[pos];
  if (byte == 0) return kZeroByteBits;
  // Near the start the reach shrinks to `pos`, so the search never reads before the data.
  size_t reach = pos < pack::kNearCopyMaxOffset ? pos : pack::kNearCopyMaxOffset;
  for (size_t d = 1; d <= reach; ++d) {
    if (data[pos - d] == byte) {
      *near_offset = static_cast<uint32_t>(d);
      return kNearCopyBits;
    }
  }
  return format.Codes(byte) ? LiteralBits(format.width) : 0;
}

// Counts only bytes that are spent as literals; zero bytes, near copies and the contents of other
// token kinds don't depend on the literal window.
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

// Prices the tokens alone: callers add the cost of switching to `format` or `offset_bits`.
// Literals are charged by width without checking that the format can code them.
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
        // Adjacent raw groups share one opening: raw, raw, byte, raw costs first, next, byte,
        // first.
        bits += raw_open ? kRawGroupNextBits : kRawGroupFirstBits;
        break;
      case TokenKind::kEscapedBytes:
        // An escape switches to 8-bit literals and back to the block's width, so both changes are
        // charged on top of its bytes.
        bits += LiteralFormatBits(8) + LiteralFormatBits(format.width);
        for (uint32_t i = 0; i < token.length; ++i) bits += EscapedByteBits(data[pos + i]);
        break;
    }
    raw_open = raw;
    pos += token.length;
  }
  return bits;
}

uint32_t BestOffsetBits(const TokenList& tokens, uint32_t current) {
  std::vector<uint32_t> offsets;
  for (const Token& token : tokens) {
    if (token.kind == TokenKind::kLongMatch) offsets.push_back(token.offset);
  }
  if (offsets.empty()) return current;
  auto cost = [&](uint32_t k) {
    uint64_t bits = OffsetChangeBits(current, k);
    for (uint32_t offset : offsets) bits += LongOffsetBits(offset, k);
    return bits;
  };
  // The cost falls and then rises with the width: walk downhill from the
  // current width and from the width of a typical offset, keep the better.
  uint64_t log_sum = 0;
  // Averages the floor of each offset's base-2 logarithm: 1024 and 4096 give (10 + 12) / 2 = 11.
  // Offsets must be non-zero, as __builtin_clz(0) is undefined.
  for (uint32_t offset : offsets) log_sum += 31 - __builtin_clz(offset);
  uint32_t typical = static_cast<uint32_t>(log_sum / offsets.size());
  uint32_t best = current;
  uint64_t best_bits = cost(current);
  // Leaving `current` costs the change at the very first step, so a walk from there can stop
  // although a distant width is cheaper. The second start gets past that step.
  for (uint32_t start : {current, std::max<uint32_t>(kMinOffsetBits, typical)}) {
    uint32_t k = start;
    uint64_t bits = k == current ? best_bits : cost(k);
    for (int direction : {-1, 1}) {
      while (true) {
        uint32_t next = k + direction;
        if (next < kMinOffsetBits || next > pack::kMaxOffsetBits) break;
        uint64_t next_bits = cost(next);
        if (next_bits >= bits) break;
        k = next;
        bits = next_bits;
      }
    }
    // Strictly less, so a tie keeps the current width.
    if (bits < best_bits) {
      best = k;
      best_bits = bits;
    }
  }
  return best;
}

// Only literals that `seven` can't code are changed. Neighbours merge into one escape up to
// kMaxEscapedBytes, which saves repeated format switches, and the list still covers the same
// bytes.
TokenList EscapeOutsideLiterals(const uint8_t* data, size_t pos, const TokenList& tokens,
                                const LiteralFormat& seven) {
  TokenList result;
  result.reserve(tokens.size());
  for (const Token& token : tokens) {
    uint8_t byte = data[pos];
    pos += token.length;
    if (token.kind != TokenKind::kByte || token.offset != 0 || byte == 0 || seven.Codes(byte)) {
      result.push_back(token);
      continue;
    }
    if (!result.empty() && result.back().kind == TokenKind::kEscapedBytes &&
        result.back().length < kMaxEscapedBytes) {
      ++result.back().length;
    } else {
      result.push_back({TokenKind::kEscapedBytes, 1, 0});
    }
  }
  return result;
}

void TryEscapedLiterals(const uint8_t* data, size_t pos, bool has_current, const LiteralFormat& current,
                        uint32_t offset_bits, TokenList& tokens, LiteralFormat& format) {
  ByteHistogram literals = LiteralHistogram(data, pos, tokens);
  uint64_t count = 0;
  for (uint64_t n : literals) count += n;
  WindowChoice window = BestLiteralWindow(literals);
  // Each escape costs 26 bits, each 7-bit literal saves one.
  if (count == 0 || window.outside * 12 > count) return;
  LiteralFormat seven{7, window.base};
  TokenList escaped = EscapeOutsideLiterals(data, pos, tokens, seven);
  // Both totals include the switch from the current format, so staying in it counts as free. The
  // offset width is the same on both sides, and its change cancels out.
  uint64_t plain = TokenListBits(data, pos, tokens, format, offset_bits) +
                   FormatChangeBits(has_current, current, format);
  uint64_t other = TokenListBits(data, pos, escaped, seven, offset_bits) +
                   FormatChangeBits(has_current, current, seven);
  // The list and the format must change together, since the rewritten list is priced and built for
  // `seven`.
  if (other < plain) {
    tokens.swap(escaped);
    format = seven;
  }
}

// Without a current format the change is always charged, and `current` is not looked at.
uint32_t FormatChangeBits(bool has_current, const LiteralFormat& current, const LiteralFormat& next) {
  if (has_current && current == next) return 0;
  return LiteralFormatBits(next.width);
}

uint32_t OffsetChangeBits(uint32_t current, uint32_t next) {
  return current == next ? 0 : OffsetWidthChangeBits(next);
}

}  // namespace rq::compressor
