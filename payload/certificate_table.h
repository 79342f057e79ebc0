// A signed Windows program carries its signature in a certificate table that
// the signing tool appends at the very end of the file and names in the PE
// header's security data directory. The installer's own bytes, and with them
// the payload's trailer, end where that table begins.
#pragma once

#include <cstdint>

#include "payload/pe_header.h"

namespace rq {

struct CertificateTable {
  bool present = false;      // the security data directory names one
  bool reaches_end = false;  // and it ends exactly where the file ends
  int64_t offset = 0;        // a file position, not an address
  uint32_t size = 0;
};

// The table the PE header of a file of `file_size` bytes names, if any.
CertificateTable FindCertificateTable(ByteSource& file, int64_t file_size);

// Where the file's content ends: at the certificate table when there is one
// that reaches exactly to the file's end, else at the file's end.
int64_t ContentEnd(ByteSource& file, int64_t file_size);

}  // namespace rq
