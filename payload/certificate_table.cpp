/*
 * Follows the PE headers from the DOS header to the security directory entry, reading each field
 * through ReadNumber. The first failed read or unfit value returns the table still marked absent,
 * so ContentEnd then falls back to the full file size.
 */
#include "payload/certificate_table.h"

namespace rq {
namespace {

// Goes from the last byte down, so bytes 0B 01 give 0x10B; `count` is at most 4.
uint32_t Little(const uint8_t* p, int count) {
  uint32_t value = 0;
  for (int i = count - 1; i >= 0; --i) value = value << 8 | p[i];
  return value;
}

bool ReadNumber(ByteSource& file, int64_t position, int count, uint32_t* value) {
  uint8_t bytes[4];
  if (!file.ReadAt(position, bytes, static_cast<uint32_t>(count))) return false;
  *value = Little(bytes, count);
  return true;
}

constexpr int64_t kNewHeaderPointer = 0x3C;  // in the DOS header
constexpr uint32_t kPeSignature = 0x00004550;  // "PE\0\0"
constexpr int64_t kFileHeaderSize = 20;
constexpr uint32_t kMagicPe32 = 0x10B;
constexpr uint32_t kMagicPe32Plus = 0x20B;
constexpr uint32_t kSecurityDirectory = 4;

}  // namespace

CertificateTable FindCertificateTable(ByteSource& file, int64_t file_size) {
  CertificateTable table;
  uint32_t value = 0;
  if (file_size < 64 || !ReadNumber(file, 0, 2, &value) || value != 0x5A4D) return table;  // "MZ"
  uint32_t pe_at = 0;
  if (!ReadNumber(file, kNewHeaderPointer, 4, &pe_at) || pe_at > file_size) return table;
  if (!ReadNumber(file, pe_at, 4, &value) || value != kPeSignature) return table;
  uint32_t optional_size = 0;
  // SizeOfOptionalHeader, 16 bytes into the file header that follows the 4-byte signature.
  if (!ReadNumber(file, pe_at + 4 + 16, 2, &optional_size)) return table;
  const int64_t optional = pe_at + 4 + kFileHeaderSize;
  uint32_t magic = 0;
  if (!ReadNumber(file, optional, 2, &magic)) return table;
  // The data directories follow the fixed fields, whose size depends on the format.
  int64_t count_at = 0;
  if (magic == kMagicPe32) {
    count_at = 92;
  } else if (magic == kMagicPe32Plus) {
    count_at = 108;
  } else {
    return table;
  }
  uint32_t directories = 0;
  // The security entry has index 4, so at least five directories must be declared.
  if (!ReadNumber(file, optional + count_at, 4, &directories) || directories <= kSecurityDirectory) {
    return table;
  }
  // Skips the 4-byte count and four 8-byte entries: 92 + 4 + 32 = 128 for PE32, 144 for PE32+.
  const int64_t entry = count_at + 4 + 8 * kSecurityDirectory;
  if (entry + 8 > optional_size) return table;
  uint32_t offset = 0;
  uint32_t size = 0;
  if (!ReadNumber(file, optional + entry, 4, &offset) ||
      !ReadNumber(file, optional + entry + 4, 4, &size) || offset == 0 || size == 0) {
    return table;
  }
  table.present = true;
  table.offset = offset;
  table.size = size;
  // Added in 64 bits, since a 32-bit sum could wrap and match a small file's size by chance.
  table.reaches_end = static_cast<int64_t>(offset) + size == file_size;
  return table;
}

int64_t ContentEnd(ByteSource& file, int64_t file_size) {
  const CertificateTable table = FindCertificateTable(file, file_size);
  return table.present && table.reaches_end ? table.offset : file_size;
}

}  // namespace rq
