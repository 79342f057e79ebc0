#include "payload/certificate_table.h"

namespace rq {

CertificateTable FindCertificateTable(ByteSource& file, int64_t file_size) {
  CertificateTable table;
  PeHeader header;
  if (ReadPeHeader(file, file_size, &header) != PeHeaderRead::kRead) return table;
  uint32_t offset = 0;
  uint32_t size = 0;
  if (!ReadPeDirectory(file, header, kCertificateDirectory, &offset, &size) || offset == 0 || size == 0) {
    return table;
  }
  table.present = true;
  table.offset = offset;
  table.size = size;
  table.reaches_end = static_cast<int64_t>(offset) + size == file_size;
  return table;
}

int64_t ContentEnd(ByteSource& file, int64_t file_size) {
  const CertificateTable table = FindCertificateTable(file, file_size);
  return table.present && table.reaches_end ? table.offset : file_size;
}

}  // namespace rq
