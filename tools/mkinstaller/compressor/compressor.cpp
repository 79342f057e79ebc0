#include "tools/mkinstaller/compressor/compressor.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "base/little_endian.h"
#include "payload/pack_decoder.h"
#include "payload/pack_format.h"
#include "tools/mkinstaller/compressor/block_choices.h"
#include "tools/mkinstaller/compressor/fast_parser.h"
#include "tools/mkinstaller/compressor/level_params.h"
#include "tools/mkinstaller/compressor/optimal_parser.h"
#include "tools/mkinstaller/compressor/stream_writer.h"

namespace rq {

namespace {

using compressor::BlockPlan;
using compressor::ByteHistogram;
using compressor::LevelParams;
using compressor::LiteralFormat;
using compressor::ParserKind;
using compressor::StreamWriter;
using compressor::TokenKind;
using compressor::TokenList;

// Literal format and offset width are chosen again for every block of this
// many input bytes, so that a change of content inside an entry pays off.
constexpr size_t kBlockSize = size_t{1} << 14;

bool HasLongMatch(const TokenList& tokens) {
  return std::any_of(tokens.begin(), tokens.end(),
                     [](const compressor::Token& t) { return t.kind == TokenKind::kLongMatch; });
}

void WriteBlock(StreamWriter& writer, size_t start, const LiteralFormat& format, uint32_t offset_bits,
                const TokenList& tokens) {
  writer.SetLiteralFormat(format);
  if (HasLongMatch(tokens)) writer.SetOffsetBits(offset_bits);
  writer.Write(start, tokens);
}

void CompressOptimal(const uint8_t* data, size_t size, const LevelParams& params, StreamWriter& writer) {
  compressor::OptimalParser parser(data, size, params);
  BlockPlan plan;
  for (size_t start = 0; start < size;) {
    size_t end = std::min(size, start + kBlockSize);
    parser.ParseBlock(start, end, writer.has_literal_format(), writer.literal_format(),
                      writer.offset_bits(), plan);
    WriteBlock(writer, start, plan.format, plan.offset_bits, plan.tokens);
    start = end;
  }
}

void CompressFast(const uint8_t* data, size_t size, const LevelParams& params, StreamWriter& writer) {
  compressor::FastParser parser(data, size, params);
  TokenList tokens;
  for (size_t start = 0; start < size;) {
    size_t target = std::min(size, start + kBlockSize);
    ByteHistogram bytes{};
    for (size_t p = start; p < target; ++p) ++bytes[data[p]];
    bytes[0] = 0;  // zero bytes have their own token
    LiteralFormat assumed =
        compressor::LiteralFormatFor(bytes, writer.has_literal_format(), writer.literal_format());
    tokens.clear();
    size_t reached = parser.ParseBlock(start, target, assumed, writer.offset_bits(), tokens);
    if (assumed.width == 8) compressor::UseRawGroups(data, start, assumed, tokens);
    LiteralFormat format = compressor::LiteralFormatFor(compressor::LiteralHistogram(data, start, tokens),
                                                        writer.has_literal_format(), writer.literal_format());
    if (format.width == 8) {
      compressor::TryEscapedLiterals(data, start, writer.has_literal_format(), writer.literal_format(),
                                     writer.offset_bits(), tokens, format);
    }
    uint32_t offset_bits = compressor::BestOffsetBits(tokens, writer.offset_bits());
    WriteBlock(writer, start, format, offset_bits, tokens);
    start = reached;
  }
}

}  // namespace

std::vector<uint8_t> CompressPackStream(const uint8_t* data, std::size_t size, int level) {
  LevelParams params = compressor::ParamsForLevel(level);
  if (size > std::numeric_limits<uint32_t>::max()) {
    throw std::length_error("a pack stream holds at most 4 GiB - 1 bytes");
  }
  if (data == nullptr && size != 0) throw std::invalid_argument("no input bytes");

  std::vector<uint8_t> out(pack::kStreamHeaderSize, 0);
  out.reserve(pack::kStreamHeaderSize + size / 2 + 64);
  StreamWriter writer(out, data);
  if (params.parser == ParserKind::kOptimal) {
    CompressOptimal(data, size, params, writer);
  } else {
    CompressFast(data, size, params, writer);
  }
  // An empty input still announces a literal format before its end marker.
  if (!writer.has_literal_format()) writer.SetLiteralFormat({8, 0});
  writer.Finish();

  out[0] = pack::kMagic0;
  out[1] = pack::kMagic1;
  WriteLittle32(&out[pack::kStreamSizeAt], static_cast<uint32_t>(size));
  WriteLittle32(&out[pack::kStreamChecksumAt], size == 0 ? 0 : PackChecksum(data, static_cast<uint32_t>(size)));
  return out;
}

}  // namespace rq
