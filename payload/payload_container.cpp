#include "payload/payload_container.h"

#include <cstdint>
#include <cstdlib>

#include "base/little_endian.h"
#include "payload/pack_format.h"

namespace rq {
namespace {

// Reads a length field; false when fewer than its 4 bytes came.
bool ReadLength(FileSystem& files, FileSystem::Handle file, uint32_t* value) {
  uint8_t bytes[pack::kLengthFieldSize];
  uint32_t got = 0;
  if (!files.Read(file, bytes, pack::kLengthFieldSize, &got) || got != pack::kLengthFieldSize) {
    return false;
  }
  *value = ReadLittle32(bytes);
  return true;
}

bool AtEnd(FileSystem& files, FileSystem::Handle file) {
  const int64_t at = files.Seek(file, 0, SeekFrom::kCurrent);
  const int64_t size = files.Size(file);
  return at < 0 || size < 0 || at >= size;
}

}  // namespace

void LocatePayload(FileSystem& files, FileSystem::Handle installer) {
  const int64_t size = files.Size(installer);
  uint32_t trailer = 0;
  if (size < pack::kLengthFieldSize ||
      files.Seek(installer, size - pack::kLengthFieldSize, SeekFrom::kBegin) < 0 ||
      !ReadLength(files, installer, &trailer)) {
    files.Seek(installer, 0, SeekFrom::kEnd);  // no payload: the first copy finds the end
    return;
  }
  // The trailer counts as a signed 32-bit number, so a value of 2^31 or more
  // points past the end. A start before the file's beginning leaves the
  // position at the end, where the trailer's read put it.
  const int64_t start = size - static_cast<int64_t>(static_cast<int32_t>(trailer)) - pack::kLengthFieldSize;
  if (start >= 0) files.Seek(installer, start, SeekFrom::kBegin);
}

bool CopyPayloadBlock(FileSystem& files, FileSystem::Handle installer, const Text& target_path,
                      bool* empty_block) {
  if (empty_block != nullptr) *empty_block = false;
  if (AtEnd(files, installer)) return false;
  uint32_t length = 0;
  if (!ReadLength(files, installer, &length)) return false;
  if (length == 0) {
    if (empty_block != nullptr) *empty_block = true;
    return false;
  }
  if (AtEnd(files, installer)) return false;

  // A block that runs past the end cannot be read whole: the read would stop
  // at the end, so go there without taking memory for it.
  const int64_t at = files.Seek(installer, 0, SeekFrom::kCurrent);
  const int64_t size = files.Size(installer);
  if (at >= 0 && size >= at && static_cast<int64_t>(length) > size - at) {
    files.Seek(installer, 0, SeekFrom::kEnd);
    return false;
  }

  uint8_t* block = static_cast<uint8_t*>(std::malloc(length));
  if (block == nullptr) return false;
  uint32_t got = 0;
  if (!files.Read(installer, block, length, &got) || got != length) {
    std::free(block);
    return false;
  }

  FileSystem::Handle target = files.Open(target_path, kAccessReadWrite, kShareRead,
                                         Disposition::kCreateAlways, kFlagNone);
  if (target == nullptr) {
    target = files.Open(target_path, kAccessWrite, kShareRead, Disposition::kTruncateExisting,
                        kFlagNone);
  }
  if (target == nullptr) {
    std::free(block);
    return false;
  }
  uint32_t written = 0;
  const bool whole = files.Write(target, block, length, &written) && written == length;
  files.Close(target);
  std::free(block);
  return whole;
}

}  // namespace rq
