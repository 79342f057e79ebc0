#include "tools/mkinstaller/compressor/segment_compressor.h"

#include <algorithm>

#include "tools/mkinstaller/compressor/block_choices.h"
#include "tools/mkinstaller/compressor/fast_parser.h"
#include "tools/mkinstaller/compressor/match_length.h"
#include "tools/mkinstaller/compressor/optimal_parser.h"

namespace rq::compressor {

namespace {

// Literal format and offset width are chosen again for every block of this
// many input bytes, so that a change of content inside an entry pays off.
constexpr size_t kBlockSize = size_t{1} << 14;

// The optimal parser's lists for one block (candidates, path nodes), with room
// for a block rich in matches.
constexpr size_t kBlockWorkBytes = size_t{4} << 20;

bool HasLongMatch(const TokenList& tokens) {
  return std::any_of(tokens.begin(), tokens.end(),
                     [](const Token& t) { return t.kind == TokenKind::kLongMatch; });
}

void WriteBlock(StreamWriter& writer, size_t start, const LiteralFormat& format, uint32_t offset_bits,
                const TokenList& tokens) {
  writer.SetLiteralFormat(format);
  if (HasLongMatch(tokens)) writer.SetOffsetBits(offset_bits);
  writer.Write(start, tokens);
}

void CompressOptimal(const uint8_t* data, size_t size, size_t history, const LevelParams& params,
                     StreamWriter& writer) {
  OptimalParser parser(data, size, params);
  if (history > 0) parser.StartAfter(history);
  BlockPlan plan;
  for (size_t start = history; start < size;) {
    size_t end = std::min(size, start + kBlockSize);
    parser.ParseBlock(start, end, writer.has_literal_format(), writer.literal_format(),
                      writer.offset_bits(), plan);
    WriteBlock(writer, start, plan.format, plan.offset_bits, plan.tokens);
    start = end;
  }
}

void CompressFast(const uint8_t* data, size_t size, size_t history, const LevelParams& params,
                  StreamWriter& writer) {
  FastParser parser(data, size, params);
  if (history > 0) parser.StartAfter(history);
  TokenList tokens;
  for (size_t start = history; start < size;) {
    size_t target = std::min(size, start + kBlockSize);
    ByteHistogram bytes{};
    for (size_t p = start; p < target; ++p) ++bytes[data[p]];
    bytes[0] = 0;  // zero bytes have their own token
    LiteralFormat assumed = LiteralFormatFor(bytes, writer.has_literal_format(), writer.literal_format());
    tokens.clear();
    size_t reached = parser.ParseBlock(start, target, assumed, writer.offset_bits(), tokens);
    if (assumed.width == 8) UseRawGroups(data, start, assumed, tokens);
    LiteralFormat format = LiteralFormatFor(LiteralHistogram(data, start, tokens),
                                            writer.has_literal_format(), writer.literal_format());
    if (format.width == 8) {
      TryEscapedLiterals(data, start, writer.has_literal_format(), writer.literal_format(),
                         writer.offset_bits(), tokens, format);
    }
    uint32_t offset_bits = BestOffsetBits(tokens, writer.offset_bits());
    WriteBlock(writer, start, format, offset_bits, tokens);
    start = reached;
  }
}

}  // namespace

void CompressSegment(const uint8_t* view, size_t size, size_t history, const LevelParams& params,
                     StreamWriter& writer) {
  if (params.parser == ParserKind::kOptimal) {
    CompressOptimal(view, size, history, params, writer);
  } else {
    CompressFast(view, size, history, params, writer);
  }
}

size_t SegmentWorkBytes(const LevelParams& params, size_t size) {
  // As the finders size their tables: a window's slots at most, fewer for a
  // smaller input; the binary tree rounds them up to a power of two and keeps
  // two links per slot, the chains one.
  size_t slots = std::min<size_t>(size_t{1} << params.window_log, std::max<size_t>(size, 1));
  size_t links = 1;
  if (params.parser == ParserKind::kOptimal) {
    size_t rounded = 1;
    while (rounded < slots) rounded <<= 1;
    slots = rounded;
    links = 2;
  }
  size_t heads = size_t{1} << HashLogFor(size, params.hash_log);
  return 4 * (links * slots + heads + 65536) + kBlockWorkBytes;
}

}  // namespace rq::compressor
