// One decision of a parser: which token covers the next bytes of the input.
#pragma once

#include <cstdint>
#include <vector>

namespace rq::compressor {

enum class TokenKind : uint8_t {
  kByte,         // one byte as a literal, a zero-byte token or a near copy
  kRepeatMatch,  // copy from the last offset
  kShortMatch,   // offset 1..127, length 2..5
  kLongMatch,    // any offset, length at least 2 + bonus(offset)
  kRawGroup,     // 256 bytes stored as they are
  kEscapedBytes, // bytes outside the 7-bit window: a switch to 8-bit literals,
                 // the bytes, and a switch back
};

struct Token {
  TokenKind kind;
  uint32_t length;  // bytes covered (1 for kByte, 256 for kRawGroup, 1..8 escaped)
  uint32_t offset;  // matches only
};

using TokenList = std::vector<Token>;

// A parser's last offset where it does not know the stream's one (at the start
// of a later segment of an entry): beyond every position, so no repeat match
// can use it before a match of the parser's own has set it.
constexpr uint32_t kUnknownLastOffset = 0xFFFFFFFFu;

}  // namespace rq::compressor
