#include "payload/pack_reader.h"

#include <cstdlib>

#include "base/little_endian.h"
#include "payload/pack_decoder.h"
#include "payload/pack_format.h"

namespace rq {
namespace {

using pack::kEntryHeaderSize;
using pack::kMaxEntrySize;

// Owns one malloc'd block.
struct MallocBuffer {
  explicit MallocBuffer(uint32_t size) : data(static_cast<uint8_t*>(std::malloc(size ? size : 1))) {}
  ~MallocBuffer() { std::free(data); }
  MallocBuffer(const MallocBuffer&) = delete;
  MallocBuffer& operator=(const MallocBuffer&) = delete;
  uint8_t* data;
};

}  // namespace

bool PackReader::OpenPack(const Text& path) {
  ClosePack();
  if (path.empty()) return false;
  FileSystem::Handle file = files_.Open(path, kAccessRead, kShareRead, Disposition::kOpenExisting,
                                        kFlagSequentialScan);
  if (file == nullptr) return false;
  archive_ = FileHandle(files_, file);
  return true;
}

const uint8_t* PackReader::NextPackEntry() {
  last_size_ = -1;
  if (!archive_.IsOpen()) return nullptr;

  // No header, or a header cut short by the file's end: the end of the archive.
  uint8_t header[kEntryHeaderSize];
  uint32_t got = 0;
  if (!files_.Read(archive_.Get(), header, kEntryHeaderSize, &got) || got < kEntryHeaderSize) {
    return nullptr;
  }
  FreeEntry();
  const uint32_t unpacked = ReadLittle32(header);
  const uint32_t packed = ReadLittle32(header + 4);

  // From here every way out leaves the file after this entry's data, whether
  // the entry is returned or refused, so that the next entry is read from its
  // own header.
  if (unpacked > kMaxEntrySize || packed > kMaxEntrySize) {
    SkipData(packed);
    return nullptr;
  }
  // Data running past the file's end are refused before any memory is taken for them.
  const int64_t at = files_.Seek(archive_.Get(), 0, SeekFrom::kCurrent);
  const int64_t size = files_.Size(archive_.Get());
  if (at >= 0 && size >= at && static_cast<int64_t>(packed) > size - at) {
    SkipData(packed);
    return nullptr;
  }

  entry_ = static_cast<uint8_t*>(std::malloc(unpacked ? unpacked : 1));
  if (entry_ == nullptr) {
    SkipData(packed);
    return nullptr;
  }

  if (packed == unpacked) {  // stored: read straight into the entry
    if (!ReadData(entry_, unpacked)) {
      FreeEntry();
      return nullptr;
    }
  } else {
    MallocBuffer data(packed);
    if (data.data == nullptr) {
      FreeEntry();
      SkipData(packed);
      return nullptr;
    }
    // A stream that does not decode whole to exactly the entry's size is a
    // damaged entry; handing it out would install a corrupted file as if it
    // were whole.
    if (!ReadData(data.data, packed) || !DecodePackStreamWhole(data.data, packed, entry_, unpacked)) {
      FreeEntry();
      return nullptr;
    }
  }
  last_size_ = static_cast<int32_t>(unpacked);
  return entry_;
}

int32_t PackReader::PackEntrySize() const {
  if (!archive_.IsOpen()) return -1;
  return last_size_;
}

void PackReader::ClosePack() {
  archive_.Close();
  FreeEntry();
}

void PackReader::FreeEntry() {
  std::free(entry_);
  entry_ = nullptr;
}

bool PackReader::ReadData(uint8_t* data, uint32_t size) {
  if (size == 0) return true;
  uint32_t got = 0;
  return files_.Read(archive_.Get(), data, size, &got) && got == size;
}

void PackReader::SkipData(uint32_t size) {
  if (size != 0) files_.Seek(archive_.Get(), size, SeekFrom::kCurrent);
}

}  // namespace rq
