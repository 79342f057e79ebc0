// Reads the entries of one pack archive file in order, each expanded whole into a
// buffer the reader owns.
#pragma once

#include <cstdint>
#include <vector>

#include "base/text.h"
#include "platform/file_system.h"

namespace rq {

class PackReader {
 public:
  explicit PackReader(FileSystem& files) : files_(files) {}
  PackReader(const PackReader&) = delete;
  PackReader& operator=(const PackReader&) = delete;
  ~PackReader() { ClosePack(); }

  bool OpenPack(const Text& path);
  // The next entry's bytes (PackEntrySize() of them), or nullptr at the end of the
  // archive, on a read error, a broken entry, or when no archive is open. Valid
  // until the next call of NextPackEntry or ClosePack.
  const uint8_t* NextPackEntry();
  int32_t PackEntrySize() const;
  void ClosePack();

 private:
  FileSystem& files_;
  FileHandle archive_;
  bool reading_ = false;
  bool has_entry_ = false;
  std::vector<uint8_t> entry_;
  int32_t last_size_ = 0;
};

}  // namespace rq
