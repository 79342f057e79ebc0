// 16- and 32-bit little-endian numbers in byte buffers: the byte order of every
// number in the installer's payload and in a Windows program's headers and
// resources. The stub reads them, the builder writes them.
#pragma once

#include <cstdint>
#include <vector>

namespace rq {

inline uint16_t ReadLittle16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

inline uint32_t ReadLittle32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

inline void WriteLittle16(uint8_t* p, uint16_t value) {
  p[0] = static_cast<uint8_t>(value);
  p[1] = static_cast<uint8_t>(value >> 8);
}

inline void WriteLittle32(uint8_t* p, uint32_t value) {
  p[0] = static_cast<uint8_t>(value);
  p[1] = static_cast<uint8_t>(value >> 8);
  p[2] = static_cast<uint8_t>(value >> 16);
  p[3] = static_cast<uint8_t>(value >> 24);
}

inline void AppendLittle16(std::vector<uint8_t>& out, uint16_t value) {
  uint8_t bytes[2];
  WriteLittle16(bytes, value);
  out.insert(out.end(), bytes, bytes + 2);
}

inline void AppendLittle32(std::vector<uint8_t>& out, uint32_t value) {
  uint8_t bytes[4];
  WriteLittle32(bytes, value);
  out.insert(out.end(), bytes, bytes + 4);
}

}  // namespace rq
