// Composes pack streams token by token for the tests, and keeps the bytes the
// tokens stand for beside them. It knows the token table and nothing more: it
// finds no matches and compresses nothing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace rq::test {

class TokenWriter {
 public:
  // `n` bits of `value`, the most significant first.
  void Bits(uint64_t value, int n) {
    for (int i = n - 1; i >= 0; --i) Bit((value >> i) & 1);
  }
  void Bit(uint32_t bit) {
    if (used_ % 32 == 0) words_.push_back(0);
    if (bit) words_.back() |= 1u << (31 - used_ % 32);
    ++used_;
  }
  // A gamma number (2 or more): the bits below its leading 1, each followed by
  // a continuation bit.
  void Gamma(uint64_t value) {
    int top = 63;
    while (!((value >> top) & 1)) --top;
    for (int i = top - 1; i >= 0; --i) {
      Bit((value >> i) & 1);
      Bit(i > 0 ? 1 : 0);
    }
  }

  // Tokens, exactly as the table spells them; the expected bytes are kept by
  // StreamComposer below.
  void LiteralToken(uint32_t value, int width) {
    Bit(1);
    Bits(value, width);
  }
  void LiteralFormatToken(int width, uint8_t base) {
    Bits(0b0010000, 7);
    Bit(0);
    Bit(width == 8 ? 1 : 0);
    if (width == 7) Bits(base, 8);
  }
  void RepeatToken(uint64_t gamma_length) {
    Bits(0b01, 2);
    Gamma(2);
    Gamma(gamma_length);
  }
  void LongMatchToken(uint64_t high, uint32_t low, int offset_bits, uint64_t gamma_length) {
    Bits(0b01, 2);
    Gamma(high + 3);
    Bits(low, offset_bits);
    Gamma(gamma_length);
  }
  void ShortMatchToken(uint32_t offset, uint32_t field) {
    Bits(0b000, 3);
    Bits(offset, 7);
    Bits(field, 2);
  }
  void EndToken() { ShortMatchToken(0, 0); }
  void OffsetWidthToken(uint32_t field, uint32_t width) {
    ShortMatchToken(0, field);
    Bits(width, static_cast<int>(field) + 3);
  }
  void CodeToken(uint32_t code) {  // 0 0 1 and four bits: zero byte, near copy
    Bits(0b001, 3);
    Bits(code, 4);
  }
  void RawRunToken(const std::vector<uint8_t>& bytes) {  // a multiple of 256 bytes
    Bits(0b0010000, 7);
    Bit(1);
    for (size_t i = 0; i < bytes.size(); ++i) {
      Bits(bytes[i], 8);
      if (i % 256 == 255) Bit(i + 1 < bytes.size() ? 1 : 0);
    }
  }

  size_t bit_count() const { return used_; }

  // Header and words. The unused bits of the last word are zero, or ones
  // where a test wants them not to read as an end marker.
  std::string Stream(uint32_t size, uint32_t checksum, bool pad_with_ones = false) const {
    std::string out = "JC";
    Put32(&out, size);
    Put32(&out, checksum);
    for (size_t i = 0; i < words_.size(); ++i) {
      uint32_t w = words_[i];
      size_t bits_in_word = i + 1 < words_.size() || used_ % 32 == 0 ? 32 : used_ % 32;
      if (pad_with_ones && bits_in_word < 32) w |= (1u << (32 - bits_in_word)) - 1;
      Put32(&out, w);
    }
    return out;
  }

  static void Put32(std::string* out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out->push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  }

 private:
  std::vector<uint32_t> words_;
  size_t used_ = 0;
};

// Writes tokens and the bytes they decode to side by side, tracking the
// decoder's state (last offset, offset width, literal format) as the token
// table defines it.
class StreamComposer {
 public:
  void LiteralFormat(int width, uint8_t base = 0) {
    writer_.LiteralFormatToken(width, base);
    width_ = width;
    base_ = width == 8 ? 0 : base;
  }
  void Literal(uint8_t byte) {
    uint32_t value = static_cast<uint8_t>(byte - base_);
    ASSERT_LT(value, 1u << width_) << "byte not expressible in the literal format";
    writer_.LiteralToken(value, width_);
    out_.push_back(byte);
  }
  void Literals(const std::string& bytes) {
    for (char c : bytes) Literal(static_cast<uint8_t>(c));
  }
  void ZeroByte() {
    writer_.CodeToken(1);
    out_.push_back(0);
  }
  void NearCopy(uint32_t distance) {  // 1 to 14
    writer_.CodeToken(distance + 1);
    Copy(distance, 1);
  }
  void ShortMatch(uint32_t offset, uint32_t length) {  // 1 to 127, 2 to 5
    writer_.ShortMatchToken(offset, length - 2);
    last_offset_ = offset;
    Copy(offset, length);
  }
  void Repeat(uint32_t length) {
    writer_.RepeatToken(length);
    Copy(last_offset_, length);
  }
  // A long match that copies `gamma_length` plus the offset's bonus bytes.
  void LongMatch(uint32_t offset, uint32_t gamma_length) {
    writer_.LongMatchToken(offset >> offset_bits_, offset & ((1u << offset_bits_) - 1),
                           offset_bits_, gamma_length);
    last_offset_ = offset;
    Copy(offset, gamma_length + Bonus(offset));
  }
  void OffsetWidth(uint32_t width) {  // 1 to 31
    uint32_t field = width < 16 ? 1 : 2;
    writer_.OffsetWidthToken(field, width);
    offset_bits_ = width;
  }
  void RawRun(const std::vector<uint8_t>& bytes) {
    writer_.RawRunToken(bytes);
    out_.insert(out_.end(), bytes.begin(), bytes.end());
  }
  void End() { writer_.EndToken(); }

  static uint32_t Bonus(uint32_t offset) {
    if (offset >= 65536) return 3;
    if (offset >= 14335) return 2;
    if (offset >= 639) return 1;
    if (offset >= 128) return 0;
    return 4;
  }

  // The finished stream (End() called by the caller) with the size of the
  // expected bytes and the given checksum.
  std::string Stream(uint32_t checksum = 0) const {
    return writer_.Stream(static_cast<uint32_t>(out_.size()), checksum);
  }
  const std::vector<uint8_t>& expected() const { return out_; }
  TokenWriter& writer() { return writer_; }
  uint32_t last_offset() const { return last_offset_; }
  uint32_t offset_bits() const { return offset_bits_; }
  int literal_width() const { return width_; }
  uint8_t literal_base() const { return base_; }

 private:
  void Copy(uint32_t distance, uint32_t length) {
    ASSERT_GE(distance, 1u);
    ASSERT_LE(distance, out_.size());
    for (uint32_t i = 0; i < length; ++i) out_.push_back(out_[out_.size() - distance]);
  }

  TokenWriter writer_;
  std::vector<uint8_t> out_;
  uint32_t last_offset_ = 1;
  uint32_t offset_bits_ = 8;
  int width_ = 8;
  uint8_t base_ = 0;
};

inline std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

}  // namespace rq::test
