// Where an installer's own bytes end, worked out apart from the stub's and the
// builder's readers for the targets that check them.
#pragma once

#include <cstdint>

#include "tests/fuzz/pack_repair.h"

namespace rq::fuzz {

inline uint32_t Load16(const uint8_t* p) { return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8; }

// A signed program names its certificate table in the PE header's fifth data
// directory; when the table runs exactly to the file's end, the content ends
// where it begins. Every field is looked at only where the file holds it.
inline int64_t ModelContentEnd(const uint8_t* data, int64_t size) {
  auto has = [size](int64_t at, int64_t count) { return at >= 0 && at + count <= size; };
  if (size < 64 || data[0] != 'M' || data[1] != 'Z') return size;
  const int64_t pe = Load32(data + 0x3C);
  if (!has(pe, 24) || Load32(data + pe) != 0x00004550u) return size;
  const int64_t optional_size = Load16(data + pe + 20);
  const int64_t optional = pe + 24;
  if (!has(optional, 2)) return size;
  const uint32_t magic = Load16(data + optional);
  const int64_t count_at = magic == 0x10B ? 92 : magic == 0x20B ? 108 : -1;
  if (count_at < 0 || !has(optional + count_at, 4) || Load32(data + optional + count_at) < 5) return size;
  const int64_t entry = count_at + 4 + 4 * 8;
  if (entry + 8 > optional_size || !has(optional + entry, 8)) return size;
  const int64_t offset = Load32(data + optional + entry);
  const int64_t length = Load32(data + optional + entry + 4);
  if (offset == 0 || length == 0 || offset + length != size) return size;
  return offset;
}

}  // namespace rq::fuzz
