// One pack archive entry: the entry's bytes as one compressed stream, which
// carries their checksum; and archives made of such entries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace rq {

struct PackedEntry {
  uint32_t unpacked_size = 0;  // U
  std::vector<uint8_t> data;   // P bytes: a stream, or nothing for an empty entry
  bool stored() const { return data.size() == unpacked_size; }
};

// Compresses `size` bytes at `level` into one stream, also where that makes
// them longer (incompressible runs cost a few bytes in 256), since stored bytes
// carry no checksum; keeps P from equalling U, which would read as stored; and
// proves that the stream decodes back to them. Only an empty entry stays empty.
// Throws BuildError for an entry of 2 GiB or more, or when a stream does not
// decode back (a compressor fault). A large entry is compressed on up to
// `threads` threads, to the same bytes.
PackedEntry PackEntry(const uint8_t* bytes, std::size_t size, int level, unsigned threads = 1);

// Throws PackEntry's BuildError for an entry of 2 GiB or more.
void RefuseOversizedEntry(std::size_t size);

// PackEntry's work after compressing: the entry from the stream of `size`
// bytes at `bytes` (not empty), checked to decode back to them.
PackedEntry PackedFromStream(const uint8_t* bytes, std::size_t size, int level, std::vector<uint8_t> stream);

// The memory StreamDecodesTo holds to check an entry of `size` bytes.
std::size_t StreamCheckBytes(std::size_t size);

// True when `stream` decodes whole (end marker, size, checksum) to exactly the
// `size` bytes at `bytes`. A large entry is decoded through a window of fixed
// size and compared as it comes out, so the check holds no copy of it.
bool StreamDecodesTo(const std::vector<uint8_t>& stream, const uint8_t* bytes, std::size_t size);

// Appends U, P and the data.
void AppendPackEntry(const PackedEntry& entry, std::vector<uint8_t>* archive);

}  // namespace rq
