// One large entry on several cores. The entry is cut into segments of a fixed
// size; each is parsed on its own, with the window of data before it entered
// into its match finder as history (so matches still reach back across the
// boundary), into bits of its own that are then joined in order into the one
// stream. A segment starts from a decoder state it does not know: its first
// literal format and offset width are written out, no repeat match comes
// before a match of its own, and it ends with no raw run open. The cuts
// depend only on the segment size, so the stream is the same for any number
// of threads.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tools/mkinstaller/compressor/bit_writer.h"
#include "tools/mkinstaller/compressor/helper_policy.h"
#include "tools/mkinstaller/compressor/level_params.h"

namespace rq::compressor {

// The bits of segment `index` of `count`, with the window of data before it
// as history; the last one ends with the end marker.
BitRun CompressSegmentBits(const uint8_t* data, size_t size, const LevelParams& params, size_t segment_size,
                           size_t index, size_t count, const HelperPolicy& help);

// Codes data[0, size) as segments of `segment_size` bytes, up to `at_once`
// of them at a time, `helpers` of those with a helper thread each (see
// CompressSegment), and appends the stream's bits, end marker included, to
// `out`.
void CompressSegments(const uint8_t* data, size_t size, const LevelParams& params, size_t segment_size,
                      unsigned at_once, unsigned helpers, BitWriter& out);

}  // namespace rq::compressor
