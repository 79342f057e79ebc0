/*
 * Codes tokens as prefixes and fields into a BitWriter, tracking what the decoder will hold at
 * each point. The caller sets the literal format before Write, and the offset width its long
 * matches are to use. Write then walks the token list, moving its position on by the bytes each
 * token covers. Finish or EndSegment comes last.
 */
#include "tools/mkinstaller/compressor/stream_writer.h"

#include <stdexcept>

#include "payload/pack_format.h"
#include "tools/mkinstaller/compressor/token_cost.h"

namespace rq::compressor {
namespace {

// Every code below comes from the token table in payload/pack_format.h.
using pack::ByteToken;
using pack::kByteTokenBits;

void PutCode(BitWriter& bits, pack::TokenCode code) { bits.Put(code.prefix, code.width); }

// The 0 0 0 token with offset 0 and a field: the end marker (field 0) or an
// offset-width change.
void PutShortControl(BitWriter& bits, uint32_t field) {
  PutCode(bits, pack::kShortCode);
  bits.Put(0, pack::kShortOffsetBits);
  bits.Put(field, pack::kShortFieldBits);
}

}  // namespace

// The bit after a raw group is held back until it is known what follows: Write puts kRawRunMore
// for another group, this puts kRawRunEnd. Any other code must come after this call, or the
// decoder would take its first bit for the continuation bit.
void StreamWriter::CloseRawRun() {
  if (raw_open_) {
    bits_.PutBit(pack::kRawRunEnd);
    raw_open_ = false;
  }
}

void StreamWriter::SetLiteralFormat(LiteralFormat format) {
  if (has_format_ && format == format_) return;
  CloseRawRun();
  bits_.Put(ByteToken(pack::kControlByteCode), kByteTokenBits);
  bits_.PutBit(pack::kLiteralFormatFlag);
  if (format.width == 7) {
    bits_.PutBit(pack::kSevenBitLiterals);
    bits_.Put(format.base, 8);
  } else {
    bits_.PutBit(pack::kEightBitLiterals);
    // An 8-bit format writes no base, so the one kept is 0 and WriteByte's subtraction leaves the
    // byte as it is.
    format.base = 0;
  }
  format_ = format;
  has_format_ = true;
}

void StreamWriter::SetOffsetBits(uint32_t offset_bits) {
  if (offset_known_ && offset_bits == offset_bits_) return;
  if (offset_bits < 1 || offset_bits > pack::kMaxOffsetBits) {
    throw std::logic_error("offset width out of range");
  }
  CloseRawRun();
  // Never 0, which is what tells a width change from the end marker. Width 12 takes field 1 and 4
  // bits, width 16 field 2 and 5 bits.
  const uint32_t field = OffsetWidthField(offset_bits);
  PutShortControl(bits_, field);
  bits_.Put(offset_bits, field + pack::kWidthFieldBase);
  offset_bits_ = offset_bits;
  offset_known_ = true;
}

void StreamWriter::WriteByte(size_t pos, uint32_t near_offset) {
  uint8_t byte = data_[pos];
  // Tested first, so a zero byte takes its own token even when a near offset is given, and needs
  // no place in the literal window.
  if (byte == 0) {
    bits_.Put(ByteToken(pack::kZeroByteCode), kByteTokenBits);
  } else if (near_offset != 0) {
    bits_.Put(ByteToken(near_offset + pack::kNearCopyCodeBase), kByteTokenBits);
  } else {
    if (!format_.Codes(byte)) throw std::logic_error("literal outside the literal window");
    PutCode(bits_, pack::kLiteralCode);
    // With base 32, byte 65 is written as 33 in 7 bits.
    bits_.Put(static_cast<uint8_t>(byte - format_.base), format_.width);
  }
}

void StreamWriter::Write(size_t pos, const TokenList& tokens) {
  if (!has_format_) throw std::logic_error("tokens before the literal format");
  for (const Token& token : tokens) {
    if (token.kind == TokenKind::kRawGroup) {
      if (raw_open_) {
        bits_.PutBit(pack::kRawRunMore);
      } else {
        bits_.Put(ByteToken(pack::kControlByteCode), kByteTokenBits);
        bits_.PutBit(pack::kRawRunFlag);
      }
      for (uint32_t i = 0; i < pack::kRawRunLength; ++i) bits_.Put(data_[pos + i], 8);
      raw_open_ = true;
      pos += pack::kRawRunLength;
      continue;
    }
    CloseRawRun();
    if (token.kind == TokenKind::kEscapedBytes) {
      // Kept by value, as the next call overwrites format_. If 8-bit literals are already in
      // force, neither switch writes anything.
      LiteralFormat inside = format_;
      SetLiteralFormat({8, 0});
      for (uint32_t i = 0; i < token.length; ++i) WriteByte(pos + i, 0);
      SetLiteralFormat(inside);
      pos += token.length;
      continue;
    }
    switch (token.kind) {
      case TokenKind::kByte:
        // For a single byte the offset is that of a near copy; 0 means there is none.
        WriteByte(pos, token.offset);
        break;
      case TokenKind::kRepeatMatch:
        PutCode(bits_, pack::kMatchCode);
        bits_.PutGamma(pack::kRepeatSelector);
        bits_.PutGamma(token.length);
        break;
      case TokenKind::kShortMatch:
        PutCode(bits_, pack::kShortCode);
        bits_.Put(token.offset, pack::kShortOffsetBits);
        bits_.Put(token.length - pack::kShortMatchMinLength, pack::kShortFieldBits);
        break;
      case TokenKind::kLongMatch:
        PutCode(bits_, pack::kMatchCode);
        // The base keeps the high part apart from the repeat selector. With 8 offset bits, offset
        // 1000 splits into high part 3 here and low bits 232 in the next field.
        bits_.PutGamma((token.offset >> offset_bits_) + pack::kLongSelectorBase);
        bits_.Put(token.offset, offset_bits_);
        bits_.PutGamma(token.length - pack::LongMatchBonus(token.offset));
        break;
      case TokenKind::kRawGroup:
      case TokenKind::kEscapedBytes:
        break;
    }
    pos += token.length;
  }
}

void StreamWriter::Finish() {
  CloseRawRun();
  PutShortControl(bits_, 0);
  bits_.Finish();
}

void StreamWriter::EndSegment(bool last, BitRun& run) {
  // A run left open would make the decoder take the first bit of the next segment for its
  // continuation bit.
  CloseRawRun();
  if (last) PutShortControl(bits_, 0);
  bits_.TakeTail(run);
}

}  // namespace rq::compressor
