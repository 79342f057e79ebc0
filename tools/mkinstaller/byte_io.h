// Whole files in and out of memory, and little-endian numbers in byte buffers.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace rq {

using Bytes = std::vector<uint8_t>;

// Throws BuildError naming the file when it can't be read.
Bytes ReadFileBytes(const std::filesystem::path& path);
// Writes through a temporary file beside the target and renames it into place,
// so that a failed write never leaves a half-written file under the final name.
void WriteFileBytes(const std::filesystem::path& path, const Bytes& bytes);

inline uint32_t GetU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

inline void PutU32(Bytes& out, uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

// A path for messages: as the user wrote it, without quoting.
inline std::string Shown(const std::filesystem::path& path) { return path.string(); }

}  // namespace rq
