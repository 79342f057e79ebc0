#include "payload/pe_header.h"

#include "base/little_endian.h"

namespace rq {
namespace {

// The count of data directories in the optional header, by its format: the
// fixed fields before it are wider in PE32+.
constexpr uint32_t kPe32DirectoryCountAt = 92;
constexpr uint32_t kPe32PlusDirectoryCountAt = 108;

}  // namespace

PeHeaderRead ReadPeHeader(ByteSource& file, int64_t file_size, PeHeader* header) {
  *header = PeHeader{};
  uint8_t bytes[kPeFileHeaderSize];
  if (file_size < kDosHeaderSize || !file.ReadAt(0, bytes, 2) || bytes[0] != 'M' || bytes[1] != 'Z') {
    return PeHeaderRead::kNoMzHeader;
  }
  if (!file.ReadAt(kPeHeaderPointerAt, bytes, 4)) return PeHeaderRead::kNoMzHeader;
  const int64_t pe_at = ReadLittle32(bytes);
  if (pe_at > file_size || !file.ReadAt(pe_at, bytes, 4) || ReadLittle32(bytes) != kPeSignature) {
    return PeHeaderRead::kNoPeHeader;
  }
  header->file_header_at = pe_at + 4;
  if (!file.ReadAt(header->file_header_at, bytes, kPeFileHeaderSize)) return PeHeaderRead::kNoPeHeader;
  header->machine = ReadLittle16(bytes);
  header->section_count = ReadLittle16(bytes + 2);
  header->optional_size = ReadLittle16(bytes + 16);
  header->characteristics = ReadLittle16(bytes + 18);
  header->optional_at = header->file_header_at + kPeFileHeaderSize;

  if (!file.ReadAt(header->optional_at, bytes, 2)) return PeHeaderRead::kCutShort;
  header->magic = ReadLittle16(bytes);
  if (header->magic == kMagicPe32) {
    header->directory_count_at = kPe32DirectoryCountAt;
  } else if (header->magic == kMagicPe32Plus) {
    header->directory_count_at = kPe32PlusDirectoryCountAt;
  } else {
    return PeHeaderRead::kUnknownFormat;
  }
  if (!file.ReadAt(header->optional_at + header->directory_count_at, bytes, 4)) return PeHeaderRead::kCutShort;
  header->directory_count = ReadLittle32(bytes);
  return PeHeaderRead::kRead;
}

bool ReadPeDirectory(ByteSource& file, const PeHeader& header, uint32_t index, uint32_t* address, uint32_t* size) {
  if (index >= header.directory_count) return false;
  const int64_t entry = header.directory_count_at + 4 + int64_t{kDirectoryEntrySize} * index;
  if (entry + kDirectoryEntrySize > header.optional_size) return false;
  uint8_t bytes[kDirectoryEntrySize];
  if (!file.ReadAt(header.optional_at + entry, bytes, kDirectoryEntrySize)) return false;
  *address = ReadLittle32(bytes);
  *size = ReadLittle32(bytes + 4);
  return true;
}

}  // namespace rq
