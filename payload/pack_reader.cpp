#include "payload/pack_reader.h"

#include <cstdlib>
#include <utility>

#include "base/little_endian.h"
#include "payload/pack_decoder.h"
#include "payload/pack_format.h"

namespace rq {
namespace {

using pack::kEntryHeaderSize;
using pack::kMaxEntrySize;

// Memory for an entry streamed in pieces. The window keeps the last 16 MiB of
// output behind the piece being written: the builder's match finders reach at
// most that far back (16 MiB at its best level, 4 MiB at the default), so its
// streams never need a byte read back from the file. A stream from elsewhere
// may reach further; those copies are read back from what was written, slower
// but right. The window moves on 4 MiB at a time; the source is read 256 KiB
// at a time. About 20 MiB in all, whatever the entry's size, against up to
// twice kWholeEntryLimit (16 MiB) for an entry held whole.
constexpr uint32_t kStreamHistory = 16u << 20;
constexpr uint32_t kStreamStep = 4u << 20;
constexpr uint32_t kStreamInput = 256u << 10;

// Reads the next bytes of the current entry's data from the archive.
class ArchiveSource : public PackStreamSource {
 public:
  ArchiveSource(FileSystem& files, FileSystem::Handle archive) : files_(files), archive_(archive) {}
  bool Take(uint8_t* data, uint32_t size, uint32_t* got) override {
    return files_.Read(archive_, data, size, got);
  }

 private:
  FileSystem& files_;
  FileSystem::Handle archive_;
};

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

bool PackReader::OpenPack(FileHandle archive) {
  ClosePack();
  if (!archive.IsOpen() || files_.Seek(archive.Get(), 0, SeekFrom::kBegin) != 0) return false;
  archive_ = std::move(archive);
  return true;
}

const uint8_t* PackReader::NextPackEntry() {
  last_size_ = -1;
  // No header, or a header cut short by the file's end: the end of the archive.
  uint32_t unpacked = 0;
  uint32_t packed = 0;
  if (!ReadHeader(&unpacked, &packed)) return nullptr;
  FreeEntry();

  // From here every way out leaves the file after this entry's data, whether
  // the entry is returned or refused, so that the next entry is read from its
  // own header.
  if (unpacked > kMaxEntrySize || packed > kMaxEntrySize) {
    SkipData(packed);
    return nullptr;
  }
  // Data running past the file's end are refused before any memory is taken for them.
  const int64_t at = Position();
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

bool PackReader::ReadHeader(uint32_t* unpacked, uint32_t* packed) {
  if (!archive_.IsOpen()) return false;
  uint8_t header[kEntryHeaderSize];
  uint32_t got = 0;
  if (!files_.Read(archive_.Get(), header, kEntryHeaderSize, &got) || got < kEntryHeaderSize) {
    return false;
  }
  *unpacked = ReadLittle32(header);
  *packed = ReadLittle32(header + 4);
  return true;
}

// Small entries are decoded whole, as NextPackEntry does: one read, one decode,
// one write, the fastest way for the many small files of a payload. Above
// kWholeEntryLimit memory would grow with the entry, so the entry goes out in
// pieces through a window of fixed size instead (see StreamPackEntry).
bool PackReader::NextEntryIsLarge(uint32_t* unpacked_size) {
  const int64_t at = Position();
  if (at < 0) return false;
  uint32_t unpacked = 0;
  uint32_t packed = 0;
  const bool read = ReadHeader(&unpacked, &packed);
  files_.Seek(archive_.Get(), at, SeekFrom::kBegin);
  if (!read || unpacked <= kWholeEntryLimit || unpacked > kMaxEntrySize) return false;
  *unpacked_size = unpacked;
  return true;
}

bool PackReader::StreamPackEntry(PackStreamSink& sink) {
  last_size_ = -1;
  uint32_t unpacked = 0;
  uint32_t packed = 0;
  if (!ReadHeader(&unpacked, &packed)) return false;
  FreeEntry();
  const int64_t data_start = Position();
  const int64_t size = files_.Size(archive_.Get());
  bool whole = unpacked <= kMaxEntrySize && packed <= kMaxEntrySize && data_start >= 0 && size >= data_start &&
               static_cast<int64_t>(packed) <= size - data_start;
  if (whole) whole = StreamData(sink, unpacked, packed);
  // Whatever happened, the next entry is read from its own header.
  if (data_start >= 0) files_.Seek(archive_.Get(), data_start + packed, SeekFrom::kBegin);
  if (whole) last_size_ = static_cast<int32_t>(unpacked);
  return whole;
}

bool PackReader::StreamData(PackStreamSink& sink, uint32_t unpacked, uint32_t packed) {
  if (packed == unpacked) {  // stored: copied through the input buffer
    MallocBuffer buffer(kStreamInput);
    if (buffer.data == nullptr) return false;
    for (uint32_t left = unpacked; left != 0;) {
      const uint32_t part = left < kStreamInput ? left : kStreamInput;
      if (!ReadData(buffer.data, part) || !sink.Put(buffer.data, part)) return false;
      left -= part;
    }
    return true;
  }
  MallocBuffer window(kStreamHistory + kStreamStep);
  MallocBuffer input(kStreamInput);
  if (window.data == nullptr || input.data == nullptr) return false;
  ArchiveSource source(files_, archive_.Get());
  PiecewiseBuffers buffers;
  buffers.window = window.data;
  buffers.window_size = kStreamHistory + kStreamStep;
  buffers.history = kStreamHistory;
  buffers.input = input.data;
  buffers.input_size = kStreamInput;
  return DecodePackStreamPiecewise(source, packed, sink, unpacked, buffers);
}

void PackReader::SkipPackEntry() {
  last_size_ = -1;
  uint32_t unpacked = 0;
  uint32_t packed = 0;
  if (!ReadHeader(&unpacked, &packed)) return;
  FreeEntry();
  SkipData(packed);
}

uint64_t PackReader::UnpackedTotal() {
  const int64_t at = Position();
  if (at < 0) return 0;
  const int64_t size = files_.Size(archive_.Get());
  uint64_t total = 0;
  uint32_t unpacked = 0;
  uint32_t packed = 0;
  for (int64_t next = at; ReadHeader(&unpacked, &packed); ) {
    next += kEntryHeaderSize + static_cast<int64_t>(packed);
    if (next > size) break;  // cut short: that entry never comes out whole
    total += unpacked;
    if (files_.Seek(archive_.Get(), next, SeekFrom::kBegin) != next) break;
  }
  files_.Seek(archive_.Get(), at, SeekFrom::kBegin);
  return total;
}

int32_t PackReader::PackEntrySize() const {
  if (!archive_.IsOpen()) return -1;
  return last_size_;
}

int64_t PackReader::Position() {
  return archive_.IsOpen() ? files_.Seek(archive_.Get(), 0, SeekFrom::kCurrent) : -1;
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
