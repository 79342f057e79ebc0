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

// Why a stream does not decode whole. The installer only needs to know that it
// does not; the builder's check says why.
enum class DecodeStatus {
  kWhole,             // as DecodePackStreamWhole's true
  kNotAStream,        // shorter than a stream header, or no "JC"
  kMalformed,         // a token runs past the input or the output, copies from
                      // before the start, or the end comes at another size
  kChecksumMismatch,  // decodes whole, but the bytes do not give the header's
                      // checksum; the output holds them all the same
};

// DecodePackStreamWhole, saying why when it is false.
DecodeStatus DecodePackStreamStatus(const uint8_t* source, uint32_t source_length, uint8_t* output,
                                    uint32_t output_capacity);

// The stream's checksum of the first `size` bytes of `data` (0 for fewer than 4).
uint32_t PackChecksum(const uint8_t* data, uint32_t size);

}  // namespace rq
