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

// Where a piecewise decode reads its stream from, a piece at a time.
class PackStreamSource {
 public:
  virtual ~PackStreamSource() = default;
  // The stream's next bytes, at most `size` of them, with 0 in `got` at the
  // stream's end. False on a read error.
  virtual bool Take(uint8_t* data, uint32_t size, uint32_t* got) = 0;
};

// Where a piecewise decode puts its output, and from where it reads back bytes
// it put out earlier when a copy reaches further back than its window.
class PackStreamSink {
 public:
  virtual ~PackStreamSink() = default;
  virtual bool Put(const uint8_t* data, uint32_t size) = 0;  // appends
  // `size` bytes from output position `position`, all of them put out before.
  virtual bool Get(uint32_t position, uint8_t* data, uint32_t size) = 0;
};

// The caller's memory for a piecewise decode: a window of output, of which the
// last `history` bytes are kept when it moves on, and a buffer for the source.
struct PiecewiseBuffers {
  uint8_t* window = nullptr;
  uint32_t window_size = 0;
  uint32_t history = 0;
  uint8_t* input = nullptr;
  uint32_t input_size = 0;
};

// Decodes a stream of `source_length` bytes to `output_size` bytes without
// holding either whole, with the same tokens and checks as DecodePackStreamWhole:
// true only when the stream decodes whole to exactly `output_size` bytes and
// passes its checksum. The sink has then received every byte; on false it may
// hold any part of them, which the caller must throw away. Allocates nothing.
bool DecodePackStreamPiecewise(PackStreamSource& source, uint32_t source_length, PackStreamSink& sink,
                               uint32_t output_size, const PiecewiseBuffers& buffers);

// The stream's checksum of the first `size` bytes of `data` (0 for fewer than 4).
uint32_t PackChecksum(const uint8_t* data, uint32_t size);

}  // namespace rq
