// Per-block choices of what pays: the literal format and the offset width
// that code a block's tokens in the fewest bits.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tools/mkinstaller/compressor/literal_format.h"
#include "tools/mkinstaller/compressor/token.h"

namespace rq::compressor {

// Longest match the parsers produce; keeps gamma numbers short.
constexpr uint32_t kMaxMatchLength = 65536;

// Cost of a single byte at `pos` in the cheapest of the zero-byte token, a near
// copy (offset written to `near_offset`, 0 for none) and a literal; 0 when none
// of them can code it in `format`.
uint32_t SingleByteBits(const uint8_t* data, size_t pos, const LiteralFormat& format,
                        uint32_t* near_offset);

// Bytes that the tokens (covering data[pos...]) code as literals.
ByteHistogram LiteralHistogram(const uint8_t* data, size_t pos, const TokenList& tokens);

// Exact bits of the tokens in a given format and offset width (the change
// tokens before them not counted).
uint64_t TokenListBits(const uint8_t* data, size_t pos, const TokenList& tokens,
                       const LiteralFormat& format, uint32_t offset_bits);

// Offset width that codes the long matches of `tokens` in the fewest bits,
// counting the change token when it differs from `current`.
uint32_t BestOffsetBits(const TokenList& tokens, uint32_t current);

// The tokens with every literal that `seven` cannot code turned into escaped
// bytes (neighbours merged, up to kMaxEscapedBytes each).
TokenList EscapeOutsideLiterals(const uint8_t* data, size_t pos, const TokenList& tokens,
                                const LiteralFormat& seven);

// Turns `tokens` (coded with 8-bit literals in `format`) into 7-bit literals
// with escapes when that is shorter after the stream's current format.
void TryEscapedLiterals(const uint8_t* data, size_t pos, bool has_current, const LiteralFormat& current,
                        uint32_t offset_bits, TokenList& tokens, LiteralFormat& format);

// Bits of the change tokens needed to go from one state to another.
uint32_t FormatChangeBits(bool has_current, const LiteralFormat& current, const LiteralFormat& next);
uint32_t OffsetChangeBits(uint32_t current, uint32_t next);

}  // namespace rq::compressor
