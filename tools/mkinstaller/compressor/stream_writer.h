// Turns parsed tokens into the bit stream, keeping the decoder's state (literal
// format, offset width, open raw run) in step with what it has written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "tools/mkinstaller/compressor/bit_writer.h"
#include "tools/mkinstaller/compressor/literal_format.h"
#include "tools/mkinstaller/compressor/token.h"

namespace rq::compressor {

class StreamWriter {
 public:
  StreamWriter(std::vector<uint8_t>& out, const uint8_t* data) : bits_(out), data_(data) {}

  // For a segment that another writer's bits will precede: the decoder's
  // offset width there is not known, so the first one needed is written.
  // (The first literal format is always written.)
  void ForgetOffsetBits() { offset_known_ = false; }

  // Writes a literal-format change unless the format is already in force; the
  // first call always writes one.
  void SetLiteralFormat(LiteralFormat format);
  // Writes an offset-width change unless the width is already in force.
  void SetOffsetBits(uint32_t offset_bits);

  // Writes the tokens that cover data[pos...] in order.
  void Write(size_t pos, const TokenList& tokens);

  // Writes the end marker and pads the last word.
  void Finish();

  // Ends a segment so that the next one can follow it bit for bit: closes an
  // open raw run, writes the end marker after the last segment, and moves the
  // bits that fill no whole word into `run` (whose words this writer wrote).
  void EndSegment(bool last, BitRun& run);

  uint32_t offset_bits() const { return offset_bits_; }
  const LiteralFormat& literal_format() const { return format_; }
  bool has_literal_format() const { return has_format_; }

 private:
  void CloseRawRun();
  void WriteByte(size_t pos, uint32_t near_offset);

  BitWriter bits_;
  const uint8_t* data_;
  LiteralFormat format_;
  bool has_format_ = false;
  bool raw_open_ = false;
  uint32_t offset_bits_ = 8;
  bool offset_known_ = true;
};

}  // namespace rq::compressor
