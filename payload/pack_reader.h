// Reads the entries of one pack archive file in order, each expanded whole into a
// buffer the reader owns.
#pragma once

#include <cstdint>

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
  // until the next call of NextPackEntry or ClosePack. An empty entry is a
  // non-null pointer with size 0. A broken entry is consumed all the same, so
  // the entries after it keep their places.
  const uint8_t* NextPackEntry();
  int32_t PackEntrySize() const;
  void ClosePack();

 private:
  void FreeEntry();
  bool ReadData(uint8_t* data, uint32_t size);
  void SkipData(uint32_t size);

  FileSystem& files_;
  FileHandle archive_;
  uint8_t* entry_ = nullptr;  // malloc'd, so that an absurd size fails cleanly
  int32_t last_size_ = 0;
};

}  // namespace rq
