// Any bytes at any level must come back unchanged through the stub's decoder.
// The first input byte picks the level, the rest is compressed. With its high
// bit set, the second byte cuts the entry into segments of 16 to 1024 bytes
// and picks 2 to 5 threads, whose stream must be the one of a single thread.
// With bit 6 set, the rest is a recipe of runs (ExpandRuns), so that matches
// copying from a few bytes back over themselves, which mutated bytes rarely
// make, come often, with enough stream after them for the decoder's fast loop.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "payload/pack_decoder.h"
#include "payload/pack_format.h"
#include "tools/mkinstaller/compressor/compressor.h"

namespace {

// Longer inputs are cut to this, so that each run takes about a millisecond
// and the fuzzer gets deep into the parsers instead of spending its time on
// kilobytes of the same kind: the optimal parser's levels cost several times
// the fast ones per byte.
constexpr size_t kMaxFastInput = 2048;
constexpr size_t kMaxOptimalInput = 768;
constexpr int kFirstOptimalLevel = 6;

// A recipe of pieces, each a head byte and then 1 to 8 pattern bytes: the
// head's low three bits give the pattern's length (1 to 8), its other bits
// how many more bytes the pattern is repeated for (0 to 93, in steps of 3).
// A piece with no repeat is plain bytes.
std::vector<uint8_t> ExpandRuns(const uint8_t* recipe, size_t size, size_t limit) {
  std::vector<uint8_t> out;
  size_t at = 0;
  while (at < size && out.size() < limit) {
    const size_t period = 1 + (recipe[at] & 7);
    const size_t more = (recipe[at] >> 3) * size_t{3};
    ++at;
    const size_t start = out.size();
    for (size_t i = 0; i < period && at < size; ++i) out.push_back(recipe[at++]);
    const size_t taken = out.size() - start;
    for (size_t i = 0; i < more && taken != 0; ++i) out.push_back(out[out.size() - taken]);
  }
  if (out.size() > limit) out.resize(limit);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const int level = rq::kMinLevel + data[0] % (rq::kMaxLevel - rq::kMinLevel + 1);
  const bool cut = data[0] >= 0x80 && size >= 2;
  const bool runs = (data[0] & 0x40) != 0;
  const size_t limit = level >= kFirstOptimalLevel ? kMaxOptimalInput : kMaxFastInput;
  const uint8_t* input = data + (cut ? 2 : 1);
  size_t length = std::min(size - (cut ? 2 : 1), limit);
  std::vector<uint8_t> expanded;
  if (runs) {
    expanded = ExpandRuns(input, size - (cut ? 2 : 1), limit);
    input = expanded.empty() ? data : expanded.data();
    length = expanded.size();
  }

  rq::CompressOptions options;
  if (cut) {
    options.segment_size = 16 + (data[1] % 64) * 16;
    options.work_budget = SIZE_MAX;  // as many threads as asked for
  }
  std::vector<uint8_t> stream = rq::CompressPackStream(input, length, level, options);
  if (cut) {
    options.threads = 2 + data[1] / 64;
    if (rq::CompressPackStream(input, length, level, options) != stream) abort();
  }
  if (stream.size() < rq::pack::kStreamHeaderSize || (stream.size() - rq::pack::kStreamHeaderSize) % 4 != 0) abort();

  std::vector<uint8_t> output(length + 1);
  uint32_t written = rq::DecodePackStream(stream.data(), static_cast<uint32_t>(stream.size()), output.data(),
                                          static_cast<uint32_t>(length));
  // An empty entry decodes to nothing, which the decoder reports as 0 too.
  if (written != length) abort();
  for (size_t i = 0; i < length; ++i) {
    if (output[i] != input[i]) abort();
  }
  return 0;
}
