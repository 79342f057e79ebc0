// Builds installer files byte by byte for tests: pack archives of stored entries,
// payload blocks and the trailer, so that a test shows exactly what it feeds in.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace rq::test {

std::string Le32(uint32_t value);
// An archive of stored entries (packed size equal to unpacked size).
std::string StoredArchive(const std::vector<std::string>& entries);
// An entry with explicit sizes and data, for malformed archives.
std::string RawEntry(uint32_t unpacked, uint32_t packed, const std::string& data);
// The stub bytes, each block with its length field, then the trailer giving the
// payload's length (16 plus the blocks' lengths for four blocks).
std::string InstallerFile(const std::string& stub, const std::vector<std::string>& blocks);

// Text files as the builder carries them: lines joined with CR LF.
std::string CrLfLines(const std::vector<std::string>& lines);

}  // namespace rq::test
