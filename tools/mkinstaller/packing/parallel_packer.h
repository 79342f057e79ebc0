// Packs many entries on several threads. Each entry's result depends only on its
// own bytes and the level, so the output is the same whatever the thread count.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/mkinstaller/packing/pack_writer.h"
#include "tools/mkinstaller/packing/progress_bar.h"

namespace rq {

struct PackJob {
  std::string name;                   // for messages: the file the entry comes from
  std::vector<uint8_t> bytes;         // the entry, when it is already in memory
  std::filesystem::path source;       // otherwise read from here by the worker
  uint64_t expected_size = 0;         // the size the source must still have
};

// Results in the order of `jobs`. Throws the BuildError of the first failing job
// (first by position, so that the message does not depend on timing).
std::vector<PackedEntry> PackAll(std::vector<PackJob>& jobs, int level, unsigned threads,
                                 ProgressBar* progress);

}  // namespace rq
