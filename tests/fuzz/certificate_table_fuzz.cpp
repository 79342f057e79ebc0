// Arbitrary bytes as a program file: the certificate table the PE header
// names, and where the content ends, must be what a walk of the header by
// hand over the bytes finds (the DOS header's pointer, the signature, the
// optional header's size and format, its count of data directories and the
// fifth, the security directory, inside the optional header).
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "payload/certificate_table.h"

namespace {

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

class Bytes : public rq::ByteSource {
 public:
  Bytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool ReadAt(int64_t position, uint8_t* out, uint32_t count) override {
    if (position < 0 || static_cast<uint64_t>(position) > size_ || count > size_ - position) return false;
    std::memcpy(out, data_ + position, count);
    return true;
  }

 private:
  const uint8_t* data_;
  size_t size_;
};

struct WalkedTable {
  bool present = false;
  int64_t offset = 0;
  uint32_t size = 0;
};

WalkedTable WalkHeader(const uint8_t* data, size_t size) {
  // A little-endian field of `width` bytes at `at`, when the file holds it.
  auto field = [&](uint64_t at, unsigned width, uint32_t* value) {
    if (at + width > size) return false;
    *value = 0;
    for (unsigned i = 0; i < width; ++i) *value |= static_cast<uint32_t>(data[at + i]) << (8 * i);
    return true;
  };
  WalkedTable walked;
  uint32_t mz = 0, pe = 0, signature = 0, optional_size = 0, magic = 0;
  if (size < 64 || !field(0, 2, &mz) || mz != 0x5A4D || !field(0x3C, 4, &pe)) return walked;
  if (!field(pe, 4, &signature) || signature != 0x4550) return walked;
  // COFF header: machine, sections, date, symbols, symbol count, then the
  // optional header's size at 16 and its flags; the optional header follows.
  if (!field(uint64_t{pe} + 4 + 16, 2, &optional_size)) return walked;
  const uint64_t optional = uint64_t{pe} + 24;
  if (!field(optional, 2, &magic)) return walked;
  const uint64_t rva_count_at = magic == 0x10B ? 92 : magic == 0x20B ? 108 : 0;
  uint32_t rva_count = 0;
  if (rva_count_at == 0 || !field(optional + rva_count_at, 4, &rva_count) || rva_count < 5) return walked;
  const uint64_t security = rva_count_at + 4 + 4 * 8;  // the fifth (offset, size) pair
  uint32_t offset = 0, length = 0;
  if (security + 8 > optional_size || !field(optional + security, 4, &offset) ||
      !field(optional + security + 4, 4, &length) || offset == 0 || length == 0) {
    return walked;
  }
  walked = {true, offset, length};
  return walked;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Bytes file(data, size);
  const int64_t length = static_cast<int64_t>(size);
  const rq::CertificateTable table = rq::FindCertificateTable(file, length);
  const WalkedTable walked = WalkHeader(data, size);
  Check(table.present == walked.present);
  if (walked.present) Check(table.offset == walked.offset && table.size == walked.size);
  const bool at_end = walked.present && walked.offset + walked.size == length;
  Check(table.reaches_end == at_end);
  Check(rq::ContentEnd(file, length) == (at_end ? walked.offset : length));
  return 0;
}
