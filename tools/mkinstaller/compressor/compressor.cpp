#include "tools/mkinstaller/compressor/compressor.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "base/little_endian.h"
#include "payload/pack_decoder.h"
#include "payload/pack_format.h"
#include "tools/mkinstaller/compressor/bit_writer.h"
#include "tools/mkinstaller/compressor/level_params.h"
#include "tools/mkinstaller/compressor/parallel_segments.h"
#include "tools/mkinstaller/compressor/segment_compressor.h"
#include "tools/mkinstaller/compressor/stream_writer.h"

namespace rq {

namespace {

using compressor::LevelParams;
using compressor::StreamWriter;

}  // namespace

namespace {

void CheckInput(const uint8_t* data, std::size_t size, std::size_t segment_size) {
  if (size > std::numeric_limits<uint32_t>::max()) {
    throw std::length_error("a pack stream holds at most 4 GiB - 1 bytes");
  }
  if (data == nullptr && size != 0) throw std::invalid_argument("no input bytes");
  if (segment_size == 0) throw std::invalid_argument("segments of no bytes");
}

// Magic, decoded size and checksum in front of the stream's words.
void WriteHeader(const uint8_t* data, std::size_t size, std::vector<uint8_t>& out) {
  out[0] = pack::kMagic0;
  out[1] = pack::kMagic1;
  WriteLittle32(&out[pack::kStreamSizeAt], static_cast<uint32_t>(size));
  WriteLittle32(&out[pack::kStreamChecksumAt], size == 0 ? 0 : PackChecksum(data, static_cast<uint32_t>(size)));
}

// Each segment's match finder covers the window before it and the segment.
std::size_t SegmentView(std::size_t size, const LevelParams& params, std::size_t segment_size) {
  return std::min(size, segment_size + (std::size_t{1} << params.window_log));
}

}  // namespace

std::vector<uint8_t> CompressPackStream(const uint8_t* data, std::size_t size, int level,
                                        const CompressOptions& options) {
  CheckInput(data, size, options.segment_size);
  if (size <= options.segment_size) {
    return JoinStreamPieces(data, size,
                            {CompressStreamPiece(data, size, level, 0, compressor::HelperPolicy{options.threads >= 2, {}},
                                                 options.segment_size)});
  }
  LevelParams params = compressor::ParamsForLevel(level);
  std::vector<uint8_t> out(pack::kStreamHeaderSize, 0);
  // Room for a stream of bytes that don't compress, which comes out a little
  // longer than they are: a vector that grows copies itself, holding the old
  // and the new buffer at once. Pages never written cost no memory.
  out.reserve(pack::kStreamHeaderSize + size + size / 64 + 64);
  size_t budget = options.work_budget == 0 ? size : options.work_budget;
  size_t affordable =
      std::max<size_t>(1, budget / compressor::SegmentWorkBytes(params, SegmentView(size, params, options.segment_size)));
  size_t segments = StreamPieceCount(size, options.segment_size);
  unsigned threads = std::max(options.threads, 1u);
  unsigned at_once = static_cast<unsigned>(std::min({size_t{threads}, affordable, segments}));
  // Threads beyond those help segments find their matches.
  unsigned helpers = std::min(at_once, threads - at_once);
  compressor::BitWriter bits(out);
  compressor::CompressSegments(data, size, params, options.segment_size, at_once, helpers, bits);
  bits.Finish();
  WriteHeader(data, size, out);
  return out;
}

std::size_t StreamPieceCount(std::size_t size, std::size_t segment_size) {
  return size <= segment_size ? 1 : (size + segment_size - 1) / segment_size;
}

std::size_t StreamPieceWorkBytes(std::size_t size, int level, std::size_t segment_size) {
  const LevelParams params = compressor::ParamsForLevel(level);
  return compressor::SegmentWorkBytes(params, size <= segment_size ? size : SegmentView(size, params, segment_size));
}

compressor::BitRun CompressStreamPiece(const uint8_t* data, std::size_t size, int level, std::size_t index,
                                       const compressor::HelperPolicy& help, std::size_t segment_size) {
  CheckInput(data, size, segment_size);
  const LevelParams params = compressor::ParamsForLevel(level);
  const std::size_t count = StreamPieceCount(size, segment_size);
  if (count > 1) return compressor::CompressSegmentBits(data, size, params, segment_size, index, count, help);
  compressor::BitRun run;
  // Room for bytes that don't compress (see CompressPackStream).
  run.words.reserve(size + size / 64 + 64);
  StreamWriter writer(run.words, data);
  compressor::CompressSegment(data, size, 0, params, help, writer);
  // An empty input still announces a literal format before its end marker.
  if (!writer.has_literal_format()) writer.SetLiteralFormat({8, 0});
  writer.Finish();
  return run;
}

std::vector<uint8_t> JoinStreamPieces(const uint8_t* data, std::size_t size,
                                      const std::vector<compressor::BitRun>& pieces) {
  std::size_t words = 0;
  for (const compressor::BitRun& piece : pieces) words += piece.words.size() + 4;
  std::vector<uint8_t> out(pack::kStreamHeaderSize, 0);
  out.reserve(pack::kStreamHeaderSize + words);
  compressor::BitWriter bits(out);
  for (const compressor::BitRun& piece : pieces) bits.Append(piece);
  bits.Finish();
  WriteHeader(data, size, out);
  return out;
}

}  // namespace rq
