#include "payload/pack_decoder.h"

#include <cstring>

#include "base/little_endian.h"
#include "payload/pack_format.h"

namespace rq {
namespace {

inline uint32_t RotateLeft1(uint32_t w) { return (w << 1) | (w >> 31); }

// Copies `length` bytes from `distance` back, byte by byte in effect: where the
// copy overlaps itself it repeats the bytes it has just written. The caller has
// checked 1 <= distance <= pos and length <= capacity - pos.
inline void CopyMatch(uint8_t* output, uint32_t pos, uint32_t distance, uint32_t length,
                      uint32_t capacity) {
  uint8_t* dst = output + pos;
  const uint8_t* src = dst - distance;
  if (distance >= length && length > 32) {
    std::memcpy(dst, src, length);
  } else if (distance >= 8 && capacity - pos - length >= 8) {
    // Eight bytes at a time. A chunk never reads bytes it writes itself
    // (distance >= 8), so overlapping copies come out right; the last chunk
    // may spill up to seven bytes, which the room checked above allows and
    // later tokens overwrite.
    uint8_t* stop = dst + length;
    do {
      std::memcpy(dst, src, 8);
      dst += 8;
      src += 8;
    } while (dst < stop);
  } else if (distance == 1) {
    std::memset(dst, *src, length);
  } else {
    for (uint32_t i = 0; i < length; ++i) dst[i] = src[i];
  }
}

// Bit reader macros for the decoding loop. `bits` holds the not yet consumed
// bits in its low `count` bits, the next bit to read highest. Words are loaded
// only when bits are needed, so a stream is short exactly when it needs bits it
// does not have. n is at most 32.
#define RQ_NEED(n)                                         \
  do {                                                     \
    if (count < (n)) {                                     \
      if (end - next < 4) return DecodeStatus::kMalformed; \
      bits = (bits << 32) | ReadLittle32(next);            \
      next += 4;                                           \
      count += 32;                                         \
    }                                                      \
  } while (0)

// Takes n bits (n at most 31) that RQ_NEED made available.
#define RQ_TAKE(n) \
  ((count -= (n)), static_cast<uint32_t>(bits >> count) & ((static_cast<uint32_t>(1) << (n)) - 1))

// Gamma numbers of up to four bit pairs, decoded from the next eight bits at
// once: the pairs up to the first continuation bit of 0 (0 if there is none
// among them) and the data bits they carry.
struct GammaPeek {
  uint8_t pairs;
  uint8_t data;
};

constexpr GammaPeek MakeGammaPeek(uint32_t byte) {
  uint32_t data = 0;
  for (uint32_t pair = 0; pair < 4; ++pair) {
    uint32_t bits = (byte >> (6 - 2 * pair)) & 3;
    data = (data << 1) | (bits >> 1);
    if ((bits & 1) == 0) return {static_cast<uint8_t>(pair + 1), static_cast<uint8_t>(data)};
  }
  return {0, static_cast<uint8_t>(data)};
}

struct GammaTable {
  GammaPeek entry[256];
  constexpr GammaTable() : entry() {
    for (uint32_t b = 0; b < 256; ++b) entry[b] = MakeGammaPeek(b);
  }
};

constexpr GammaTable kGammaTable;

// A gamma number: 1, then data bit and continuation bit pairs. More than 31
// data bits would not fit in 32 bits. With eight bits at hand the first four
// pairs come from the table.
#define RQ_GAMMA(var)                                                           \
  do {                                                                          \
    uint32_t gamma_ = 1;                                                        \
    if (count >= 8) {                                                           \
      const GammaPeek peek_ =                                                   \
          kGammaTable.entry[static_cast<uint32_t>(bits >> (count - 8)) & 0xFF]; \
      if (peek_.pairs != 0) {                                                   \
        count -= 2 * peek_.pairs;                                               \
        (var) = (1u << peek_.pairs) | peek_.data;                               \
        break;                                                                  \
      }                                                                         \
      count -= 8;                                                               \
      gamma_ = 16u | peek_.data;                                                \
    }                                                                           \
    for (;;) {                                                                  \
      RQ_NEED(2);                                                               \
      const uint32_t pair_ = RQ_TAKE(2);                                        \
      if (gamma_ & 0x80000000u) return DecodeStatus::kMalformed;                \
      gamma_ = (gamma_ << 1) | (pair_ >> 1);                                    \
      if ((pair_ & 1) == 0) break;                                              \
    }                                                                           \
    (var) = gamma_;                                                             \
  } while (0)

// Decodes the stream; kWhole with the bytes written in *written when it reaches
// its end marker, has exactly the header's size and passes its checksum.
DecodeStatus Decode(const uint8_t* source, uint32_t source_length, uint8_t* output, uint32_t capacity,
                    uint32_t* written) {
  *written = 0;
  if (source == nullptr || output == nullptr) return DecodeStatus::kNotAStream;
  if (source_length < pack::kStreamHeaderSize) return DecodeStatus::kNotAStream;
  if (source[0] != pack::kMagic0 || source[1] != pack::kMagic1) return DecodeStatus::kNotAStream;
  const uint32_t size = ReadLittle32(source + pack::kStreamSizeAt);
  const uint32_t checksum = ReadLittle32(source + pack::kStreamChecksumAt);

  const uint8_t* next = source + pack::kStreamHeaderSize;
  const uint8_t* const end = source + source_length;
  uint64_t bits = 0;
  uint32_t count = 0;

  uint32_t pos = 0;
  uint32_t last_offset = 1;
  uint32_t offset_bits = pack::kInitialOffsetBits;
  uint32_t literal_width = 8;
  uint32_t literal_mask = 0xFF;
  uint32_t literal_base = 0;
  // Literals may be written below this position; 0 until the first literal
  // format change, so that one comparison covers both the capacity and a
  // literal that comes before any format.
  uint32_t literal_limit = 0;

  for (;;) {
    // Every token is followed by at least the 12-bit end marker, and the end
    // marker is the longest of the short tokens: a token may always ask for
    // 12 bits, and then needs no further check for literals, short matches,
    // near copies and zero bytes.
    RQ_NEED(12);
    const uint32_t head = static_cast<uint32_t>(bits >> (count - 12)) & 0xFFF;

    if (head & 0x800) {  // 1: literal
      if (pos >= literal_limit) return DecodeStatus::kMalformed;
      count -= 1 + literal_width;
      const uint32_t value = static_cast<uint32_t>(bits >> count) & literal_mask;
      output[pos++] = static_cast<uint8_t>(value + literal_base);
      continue;
    }

    if (head & 0x400) {  // 0 1: repeat match or long match
      count -= 2;
      uint32_t selector;
      RQ_GAMMA(selector);
      uint64_t distance = last_offset;
      if (selector >= 3) {
        RQ_NEED(offset_bits);
        const uint32_t low = RQ_TAKE(offset_bits);
        distance = (static_cast<uint64_t>(selector - 3) << offset_bits) | low;
      }
      uint32_t gamma_length;
      RQ_GAMMA(gamma_length);
      if (distance == 0 || distance > pos) return DecodeStatus::kMalformed;
      uint64_t length = gamma_length;
      if (selector >= 3) {
        length += pack::LongMatchBonus(static_cast<uint32_t>(distance));
        last_offset = static_cast<uint32_t>(distance);
      }
      if (length > capacity - pos) return DecodeStatus::kMalformed;
      CopyMatch(output, pos, static_cast<uint32_t>(distance), static_cast<uint32_t>(length), capacity);
      pos += static_cast<uint32_t>(length);
      continue;
    }

    if ((head & 0x200) == 0) {  // 0 0 0: short match, end marker, offset width
      count -= 12;
      const uint32_t offset = (head >> 2) & 0x7F;
      const uint32_t field = head & 3;
      if (offset != 0) {
        const uint32_t length = field + 2;
        if (offset > pos || length > capacity - pos) return DecodeStatus::kMalformed;
        last_offset = offset;
        CopyMatch(output, pos, offset, length, capacity);
        pos += length;
        continue;
      }
      if (field == 0) break;  // end marker
      const uint32_t width_bits = field + 3;
      RQ_NEED(width_bits);
      const uint32_t width = RQ_TAKE(width_bits);
      if (width == 0 || width > pack::kMaxOffsetBits) return DecodeStatus::kMalformed;
      offset_bits = width;
      continue;
    }

    // 0 0 1: zero byte, near copy, raw run, literal format change
    count -= 7;
    const uint32_t code = (head >> 5) & 0xF;
    if (code == 1) {
      if (pos >= capacity) return DecodeStatus::kMalformed;
      output[pos++] = 0;
    } else if (code >= 2) {
      const uint32_t distance = code - 1;
      if (distance > pos || pos >= capacity) return DecodeStatus::kMalformed;
      output[pos] = output[pos - distance];
      ++pos;
    } else if (head & 0x10) {  // raw run: 256 bytes at a time, while a 1 bit follows
      count -= 1;
      uint32_t more;
      do {
        if (capacity - pos < pack::kRawRunLength) return DecodeStatus::kMalformed;
        uint8_t* dst = output + pos;
        for (uint32_t i = 0; i < pack::kRawRunLength / 4; ++i) {
          RQ_NEED(32);
          count -= 32;
          const uint32_t four = static_cast<uint32_t>(bits >> count);
          dst[0] = static_cast<uint8_t>(four >> 24);
          dst[1] = static_cast<uint8_t>(four >> 16);
          dst[2] = static_cast<uint8_t>(four >> 8);
          dst[3] = static_cast<uint8_t>(four);
          dst += 4;
        }
        pos += pack::kRawRunLength;
        RQ_NEED(1);
        more = RQ_TAKE(1);
      } while (more != 0);
    } else {  // literal format change
      count -= 2;
      if (head & 0x8) {
        literal_width = 8;
        literal_base = 0;
      } else {
        literal_width = 7;
        RQ_NEED(8);
        literal_base = RQ_TAKE(8);
      }
      literal_mask = (1u << literal_width) - 1;
      literal_limit = capacity;
    }
  }

  if (pos != size) return DecodeStatus::kMalformed;
  if (checksum != 0 && PackChecksum(output, size) != checksum) return DecodeStatus::kChecksumMismatch;
  *written = pos;
  return DecodeStatus::kWhole;
}

#undef RQ_GAMMA
#undef RQ_TAKE
#undef RQ_NEED

}  // namespace

uint32_t DecodePackStream(const uint8_t* source, uint32_t source_length, uint8_t* output,
                          uint32_t output_capacity) {
  uint32_t written = 0;
  return Decode(source, source_length, output, output_capacity, &written) == DecodeStatus::kWhole ? written : 0;
}

bool DecodePackStreamWhole(const uint8_t* source, uint32_t source_length, uint8_t* output,
                           uint32_t output_capacity) {
  return DecodePackStreamStatus(source, source_length, output, output_capacity) == DecodeStatus::kWhole;
}

DecodeStatus DecodePackStreamStatus(const uint8_t* source, uint32_t source_length, uint8_t* output,
                                    uint32_t output_capacity) {
  uint32_t written = 0;
  const DecodeStatus status = Decode(source, source_length, output, output_capacity, &written);
  if (status == DecodeStatus::kWhole && written != output_capacity) return DecodeStatus::kMalformed;
  return status;
}

uint32_t PackChecksum(const uint8_t* data, uint32_t size) {
  if (data == nullptr || size < 4) return 0;
  uint32_t sum = 0;
  auto mix = [&sum](uint32_t w) {
    sum += w;
    sum ^= RotateLeft1(w) + 1;
  };
  uint32_t at = 0;
  for (; size - at >= 4; at += 4) mix(ReadLittle32(data + at));
  if (at != size) mix(ReadLittle32(data + size - 4));
  return sum;
}

}  // namespace rq
