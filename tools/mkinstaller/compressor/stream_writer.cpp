/*
 * Encodes parser tokens into bits, reading the bytes themselves from the source data because a
 * token holds only a kind, a length and an offset. A literal format must be set before the first
 * Write, and the offset width in force decides how long matches are split. Whatever follows a raw
 * run, other than one more raw group, first closes it with a 0 bit.
 */
#include "tools/mkinstaller/compressor/stream_writer.h"

#include <stdexcept>

#include "payload/pack_format.h"

namespace rq::compressor {

void StreamWriter::CloseRawRun() {
  if (raw_open_) {
    bits_.PutBit(0);
    raw_open_ = false;
  }
}

void StreamWriter::SetLiteralFormat(LiteralFormat format) {
  if (has_format_ && format == format_) return;
  CloseRawRun();
  bits_.Put(0b0010000, 7);
  bits_.PutBit(0);
  if (format.width == 7) {
    bits_.PutBit(0);
    bits_.Put(format.base, 8);
  } else {
    bits_.PutBit(1);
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
  // A short match with offset 0, which no real one has, introduces a control code; the two bits
  // after it select a 4-bit width (1), a 5-bit width (2) or the end of the stream (0).
  bits_.Put(0, 3 + 7);
  if (offset_bits < 16) {
    bits_.Put(1, 2);
    bits_.Put(offset_bits, 4);
  } else {
    bits_.Put(2, 2);
    bits_.Put(offset_bits, 5);
  }
  offset_bits_ = offset_bits;
  offset_known_ = true;
}

void StreamWriter::WriteByte(size_t pos, uint32_t near_offset) {
  uint8_t byte = data_[pos];
  if (byte == 0) {
    bits_.Put(0b0010001, 7);
  } else if (near_offset != 0) {
    // Values 0 and 1 of the low four bits are taken by the format or raw prefix and the zero byte,
    // so offset 1 is coded as 2 and 14, the largest that fits, as 15.
    bits_.Put(0b0010000 | (near_offset + 1), 7);
  } else {
    if (!format_.Codes(byte)) throw std::logic_error("literal outside the literal window");
    bits_.PutBit(1);
    bits_.Put(static_cast<uint8_t>(byte - format_.base), format_.width);
  }
}

void StreamWriter::Write(size_t pos, const TokenList& tokens) {
  if (!has_format_) throw std::logic_error("tokens before the literal format");
  for (const Token& token : tokens) {
    if (token.kind == TokenKind::kRawGroup) {
      if (raw_open_) {
        bits_.PutBit(1);
      } else {
        bits_.Put(0b0010000, 7);
        bits_.PutBit(1);
      }
      for (uint32_t i = 0; i < pack::kRawRunLength; ++i) bits_.Put(data_[pos + i], 8);
      raw_open_ = true;
      pos += pack::kRawRunLength;
      continue;
    }
    CloseRawRun();
    if (token.kind == TokenKind::kEscapedBytes) {
      LiteralFormat inside = format_;
      SetLiteralFormat({8, 0});
      for (uint32_t i = 0; i < token.length; ++i) WriteByte(pos + i, 0);
      SetLiteralFormat(inside);
      pos += token.length;
      continue;
    }
    switch (token.kind) {
      case TokenKind::kByte:
        WriteByte(pos, token.offset);
        break;
      case TokenKind::kRepeatMatch:
        bits_.Put(0b01, 2);
        // Long matches code at least 3 here, which leaves 2 free to mean the last offset.
        bits_.PutGamma(2);
        bits_.PutGamma(token.length);
        break;
      case TokenKind::kShortMatch:
        bits_.Put(0, 3);
        bits_.Put(token.offset, 7);
        bits_.Put(token.length - 2, 2);
        break;
      case TokenKind::kLongMatch:
        bits_.Put(0b01, 2);
        // With 8 offset bits, offset 1000 gives 3 + 3 = 6 here and 232 in the low bits.
        bits_.PutGamma((token.offset >> offset_bits_) + 3);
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
  bits_.Put(0, 3 + 7 + 2);
  bits_.Finish();
}

void StreamWriter::EndSegment(bool last, BitRun& run) {
  CloseRawRun();
  if (last) bits_.Put(0, 3 + 7 + 2);
  bits_.TakeTail(run);
}

}  // namespace rq::compressor
