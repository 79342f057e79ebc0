// The next payload block, as each of the four steps that read one takes it.
#pragma once

#include "base/text.h"
#include "install/session.h"

namespace rq {

// Copies the next block of the installer to `copy_path` (a "temp.pack") and
// opens it with the session's pack reader. The copy is held open from its
// first byte to its last read, shared only for reading, so that no other
// program can change or replace it in between. When this goes, the reader is
// closed and the copy is removed, if this run wrote it (also one cut short).
// It is written and removed only where it is named below `root`.
class NextBlock {
 public:
  NextBlock(Session& session, const RootFolder& root, const Text& copy_path);
  ~NextBlock();
  NextBlock(const NextBlock&) = delete;
  NextBlock& operator=(const NextBlock&) = delete;

  // The block was copied whole and its archive is open for reading.
  bool IsOpen() const { return open_; }
  // The block has the length 0: nothing was copied.
  bool IsEmpty() const { return empty_; }

 private:
  Session& session_;
  const RootFolder& root_;
  Text copy_path_;
  bool written_ = false;
  bool open_ = false;
  bool empty_ = false;
};

}  // namespace rq
