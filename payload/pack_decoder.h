// Expands one compressed pack entry stream ("JC" header, then 32-bit words of
// tokens). Safe on hostile input by construction: every read is checked against
// the source's end, every write against the capacity, every copy against the
// bytes already written.
#pragma once

#include <cstdint>

namespace rq {

// Returns the number of bytes written, or 0 when the stream is not a pack stream,
// is malformed, or fails its checksum.
uint32_t DecodePackStream(const uint8_t* source, uint32_t source_length, uint8_t* output,
                          uint32_t output_capacity);

// True only when the stream decodes whole (end marker, size and checksum) to
// exactly `output_capacity` bytes. Unlike a count, this tells a good stream of
// nothing apart from a broken one.
bool DecodePackStreamWhole(const uint8_t* source, uint32_t source_length, uint8_t* output,
                           uint32_t output_capacity);

// The stream's checksum of the first `size` bytes of `data` (0 for fewer than 4).
uint32_t PackChecksum(const uint8_t* data, uint32_t size);

}  // namespace rq
