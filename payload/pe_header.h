// The fixed part of a Windows program's headers (PE), read once for the stub,
// which finds its own signature by it, and for the builder, which rewrites
// programs: where the PE header lies, its file header, the optional header's
// format, and the data directories. Each field is read only where the file
// holds it; what else must hold is each caller's to check.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

namespace rq {

// Reads bytes of a file by position; false when fewer than `count` came.
class ByteSource {
 public:
  virtual bool ReadAt(int64_t position, uint8_t* out, uint32_t count) = 0;

 protected:
  ~ByteSource() = default;
};

// A ByteSource over bytes held in memory (the builder's).
class MemoryBytes final : public ByteSource {
 public:
  explicit MemoryBytes(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}
  bool ReadAt(int64_t position, uint8_t* out, uint32_t count) override {
    if (position < 0 || static_cast<uint64_t>(position) > bytes_.size() ||
        count > bytes_.size() - static_cast<uint64_t>(position)) {
      return false;
    }
    if (count != 0) std::memcpy(out, bytes_.data() + position, count);
    return true;
  }

 private:
  const std::vector<uint8_t>& bytes_;
};

constexpr int64_t kPeHeaderPointerAt = 0x3C;   // in the DOS header, after "MZ"
constexpr int64_t kDosHeaderSize = 64;
constexpr uint32_t kPeSignature = 0x00004550;  // "PE\0\0"
constexpr int64_t kPeFileHeaderSize = 20;
constexpr uint16_t kMagicPe32 = 0x10B;
constexpr uint16_t kMagicPe32Plus = 0x20B;  // a 64-bit program's
constexpr uint32_t kCertificateDirectory = 4;
constexpr uint32_t kDirectoryEntrySize = 8;  // an address (or offset) and a size

struct PeHeader {
  // File positions.
  int64_t file_header_at = 0;  // right after "PE\0\0"
  int64_t optional_at = 0;     // right after the file header
  // The file header's fields.
  uint16_t machine = 0;
  uint16_t section_count = 0;
  uint16_t optional_size = 0;
  uint16_t characteristics = 0;
  // The optional header's format, and where in it its count of data
  // directories lies (the directories follow the count).
  uint16_t magic = 0;
  uint32_t directory_count_at = 0;
  uint32_t directory_count = 0;
};

enum class PeHeaderRead {
  kRead,
  kNoMzHeader,     // too short for a DOS header, or no "MZ"
  kNoPeHeader,     // no "PE\0\0" with a whole file header where the DOS header points
  kCutShort,       // the file ends inside the optional header's fixed fields
  kUnknownFormat,  // an optional header neither PE32 nor PE32+
};

// Reads the header of a file of `file_size` bytes. The fields are filled in as
// far as they were read, also when the result is not kRead.
PeHeaderRead ReadPeHeader(ByteSource& file, int64_t file_size, PeHeader* header);

// Data directory `index`: false when the header names fewer, when the optional
// header is too small to hold it, or when the file ends first.
bool ReadPeDirectory(ByteSource& file, const PeHeader& header, uint32_t index, uint32_t* address, uint32_t* size);

}  // namespace rq
