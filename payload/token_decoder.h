// The one token loop behind every decode of a pack stream, whole or piecewise,
// and the two things it decodes between: a source of stream bytes that can be
// topped up, and an output window that can move on. The loop runs without a
// bounds check per token while both are far from their ends and falls back to
// checking every read and write near them; the source and output are asked
// for more only on that checked path, so the whole-buffer decode pays nothing
// for the piecewise one.
#pragma once

#include <cstdint>

#include "payload/pack_decoder.h"

namespace rq::decoder {

// Where the loop reads the stream's bytes from: a buffer that ends at *end.
class TokenSource {
 public:
  // Keeps the bytes from *next on (the loop still needs them), moved to the
  // buffer's front, and adds more after them where there are more; false on a
  // read error. A source held whole has nothing to add and changes nothing.
  virtual bool Refill(const uint8_t** next, const uint8_t** end) = 0;

 protected:
  ~TokenSource() = default;
};

// The stream's checksum, summed a whole word at a time as the bytes come.
// The bytes of a word not yet whole wait in the window for the rest of it.
class ChecksumFolder {
 public:
  // Takes in the `count` words from `data` on.
  void Fold(const uint8_t* data, uint32_t count);
  // The sum over `total` bytes, every whole word of them taken in, whose last
  // four end at `tail`: the last four bytes are taken once more when `total`
  // is not a multiple of four.
  uint32_t Sum(uint64_t total, const uint8_t* tail) const;

  uint32_t sum = 0;
};

// Where the loop writes: window[0, capacity) with tokens writing at a window
// position below capacity. The bytes below the position never change again,
// so the checksum takes them in as the loop goes, while they are still in the
// cache.
class TokenOutput {
 public:
  uint8_t* window = nullptr;
  uint32_t capacity = 0;

  // Room for `need` more bytes at *pos, moving the window on where it can.
  virtual bool MakeRoom(uint32_t* pos, uint32_t need) = 0;
  // A copy that starts behind the window or runs past its end.
  virtual bool FarCopy(uint32_t* pos, uint64_t distance, uint64_t length) = 0;
  // The stream ended with the window at `pos`: puts out what is left and
  // returns the whole output's length, or -1 when putting out failed.
  virtual int64_t Complete(uint32_t pos) = 0;

  // Sums the whole words of window[folded, pos) into the checksum. Streams
  // without one are summed too, which keeps `folded` where the fast loop
  // expects it.
  void FoldTo(uint32_t pos) {
    const uint32_t count = (pos - folded) / 4;
    folder.Fold(window + folded, count);
    folded += 4 * count;
  }

  // Window position up to which the checksum has its words: the output's
  // words, so at most 3 bytes behind a position that was folded to.
  uint32_t folded = 0;
  ChecksumFolder folder;

 protected:
  ~TokenOutput() = default;
};

// Copies `length` bytes from `distance` back (1 <= distance), byte by byte in
// effect: where the copy overlaps itself it repeats the bytes it has just
// written. Writes nothing past the copy.
void CopyExact(uint8_t* dst, uint32_t distance, uint32_t length);

// Decodes the stream whose header starts at `next`: kWhole when it reaches its
// end marker at exactly the header's size and passes its checksum.
DecodeStatus DecodeTokens(const uint8_t* next, const uint8_t* end, TokenSource& in, TokenOutput& out);

}  // namespace rq::decoder
