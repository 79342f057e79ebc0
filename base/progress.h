// Told about long work as it goes, so that a window can show how far it has
// come and keep answering its messages meanwhile (the program has one thread).
#pragma once

#include <cstdint>

#include "base/text.h"

namespace rq {

class Progress {
 public:
  virtual ~Progress() = default;
  // The work ahead, in bytes.
  virtual void Begin(uint64_t total) = 0;
  // `bytes` more of the work are done; 0 only says that the work goes on.
  virtual void Advance(uint64_t bytes) = 0;
  // The work now turns to this item (a file's path); shown as it is told.
  virtual void Item(const Text& /*name*/) {}
};

}  // namespace rq
