// Arbitrary bytes as an installer file: the payload is found from the trailer
// and its blocks copied one by one, as the run does, into files on a disk in
// memory. A model walks the same bytes by the layout's rules and predicts where
// the installer's content ends (before a signature's certificate table), each
// copy's result, the copied bytes, what stays of a file in the way, and the
// read position after every copy.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "payload/payload_container.h"
#include "tests/fuzz/content_end_model.h"
#include "tests/fuzz/memory_disk.h"

namespace {

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

uint32_t Little32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

struct Copy {
  bool ok = false;
  bool empty = false;
  std::vector<uint8_t> bytes;
};

// The next copy from position *pos of the file `data` whose content ends at `size`.
Copy ModelCopy(const uint8_t* data, int64_t size, int64_t* pos) {
  Copy c;
  if (*pos >= size) return c;
  if (size - *pos < 4) {
    *pos = size;
    return c;
  }
  const uint32_t length = Little32(data + *pos);
  *pos += 4;
  if (length == 0) {
    c.empty = true;
    return c;
  }
  if (*pos >= size) return c;
  if (length > size - *pos) {
    *pos = size;
    return c;
  }
  c.ok = true;
  c.bytes.assign(data + *pos, data + *pos + length);
  *pos += length;
  return c;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 24)) return 0;
  const int64_t length = static_cast<int64_t>(size);

  rq::fuzz::MemoryDisk disk;
  disk.PutDirectory(u"C:\\w");
  disk.PutFile(u"C:\\setup.exe", std::vector<uint8_t>(data, data + size));
  const std::vector<uint8_t> old = {'o', 'l', 'd'};
  rq::FileSystem::Handle installer =
      disk.Open(u"C:\\setup.exe", rq::kAccessRead, rq::kShareRead, rq::Disposition::kOpenExisting, 0);
  Check(installer != nullptr);

  // Where the trailer before the content's end puts the payload: its value
  // counts as signed, and a start before the file's beginning leaves the
  // position at the end.
  const int64_t end = rq::fuzz::ModelContentEnd(data, length);
  int64_t pos = end;
  if (end >= 4) {
    const int64_t start = end - static_cast<int32_t>(Little32(data + end - 4)) - 4;
    if (start >= 0) pos = start;
  }
  Check(rq::LocatePayload(disk, installer) == end);
  Check(disk.Seek(installer, 0, rq::SeekFrom::kCurrent) == pos);

  // Four blocks and one more, which must fail on a file read to its end (or
  // take the trailer as a length, as the layout makes it). Nothing behind the
  // content's end is read, so no signature bytes complete a block.
  for (int k = 0; k < 5; ++k) {
    const rq::Text target = u"C:\\w\\block" + rq::Text(1, static_cast<char16_t>(u'0' + k));
    if (k % 2 == 1) disk.PutFile(target, old);
    const Copy want = ModelCopy(data, end, &pos);
    bool empty = false;
    const bool ok = rq::CopyPayloadBlock(disk, installer, end, target, &empty);
    Check(ok == want.ok);
    Check(empty == want.empty);
    const rq::fuzz::MemoryDisk::Node* file = disk.Find(target);
    if (ok) {
      Check(file != nullptr && file->bytes == want.bytes);
    } else if (k % 2 == 1) {
      Check(file != nullptr && file->bytes == old);
    } else {
      Check(file == nullptr);
    }
    Check(disk.Seek(installer, 0, rq::SeekFrom::kCurrent) == pos);
  }
  disk.Close(installer);
  Check(disk.open_count() == 0);
  return 0;
}
