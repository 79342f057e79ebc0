// Writes the token bit stream: bits go into 32-bit words from the most
// significant bit down, and each full word is stored little-endian.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/little_endian.h"

namespace rq::compressor {

// Bits of a stream written apart from the stream itself (one segment of a
// large entry): its full words as stored, then the bits that did not fill one.
struct BitRun {
  std::vector<uint8_t> words;
  uint32_t tail = 0;       // the low tail_bits bits
  uint32_t tail_bits = 0;  // 0 to 31
};

class BitWriter {
 public:
  explicit BitWriter(std::vector<uint8_t>& out) : out_(out) {}

  // Appends the low `count` bits of `value` (0 to 32), most significant first.
  void Put(uint32_t value, uint32_t count) {
    if (count < 32) value &= (uint32_t{1} << count) - 1;
    acc_ = (acc_ << count) | value;
    used_ += count;
    if (used_ >= 32) {
      used_ -= 32;
      StoreWord(static_cast<uint32_t>(acc_ >> used_));
    }
  }

  void PutBit(uint32_t bit) { Put(bit, 1); }

  // Elias-gamma style number of the stream: the bits of `value` after its
  // leading one, each followed by a continuation bit. `value` must be >= 2.
  void PutGamma(uint32_t value) {
    int top = 31 - __builtin_clz(value);
    for (int bit = top - 1; bit >= 0; --bit) {
      Put((((value >> bit) & 1u) << 1) | (bit > 0 ? 1u : 0u), 2);
    }
  }

  // Appends a run of bits written by another writer, exactly where this one
  // stands: whole words are copied when it stands at a word boundary, else
  // shifted in.
  void Append(const BitRun& run) {
    if (used_ == 0) {
      out_.insert(out_.end(), run.words.begin(), run.words.end());
    } else {
      for (size_t i = 0; i + 4 <= run.words.size(); i += 4) {
        Put(ReadLittle32(&run.words[i]), 32);
      }
    }
    Put(run.tail, run.tail_bits);
  }

  // The bits not yet stored, taken out without padding (for Append elsewhere).
  void TakeTail(BitRun& run) {
    run.tail = used_ == 0 ? 0 : static_cast<uint32_t>(acc_) & ((uint32_t{1} << used_) - 1);
    run.tail_bits = used_;
    acc_ = 0;
    used_ = 0;
  }

  // Pads the last partial word with zero bits and stores it.
  void Finish() {
    if (used_ > 0) {
      StoreWord(static_cast<uint32_t>(acc_ << (32 - used_)));
      acc_ = 0;
      used_ = 0;
    }
  }

 private:
  void StoreWord(uint32_t w) { AppendLittle32(out_, w); }

  std::vector<uint8_t>& out_;
  uint64_t acc_ = 0;  // the low used_ bits are pending
  uint32_t used_ = 0;
};

}  // namespace rq::compressor
