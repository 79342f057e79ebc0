#include "payload/payload_container.h"

#include <cstdint>
#include <cstdlib>

#include "base/little_endian.h"
#include "payload/certificate_table.h"
#include "payload/pack_format.h"

namespace rq {
namespace {

// One read and one write at a time; big enough that a copy costs no more calls
// than the disk needs, small beside the memory the stub may take.
constexpr uint32_t kCopyChunkSize = 1u << 20;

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

// Where the file is read next; negative when that can't be told.
int64_t Position(FileSystem& files, FileSystem::Handle file) { return files.Seek(file, 0, SeekFrom::kCurrent); }

bool AtEnd(FileSystem& files, FileSystem::Handle file, int64_t end) {
  const int64_t at = Position(files, file);
  return at < 0 || at >= end;
}

class InstallerBytes : public ByteSource {
 public:
  InstallerBytes(FileSystem& files, FileSystem::Handle file) : files_(files), file_(file) {}
  bool ReadAt(int64_t position, uint8_t* out, uint32_t count) override {
    uint32_t got = 0;
    return files_.Seek(file_, position, SeekFrom::kBegin) == position &&
           files_.Read(file_, out, count, &got) && got == count;
  }

 private:
  FileSystem& files_;
  FileSystem::Handle file_;
};

}  // namespace

int64_t LocatePayload(FileSystem& files, FileSystem::Handle installer) {
  int64_t size = files.Size(installer);
  if (size < 0) size = 0;
  InstallerBytes bytes(files, installer);
  const int64_t end = ContentEnd(bytes, size);
  uint32_t trailer = 0;
  if (end < pack::kLengthFieldSize ||
      files.Seek(installer, end - pack::kLengthFieldSize, SeekFrom::kBegin) < 0 ||
      !ReadLength(files, installer, &trailer)) {
    files.Seek(installer, end, SeekFrom::kBegin);  // no payload: the first copy finds the end
    return end;
  }
  // The trailer counts as a signed 32-bit number, so a value of 2^31 or more
  // points past the end. A start before the file's beginning leaves the
  // position at the end, where the trailer's read put it.
  const int64_t start = end - static_cast<int64_t>(static_cast<int32_t>(trailer)) - pack::kLengthFieldSize;
  if (start >= 0) files.Seek(installer, start, SeekFrom::kBegin);
  return end;
}

bool CopyPayloadBlock(FileSystem& files, FileSystem::Handle installer, int64_t end,
                      const Text& target_path, bool* empty_block, Progress* progress, FileHandle* kept,
                      const RootFolder* root) {
  if (empty_block != nullptr) *empty_block = false;
  if (AtEnd(files, installer, end)) return false;
  // A length field cut by the end is a short read: nothing behind the end
  // (a signature) may complete it.
  if (Position(files, installer) > end - pack::kLengthFieldSize) {
    files.Seek(installer, end, SeekFrom::kBegin);
    return false;
  }
  uint32_t length = 0;
  if (!ReadLength(files, installer, &length)) return false;
  if (length == 0) {
    if (empty_block != nullptr) *empty_block = true;
    return false;
  }
  if (AtEnd(files, installer, end)) return false;

  // A block that runs past the end cannot be read whole: the read would stop
  // at the end, so go there without taking memory for it.
  const int64_t at = Position(files, installer);
  if (at >= 0 && end >= at && static_cast<int64_t>(length) > end - at) {
    files.Seek(installer, end, SeekFrom::kBegin);
    return false;
  }

  // The block goes through one buffer of a fixed size, so that the memory a
  // copy takes does not grow with the payload. A block cut short by the file's
  // end was refused above, before any target exists; from here only a read or
  // write error stops the copy, and the target then stays as far as it came.
  uint8_t* chunk = static_cast<uint8_t*>(std::malloc(length < kCopyChunkSize ? length : kCopyChunkSize));
  if (chunk == nullptr) return false;
  auto open = [&](unsigned access, Disposition disposition) {
    return root != nullptr ? root->Open(target_path, access, kShareRead, disposition)
                           : files.Open(target_path, access, kShareRead, disposition, kFlagNone);
  };
  FileSystem::Handle target = open(kAccessReadWrite, Disposition::kCreateAlways);
  // A copy that is kept is read through this handle as well.
  if (target == nullptr) target = open(kept != nullptr ? kAccessReadWrite : kAccessWrite, Disposition::kTruncateExisting);
  if (target == nullptr) {
    // A target that can't be created leaves the position right after the
    // block, as if the block had been read first.
    files.Seek(installer, length, SeekFrom::kCurrent);
    std::free(chunk);
    return false;
  }
  bool whole = true;
  for (uint32_t left = length; left != 0 && whole;) {
    const uint32_t part = left < kCopyChunkSize ? left : kCopyChunkSize;
    uint32_t got = 0;
    uint32_t written = 0;
    whole = files.Read(installer, chunk, part, &got) && got == part &&
            files.Write(target, chunk, part, &written) && written == part;
    left -= part;
    if (progress != nullptr) progress->Advance(0);
  }
  if (kept != nullptr) {
    *kept = FileHandle(files, target);
  } else {
    files.Close(target);
  }
  std::free(chunk);
  // A copy stopped by a full drive has read only part of the block: the next
  // block is still to be found right after this one.
  if (!whole) files.Seek(installer, at + static_cast<int64_t>(length), SeekFrom::kBegin);
  return whole;
}

bool SkipPayloadBlock(FileSystem& files, FileSystem::Handle installer, int64_t end) {
  if (AtEnd(files, installer, end)) return false;
  uint32_t length = 0;
  if (Position(files, installer) > end - pack::kLengthFieldSize ||
      !ReadLength(files, installer, &length)) {
    files.Seek(installer, end, SeekFrom::kBegin);
    return false;
  }
  const int64_t next = Position(files, installer) + static_cast<int64_t>(length);
  files.Seek(installer, next < end ? next : end, SeekFrom::kBegin);
  return next <= end;
}

}  // namespace rq
