// One pack archive entry: the entry's bytes stored as they are, or one
// compressed stream, whichever is smaller; and archives made of such entries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace rq {

struct PackedEntry {
  uint32_t unpacked_size = 0;  // U
  std::vector<uint8_t> data;   // P bytes: the entry itself when stored, else a stream
  bool stored() const { return data.size() == unpacked_size; }
};

// Compresses `size` bytes at `level`, keeps the stream only when it is shorter
// than the bytes themselves (equal sizes would read as a stored entry), and proves
// that the stream decodes back to them. Throws BuildError for an entry of 2 GiB or
// more, or when a stream does not decode back (a compressor fault).
PackedEntry PackEntry(const uint8_t* bytes, std::size_t size, int level);

// Appends U, P and the data.
void AppendPackEntry(const PackedEntry& entry, std::vector<uint8_t>* archive);

}  // namespace rq
