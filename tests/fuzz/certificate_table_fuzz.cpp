// Arbitrary bytes as a program file: the certificate table found in its header
// must lie inside the file, and the content's end never beyond the file's end.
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Bytes file(data, size);
  const int64_t length = static_cast<int64_t>(size);
  const rq::CertificateTable table = rq::FindCertificateTable(file, length);
  if (table.reaches_end) Check(table.present && table.offset + table.size == length);
  const int64_t end = rq::ContentEnd(file, length);
  Check(end >= 0 && end <= length);
  Check(end == length || (table.reaches_end && end == table.offset));
  return 0;
}
