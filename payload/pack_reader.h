// Reads the entries of one pack archive file in order, each expanded whole into a
// buffer the reader owns.
#pragma once

#include <cstdint>

#include "base/text.h"
#include "payload/pack_decoder.h"
#include "platform/file_system.h"

namespace rq {

class PackReader {
 public:
  explicit PackReader(FileSystem& files) : files_(files) {}
  PackReader(const PackReader&) = delete;
  PackReader& operator=(const PackReader&) = delete;
  ~PackReader() { ClosePack(); }

  bool OpenPack(const Text& path);
  // An archive file already open for reading, read from its start; closed by
  // ClosePack.
  bool OpenPack(FileHandle archive);
  // The next entry's bytes (PackEntrySize() of them), or nullptr at the end of the
  // archive, on a read error, a broken entry, or when no archive is open. Valid
  // until the next call of NextPackEntry or ClosePack. An empty entry is a
  // non-null pointer with size 0. A broken entry is consumed all the same, so
  // the entries after it keep their places.
  const uint8_t* NextPackEntry();
  int32_t PackEntrySize() const;
  void ClosePack();

  // Entries larger than this are not held whole: NextPackEntry still can, but
  // the installation takes them with StreamPackEntry (see pack_reader.cpp).
  static constexpr uint32_t kWholeEntryLimit = 8u << 20;

  // True, with the entry's unpacked size, when the next entry is larger than
  // kWholeEntryLimit; nothing is consumed.
  bool NextEntryIsLarge(uint32_t* unpacked_size);
  // Hands the next entry's bytes to `sink` in pieces, holding neither the
  // packed nor the unpacked entry whole. True only when the whole entry came
  // out right (a stream that decoded whole to its size with a matching
  // checksum, or stored data read whole); the sink's bytes are then the entry.
  // Either way the entry is consumed and PackEntrySize tells its size, or -1.
  bool StreamPackEntry(PackStreamSink& sink);
  // Consumes the next entry without reading its data.
  void SkipPackEntry();
  // The sum of the unpacked sizes of the entries from here to the archive's
  // end, from their headers alone; nothing is consumed.
  uint64_t UnpackedTotal();

 private:
  bool ReadHeader(uint32_t* unpacked, uint32_t* packed);
  // Where the archive is read next; -1 when it is not open or can't tell.
  int64_t Position();
  bool StreamData(PackStreamSink& sink, uint32_t unpacked, uint32_t packed);
  void FreeEntry();
  bool ReadData(uint8_t* data, uint32_t size);
  void SkipData(uint32_t size);

  FileSystem& files_;
  FileHandle archive_;
  uint8_t* entry_ = nullptr;  // malloc'd, so that an absurd size fails cleanly
  int32_t last_size_ = 0;
};

}  // namespace rq
