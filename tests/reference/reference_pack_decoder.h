// A second decoder of the compressed entry stream, for the tests only: written
// apart from the stub's fast decoder and as plainly as possible (one bit at a
// time, one byte at a time, no tables), so that the fuzz targets can compare
// the fast one against it byte for byte. Its choices for malformed streams are
// the stub decoder's: any fault gives a result of 0.
#pragma once

#include <cstdint>

namespace rq::reference {

struct ReferenceDecode {
  // Shorter than a stream header, or without "JC".
  bool not_a_stream = false;
  // The stream reached its end marker with no fault on the way. Only then are
  // output[0, decoded) defined; after a fault nothing is said about the output.
  bool reached_end = false;
  uint32_t decoded = 0;
  // What DecodePackStream must return: `decoded` when the end was reached, the
  // count equals the header's size and the checksum (if any) matches; else 0.
  uint32_t result = 0;
  // What DecodePackStreamWhole must return: a good stream of exactly the
  // capacity's length.
  bool whole = false;
  // The end was reached at the header's size, but the bytes do not give the
  // header's checksum.
  bool checksum_mismatch = false;
};

ReferenceDecode DecodeReference(const uint8_t* source, uint32_t source_length, uint8_t* output,
                                uint32_t capacity);

// The stream's checksum of the first `size` bytes of `data`.
uint32_t ReferenceChecksum(const uint8_t* data, uint32_t size);

}  // namespace rq::reference
