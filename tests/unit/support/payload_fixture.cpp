/*
 * Builds byte strings by appending lengths as 32-bit little-endian fields and then raw data.
 * RawEntry takes its two sizes as given and never compares them with the data, while StoredArchive
 * derives both from the entry.
 */
#include "tests/unit/support/payload_fixture.h"

namespace rq::test {

std::string Le32(uint32_t value) {
  std::string out(4, '\0');
  for (int i = 0; i < 4; ++i) out[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
  return out;
}

std::string RawEntry(uint32_t unpacked, uint32_t packed, const std::string& data) {
  return Le32(unpacked) + Le32(packed) + data;
}

std::string StoredArchive(const std::vector<std::string>& entries) {
  std::string out;
  for (const std::string& entry : entries) {
    out += RawEntry(static_cast<uint32_t>(entry.size()), static_cast<uint32_t>(entry.size()), entry);
  }
  return out;
}

std::string InstallerFile(const std::string& stub, const std::vector<std::string>& blocks) {
  std::string payload;
  for (const std::string& block : blocks) payload += Le32(static_cast<uint32_t>(block.size())) + block;
  // The trailer counts the length fields too, but not the stub: blocks of 3 and 5 bytes give 4 + 3
  // + 4 + 5 = 16.
  return stub + payload + Le32(static_cast<uint32_t>(payload.size()));
}

std::string CrLfLines(const std::vector<std::string>& lines) {
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) out += "\r\n";
    out += lines[i];
  }
  return out;
}

}  // namespace rq::test
