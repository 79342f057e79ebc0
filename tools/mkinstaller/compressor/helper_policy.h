// When a segment of an entry gets a second thread that finds the matches of
// its next block while the first prices the last (the best levels only): from
// its start, or from a later block once its caller has a thread to spare. The
// stream is the same either way.
#pragma once

#include <functional>

namespace rq::compressor {

struct HelperPolicy {
  bool now = false;
  // Asked between blocks while the segment works alone; true hands it a
  // helper thread for the rest of the segment. Empty: never.
  std::function<bool()> later;
};

}  // namespace rq::compressor
