// Compresses one stretch of an entry into a stream writer: the whole entry, or
// one segment of a large entry with the data before it as history.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tools/mkinstaller/compressor/helper_policy.h"
#include "tools/mkinstaller/compressor/level_params.h"
#include "tools/mkinstaller/compressor/stream_writer.h"

namespace rq::compressor {

// `view` holds the history and then the segment: data[0, history) is only
// looked back at, data[history, size) is coded into `writer`. With history,
// the parse does not know the stream's last offset there (see StartAfter).
// With a helper (see HelperPolicy), the best levels find the matches of the
// next block on a thread of their own while the calling one prices the last:
// the same stream in about two thirds of the time.
void CompressSegment(const uint8_t* view, size_t size, size_t history, const LevelParams& params,
                     const HelperPolicy& help, StreamWriter& writer);

// The memory one CompressSegment call holds for a view of `size` bytes: its
// match finder and the working lists of one block, not the stream it writes.
size_t SegmentWorkBytes(const LevelParams& params, size_t size);

}  // namespace rq::compressor
