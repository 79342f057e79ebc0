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

std::vector<uint8_t> CompressPackStream(const uint8_t* data, std::size_t size, int level,
                                        const CompressOptions& options) {
  LevelParams params = compressor::ParamsForLevel(level);
  if (size > std::numeric_limits<uint32_t>::max()) {
    throw std::length_error("a pack stream holds at most 4 GiB - 1 bytes");
  }
  if (data == nullptr && size != 0) throw std::invalid_argument("no input bytes");
  if (options.segment_size == 0) throw std::invalid_argument("segments of no bytes");

  std::vector<uint8_t> out(pack::kStreamHeaderSize, 0);
  // Room for a stream of bytes that don't compress, which comes out a little
  // longer than they are: a vector that grows copies itself, holding the old
  // and the new buffer at once. Pages never written cost no memory.
  out.reserve(pack::kStreamHeaderSize + size + size / 64 + 64);
  if (size <= options.segment_size) {
    StreamWriter writer(out, data);
    compressor::CompressSegment(data, size, 0, params, options.threads >= 2, writer);
    // An empty input still announces a literal format before its end marker.
    if (!writer.has_literal_format()) writer.SetLiteralFormat({8, 0});
    writer.Finish();
  } else {
    // Each thread at work holds a match finder of its own over the window
    // before its segment and the segment itself.
    size_t view = std::min(size, options.segment_size + (size_t{1} << params.window_log));
    size_t budget = options.work_budget == 0 ? size : options.work_budget;
    size_t affordable = std::max<size_t>(1, budget / compressor::SegmentWorkBytes(params, view));
    size_t segments = (size + options.segment_size - 1) / options.segment_size;
    unsigned threads = std::max(options.threads, 1u);
    unsigned at_once = static_cast<unsigned>(std::min({size_t{threads}, affordable, segments}));
    // Threads beyond those help segments find their matches.
    unsigned helpers = std::min(at_once, threads - at_once);
    compressor::BitWriter bits(out);
    compressor::CompressSegments(data, size, params, options.segment_size, at_once, helpers, bits);
    bits.Finish();
  }

  out[0] = pack::kMagic0;
  out[1] = pack::kMagic1;
  WriteLittle32(&out[pack::kStreamSizeAt], static_cast<uint32_t>(size));
  WriteLittle32(&out[pack::kStreamChecksumAt], size == 0 ? 0 : PackChecksum(data, static_cast<uint32_t>(size)));
  return out;
}

}  // namespace rq
