// Packs every entry of a build on one pool of threads under one memory budget.
// Each entry's stream is made of pieces (one for a small entry, one per segment
// of a large one), and the pieces of all entries go to the same workers, the
// largest entries first. Each piece's bits depend only on the entry's bytes,
// the level and the piece's place, so the output is the same whatever the
// number of threads and the budget.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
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
  // The modification time (host::FileFacts::stamp) it must still have after
  // the read, when known: a file rewritten at the same size tells by it.
  std::optional<int64_t> expected_stamp;
  int level = 0;  // its own compression level; 0 for the packing's
};

struct PackBudget {
  unsigned threads = 1;
  // What the entries at work and their pieces may hold at once, as planned
  // from their sizes (the entry, its stream as if it did not compress, its
  // check, each piece's match finder); 0 for no limit. A piece that alone
  // needs more still runs, alone.
  uint64_t memory = 0;
};

// What a packing planned to hold at most at once.
struct PackUse {
  uint64_t peak = 0;
};

// Results in the order of `jobs`. Throws the BuildError of the first failing job
// (first by position, so that the message does not depend on timing).
std::vector<PackedEntry> PackAll(std::vector<PackJob>& jobs, int level, const PackBudget& budget,
                                 ProgressBar* progress, PackUse* use = nullptr);

}  // namespace rq
