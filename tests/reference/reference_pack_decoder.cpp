/*
 * Decodes a compressed stream one bit and one byte at a time and judges the outcome against its
 * header. DecodeReference checks the 10-byte header, then hands the words after it and the
 * caller's buffer to RunTokens, which works until the end marker. Reads past the last word and
 * writes past the capacity return false, and that false is passed up, so the token code needs no
 * bounds checks of its own. Matches copy from bytes already written to the same buffer. Size and
 * checksum are compared only once the end marker is reached.
 */
#include "tests/reference/reference_pack_decoder.h"

namespace rq::reference {
namespace {

// Built from single bytes, so neither alignment nor the machine's byte order matters. The casts
// keep the shift by 24 out of signed int.
uint32_t Word(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) + (static_cast<uint32_t>(p[1]) << 8) +
         (static_cast<uint32_t>(p[2]) << 16) + (static_cast<uint32_t>(p[3]) << 24);
}

// Bits from 32-bit little-endian words, highest bit first; a word is loaded
// only when a bit is wanted and the one before is used up.
class Bits {
 public:
  Bits(const uint8_t* words, uint32_t word_count) : words_(words), word_count_(word_count) {}

  bool One(uint32_t* bit) {
    if (left_ == 0) {
      if (next_ == word_count_) return false;
      word_ = Word(words_ + 4 * next_);
      ++next_;
      left_ = 32;
    }
    // Counted down before the shift, so the first bit of a word is bit 31 and the last is bit 0.
    --left_;
    *bit = (word_ >> left_) & 1;
    return true;
  }

  // Highest bit first: 1, 0, 1 gives 5.
  bool Field(int n, uint32_t* value) {
    *value = 0;
    for (int i = 0; i < n; ++i) {
      uint32_t bit;
      if (!One(&bit)) return false;
      *value = *value * 2 + bit;
    }
    return true;
  }

  // Starts at 1; data bit, continuation bit, until a continuation bit of 0.
  // A number that needs more than 32 bits is a fault.
  bool Gamma(uint64_t* value) {
    *value = 1;
    // At least one pair is read, so the smallest result is 2. Data 1, more 1, data 0, more 0 goes
    // 1, 3, 6.
    for (;;) {
      uint32_t data, more;
      if (!One(&data) || !One(&more)) return false;
      *value = *value * 2 + data;
      if (*value > 0xFFFFFFFFu) return false;
      if (more == 0) return true;
    }
  }

 private:
  const uint8_t* words_;
  uint32_t word_count_;
  uint32_t next_ = 0;
  uint32_t word_ = 0;
  int left_ = 0;
};

class Output {
 public:
  Output(uint8_t* bytes, uint32_t capacity) : bytes_(bytes), capacity_(capacity) {}

  bool Put(uint32_t byte) {
    if (pos_ == capacity_) return false;
    bytes_[pos_] = static_cast<uint8_t>(byte);
    ++pos_;
    return true;
  }

  // One byte at a time, each from `distance` bytes before the one being written.
  bool Copy(uint64_t distance, uint64_t length) {
    // A distance may reach back to the first byte written, but not before it.
    if (distance == 0 || distance > pos_) return false;
    // The source may overlap what is being written: after "ab", distance 2 and length 5 add
    // "ababa".
    for (uint64_t i = 0; i < length; ++i) {
      if (!Put(bytes_[pos_ - distance])) return false;
    }
    return true;
  }

  uint32_t pos() const { return pos_; }

 private:
  uint8_t* bytes_;
  uint32_t capacity_;
  uint32_t pos_ = 0;
};

// Added to the coded length of a long match. Offsets below 128 get the most: offset 100 with
// length 2 copies 6 bytes, offset 700 copies 3.
uint64_t Bonus(uint64_t offset) {
  if (offset >= 65536) return 3;
  if (offset >= 14335) return 2;
  if (offset >= 639) return 1;
  if (offset >= 128) return 0;
  return 4;
}

// Runs the tokens up to the end marker; false on any fault.
bool RunTokens(Bits& in, Output& out) {
  // A repeat match before any other match copies the previous byte.
  uint64_t last_offset = 1;
  uint32_t offset_bits = 8;
  bool have_literal_format = false;
  uint32_t literal_width = 8;
  uint32_t literal_base = 0;

  // Token prefixes: 1 is a literal, 01 a repeat or long match, 000 a short match or control, 001 a
  // four-bit code.
  for (;;) {
    uint32_t bit;
    if (!in.One(&bit)) return false;
    if (bit == 1) {  // literal
      if (!have_literal_format) return false;
      uint32_t value;
      if (!in.Field(literal_width, &value)) return false;
      if (!out.Put((value + literal_base) % 256)) return false;
      continue;
    }
    if (!in.One(&bit)) return false;
    if (bit == 1) {  // repeat match or long match
      uint64_t g;
      if (!in.Gamma(&g)) return false;
      // 2 is the least Gamma gives, so it marks a repeat, and g - 3 below can't go negative.
      if (g == 2) {
        uint64_t length;
        if (!in.Gamma(&length)) return false;
        if (!out.Copy(last_offset, length)) return false;
      } else {
        uint32_t low;
        if (!in.Field(offset_bits, &low)) return false;
        // With g 5, 8 offset bits and low 16 this is 2 * 256 + 16 = 528. An offset of 0 is refused
        // by Copy.
        uint64_t offset = ((g - 3) << offset_bits) | low;
        uint64_t length;
        if (!in.Gamma(&length)) return false;
        last_offset = offset;
        if (!out.Copy(offset, length + Bonus(offset))) return false;
      }
      continue;
    }
    if (!in.One(&bit)) return false;
    if (bit == 0) {  // short match, end marker, offset-width change
      uint32_t offset, f;
      if (!in.Field(7, &offset) || !in.Field(2, &f)) return false;
      // Distance 0 is no match, which leaves it free for control: f 0 ends the stream, f 1 to 3
      // reads a new width from 4 to 6 bits.
      if (offset != 0) {
        last_offset = offset;
        if (!out.Copy(offset, f + 2)) return false;
      } else if (f == 0) {
        return true;
      } else {
        uint32_t width;
        if (!in.Field(f + 3, &width)) return false;
        if (width < 1 || width > 31) return false;
        offset_bits = width;
      }
      continue;
    }
    uint32_t v;  // zero byte, near copy, raw run, literal-format change
    if (!in.Field(4, &v)) return false;
    if (v == 1) {
      if (!out.Put(0)) return false;
    } else if (v >= 2) {
      // Codes 2 to 15 copy one byte from 1 to 14 back and leave last_offset alone.
      if (!out.Copy(v - 1, 1)) return false;
    } else {
      if (!in.One(&bit)) return false;
      if (bit == 1) {
        // Raw bytes come in blocks of 256, each block followed by a bit that tells whether another
        // follows.
        uint32_t more = 1;
        while (more == 1) {
          for (int i = 0; i < 256; ++i) {
            uint32_t byte;
            if (!in.Field(8, &byte) || !out.Put(byte)) return false;
          }
          if (!in.One(&more)) return false;
        }
      } else {
        uint32_t b;
        if (!in.One(&b)) return false;
        have_literal_format = true;
        // Seven-bit literals carry a base: base 32 covers bytes 32 to 159. Eight-bit ones need
        // none.
        literal_width = 7 + b;
        literal_base = 0;
        if (b == 0 && !in.Field(8, &literal_base)) return false;
      }
    }
  }
}

}  // namespace

ReferenceDecode DecodeReference(const uint8_t* source, uint32_t source_length, uint8_t* output,
                                uint32_t capacity) {
  ReferenceDecode r;
  if (source == nullptr || output == nullptr || source_length < 10 || source[0] != 'J' || source[1] != 'C') {
    r.not_a_stream = true;
    return r;
  }
  const uint32_t size = Word(source + 2);
  const uint32_t checksum = Word(source + 6);

  // Only whole words count; 1 to 3 bytes left over are ignored.
  Bits in(source + 10, (source_length - 10) / 4);
  Output out(output, capacity);
  if (!RunTokens(in, out)) return r;
  r.reached_end = true;
  r.decoded = out.pos();
  // Comes before the checksum, so that the checksum covers only bytes that were written.
  if (r.decoded != size) return r;
  // A header checksum of 0 means there is none to compare.
  if (checksum != 0 && ReferenceChecksum(output, size) != checksum) {
    r.checksum_mismatch = true;
    return r;
  }
  r.result = r.decoded;
  // Separate from result: an empty stream with capacity 0 is whole, though its result is 0.
  r.whole = r.decoded == capacity;
  return r;
}

uint32_t ReferenceChecksum(const uint8_t* data, uint32_t size) {
  if (size < 4) return 0;
  uint32_t sum = 0;
  // 64 bits wide, so that at + 4 can't wrap for sizes near 2^32.
  uint64_t at = 0;
  bool last = false;
  while (!last) {
    // With 6 bytes the words start at 0 and 2; with 8, at 0 and 4, and the break ends the loop.
    if (at + 4 > size) {
      if (at == size) break;
      at = size - 4;  // the last four bytes, overlapping the word before
      last = true;
    }
    const uint32_t w = Word(data + static_cast<uint32_t>(at));
    sum = sum + w;
    sum = sum ^ (((w << 1) | (w >> 31)) + 1);
    at += 4;
  }
  return sum;
}

}  // namespace rq::reference
