#include "payload/pack_decoder.h"

#include <cstddef>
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
#define RQ_NEED(n)                                              \
  do {                                                          \
    if (count < (n)) {                                          \
      if (end - next < 4 && !in.Refill(&next, &end)) return DecodeStatus::kMalformed; \
      bits = (bits << 32) | ReadLittle32(next);                 \
      next += 4;                                                \
      count += 32;                                              \
    }                                                           \
  } while (0)

// Takes n bits (n at most 31) that RQ_NEED made available.
#define RQ_TAKE(n) \
  ((count -= (n)), static_cast<uint32_t>(bits >> count) & ((static_cast<uint32_t>(1) << (n)) - 1))

// Makes room for n more bytes at pos, or fails the stream. A whole output has
// no more room than its capacity; a streamed one moves on to its next window.
// Literals may be written below literal_limit, which follows the capacity once
// a literal format is set.
#define RQ_ROOM(n)                                                      \
  do {                                                                  \
    if (capacity - pos < (n)) {                                         \
      if (!out.MakeRoom(&pos, &capacity, (n))) return DecodeStatus::kMalformed; \
      if (literal_limit != 0) literal_limit = capacity;                 \
    }                                                                   \
  } while (0)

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
#define RQ_GAMMA(var)                                          \
  do {                                                         \
    uint32_t gamma_ = 1;                                       \
    if (count >= 8) {                                          \
      const GammaPeek peek_ =                                  \
          kGammaTable.entry[static_cast<uint32_t>(bits >> (count - 8)) & 0xFF]; \
      if (peek_.pairs != 0) {                                  \
        count -= 2 * peek_.pairs;                              \
        (var) = (1u << peek_.pairs) | peek_.data;              \
        break;                                                 \
      }                                                        \
      count -= 8;                                              \
      gamma_ = 16u | peek_.data;                               \
    }                                                          \
    for (;;) {                                                 \
      RQ_NEED(2);                                              \
      const uint32_t pair_ = RQ_TAKE(2);                       \
      if (gamma_ & 0x80000000u) return DecodeStatus::kMalformed; \
      gamma_ = (gamma_ << 1) | (pair_ >> 1);                   \
      if ((pair_ & 1) == 0) break;                             \
    }                                                          \
    (var) = gamma_;                                            \
  } while (0)

inline void MixChecksum(uint32_t* sum, uint32_t word) {
  *sum += word;
  *sum ^= RotateLeft1(word) + 1;
}

// The whole source in one buffer: nothing to refill.
class WholeSource {
 public:
  WholeSource(const uint8_t* source, uint32_t length) : source_(source), length_(length) {}
  bool Begin(const uint8_t** next, const uint8_t** end) {
    if (source_ == nullptr) return false;
    *next = source_;
    *end = source_ + length_;
    return true;
  }
  bool Refill(const uint8_t**, const uint8_t**) { return false; }

 private:
  const uint8_t* source_;
  uint32_t length_;
};

// The whole output in the caller's buffer: the window is the buffer, and there
// is nothing beyond or behind it.
class WholeOutput {
 public:
  WholeOutput(uint8_t* output, uint32_t capacity) : output_(output), capacity_(capacity) {}
  uint8_t* Window() { return output_; }
  uint32_t Capacity() const { return capacity_; }
  bool MakeRoom(uint32_t*, uint32_t*, uint32_t) { return false; }
  bool FarCopy(uint32_t*, uint32_t*, uint64_t, uint64_t) { return false; }
  DecodeStatus Finish(uint32_t pos, uint32_t size, uint32_t checksum) {
    written = pos;
    if (pos != size) return DecodeStatus::kMalformed;
    if (checksum != 0 && PackChecksum(output_, size) != checksum) return DecodeStatus::kChecksumMismatch;
    return DecodeStatus::kWhole;
  }
  uint32_t written = 0;

 private:
  uint8_t* output_;
  uint32_t capacity_;
};

// The source read a buffer at a time from a PackStreamSource, never more than
// the stream's length.
class PiecewiseSource {
 public:
  PiecewiseSource(PackStreamSource& from, uint32_t length, uint8_t* buffer, uint32_t size)
      : from_(from), left_(length), buffer_(buffer), size_(size) {}
  bool Begin(const uint8_t** next, const uint8_t** end) {
    *next = *end = buffer_;
    return Load(0, next, end);
  }
  // Keeps the bytes not yet taken (fewer than four) and reads more after them.
  bool Refill(const uint8_t** next, const uint8_t** end) {
    const uint32_t kept = static_cast<uint32_t>(*end - *next);
    std::memmove(buffer_, *next, kept);
    return Load(kept, next, end) && *end - *next >= 4;
  }

 private:
  bool Load(uint32_t kept, const uint8_t** next, const uint8_t** end) {
    const uint32_t want = left_ < size_ - kept ? left_ : size_ - kept;
    uint32_t loaded = 0;
    while (loaded < want) {  // a source may hand out less than was asked
      uint32_t got = 0;
      if (!from_.Take(buffer_ + kept + loaded, want - loaded, &got) || got > want - loaded) return false;
      if (got == 0) break;  // the source has ended
      loaded += got;
    }
    left_ -= loaded;
    *next = buffer_;
    *end = buffer_ + kept + loaded;
    return true;
  }

  PackStreamSource& from_;
  uint32_t left_;
  uint8_t* buffer_;
  uint32_t size_;
};

// The output through a window that moves on when it is full: what it held is
// put out to the sink, and its last `history` bytes stay as the front of the
// next window, so that most copies find their bytes in memory. A copy that
// reaches further back gets its bytes back from the sink, which has them all.
// The window never reaches beyond the entry's size.
class WindowOutput {
 public:
  WindowOutput(PackStreamSink& sink, uint32_t total, uint8_t* window, uint32_t window_size, uint32_t history)
      : sink_(sink), total_(total), window_(window), window_size_(window_size), history_(history) {}
  uint8_t* Window() { return window_; }
  uint32_t Capacity() const { return Limit(); }

  bool MakeRoom(uint32_t* pos, uint32_t* capacity, uint32_t need) {
    return Slide(pos, capacity) && *capacity - *pos >= need;
  }

  // A copy whose start lies behind the window or that runs past its end, in
  // pieces that each lie in one window, from memory or read back.
  bool FarCopy(uint32_t* pos, uint32_t* capacity, uint64_t distance, uint64_t length) {
    const uint64_t at = base_ + *pos;
    if (distance > at || length > total_ - at) return false;
    while (length != 0) {
      if (*pos == *capacity && !Slide(pos, capacity)) return false;
      uint32_t piece = static_cast<uint32_t>(length < *capacity - *pos ? length : *capacity - *pos);
      if (distance > *pos) {
        // Behind the window, so before `base_`: long put out, and never in
        // this piece's own way.
        const uint64_t from = base_ + *pos - distance;
        if (base_ - from < piece) piece = static_cast<uint32_t>(base_ - from);
        if (!sink_.Get(static_cast<uint32_t>(from), window_ + *pos, piece)) return false;
      } else {
        CopyMatch(window_, *pos, static_cast<uint32_t>(distance), piece, *capacity);
      }
      *pos += piece;
      length -= piece;
    }
    return true;
  }

  DecodeStatus Finish(uint32_t pos, uint32_t size, uint32_t checksum) {
    if (!Flush(pos)) return DecodeStatus::kMalformed;
    const uint64_t total = base_ + pos;
    if (total != size || total != total_) return DecodeStatus::kMalformed;
    if (checksum == 0) return DecodeStatus::kWhole;
    if (total < 4) return DecodeStatus::kChecksumMismatch;  // the checksum of fewer than four bytes is 0
    uint32_t sum = sum_;
    // The last four bytes are still in the window: a window that moved on
    // keeps its history, which is longer than four bytes.
    if (total % 4 != 0) MixChecksum(&sum, ReadLittle32(window_ + pos - 4));
    return sum == checksum ? DecodeStatus::kWhole : DecodeStatus::kChecksumMismatch;
  }

 private:
  uint32_t Limit() const {
    const uint32_t left = total_ - base_;
    return left < window_size_ ? left : window_size_;
  }

  bool Slide(uint32_t* pos, uint32_t* capacity) {
    if (*capacity < window_size_) return false;  // the window already reaches the entry's end
    if (!Flush(*pos)) return false;
    const uint32_t keep = *pos < history_ ? *pos : history_;
    std::memmove(window_, window_ + *pos - keep, keep);
    base_ += *pos - keep;
    flushed_ = keep;
    *pos = keep;
    *capacity = Limit();
    return true;
  }

  // Puts out the window's bytes below pos not yet put out, summing whole words
  // of the checksum as they pass (a word may straddle two flushes).
  bool Flush(uint32_t pos) {
    const uint8_t* p = window_ + flushed_;
    uint32_t n = pos - flushed_;
    if (n != 0 && !sink_.Put(p, n)) return false;
    flushed_ = pos;
    if (carried_ != 0) {
      const uint32_t take = n < 4 - carried_ ? n : 4 - carried_;
      std::memcpy(carry_ + carried_, p, take);
      carried_ += take;
      p += take;
      n -= take;
      if (carried_ < 4) return true;  // all of it went into the word begun before
      MixChecksum(&sum_, ReadLittle32(carry_));
      carried_ = 0;
    }
    for (; n >= 4; n -= 4, p += 4) MixChecksum(&sum_, ReadLittle32(p));
    std::memcpy(carry_, p, n);
    carried_ = n;
    return true;
  }

  PackStreamSink& sink_;
  const uint32_t total_;
  uint8_t* const window_;
  const uint32_t window_size_;
  const uint32_t history_;
  uint32_t base_ = 0;     // output position of window_[0]
  uint32_t flushed_ = 0;  // window_[0, flushed_) has been put out
  uint32_t sum_ = 0;
  uint8_t carry_[4] = {};
  uint32_t carried_ = 0;
};

// Decodes one stream from `in` into `out`; kWhole when it reaches its end
// marker, has exactly the header's size and passes its checksum (out.Finish
// decides).
//
// The source hands out its bytes a piece at a time (Refill when fewer than four
// are left); the output is a window into which tokens write at `pos`, below
// `capacity`. A whole output is one window over the caller's buffer and never
// grows; a streamed one moves its window on when it is full (MakeRoom) and
// serves copies that reach behind it or cross its end (FarCopy). With the whole
// source and output these calls fail, so the loop does exactly the checks of a
// decoder over two buffers.
template <class Source, class Output>
DecodeStatus DecodeTokens(Source& in, Output& out) {
  const uint8_t* next = nullptr;
  const uint8_t* end = nullptr;
  if (!in.Begin(&next, &end)) return DecodeStatus::kNotAStream;
  if (end - next < static_cast<std::ptrdiff_t>(pack::kStreamHeaderSize)) return DecodeStatus::kNotAStream;
  if (next[0] != pack::kMagic0 || next[1] != pack::kMagic1) return DecodeStatus::kNotAStream;
  const uint32_t size = ReadLittle32(next + pack::kStreamSizeAt);
  const uint32_t checksum = ReadLittle32(next + pack::kStreamChecksumAt);
  next += pack::kStreamHeaderSize;

  uint64_t bits = 0;
  uint32_t count = 0;

  uint8_t* const output = out.Window();
  uint32_t capacity = out.Capacity();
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
      if (pos >= literal_limit) {
        if (literal_limit == 0) return DecodeStatus::kMalformed;  // no literal format yet
        RQ_ROOM(1);
      }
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
      if (distance == 0) return DecodeStatus::kMalformed;
      uint64_t length = gamma_length;
      if (selector >= 3) {
        length += pack::LongMatchBonus(static_cast<uint32_t>(distance));
        last_offset = static_cast<uint32_t>(distance);
      }
      if (distance > pos || length > capacity - pos) {
        if (!out.FarCopy(&pos, &capacity, distance, length)) return DecodeStatus::kMalformed;
        if (literal_limit != 0) literal_limit = capacity;
        continue;
      }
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
        last_offset = offset;
        if (offset > pos || length > capacity - pos) {
          if (!out.FarCopy(&pos, &capacity, offset, length)) return DecodeStatus::kMalformed;
          if (literal_limit != 0) literal_limit = capacity;
          continue;
        }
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
      RQ_ROOM(1);
      output[pos++] = 0;
    } else if (code >= 2) {
      // A window moved on keeps far more than 14 bytes behind it, so a near
      // copy reaches behind the window only at the output's start.
      const uint32_t distance = code - 1;
      RQ_ROOM(1);
      if (distance > pos) return DecodeStatus::kMalformed;
      output[pos] = output[pos - distance];
      ++pos;
    } else if (head & 0x10) {  // raw run: 256 bytes at a time, while a 1 bit follows
      count -= 1;
      uint32_t more;
      do {
        RQ_ROOM(pack::kRawRunLength);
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

  return out.Finish(pos, size, checksum);
}

#undef RQ_GAMMA
#undef RQ_ROOM
#undef RQ_TAKE
#undef RQ_NEED

}  // namespace

uint32_t DecodePackStream(const uint8_t* source, uint32_t source_length, uint8_t* output,
                          uint32_t output_capacity) {
  if (output == nullptr) return 0;
  WholeSource in(source, source_length);
  WholeOutput out(output, output_capacity);
  return DecodeTokens(in, out) == DecodeStatus::kWhole ? out.written : 0;
}

bool DecodePackStreamWhole(const uint8_t* source, uint32_t source_length, uint8_t* output,
                           uint32_t output_capacity) {
  return DecodePackStreamStatus(source, source_length, output, output_capacity) == DecodeStatus::kWhole;
}

DecodeStatus DecodePackStreamStatus(const uint8_t* source, uint32_t source_length, uint8_t* output,
                                    uint32_t output_capacity) {
  if (output == nullptr) return DecodeStatus::kNotAStream;
  WholeSource in(source, source_length);
  WholeOutput out(output, output_capacity);
  const DecodeStatus status = DecodeTokens(in, out);
  if (status == DecodeStatus::kWhole && out.written != output_capacity) return DecodeStatus::kMalformed;
  return status;
}

bool DecodePackStreamPiecewise(PackStreamSource& source, uint32_t source_length, PackStreamSink& sink,
                               uint32_t output_size, const PiecewiseBuffers& buffers) {
  // A window must keep more than a near copy reaches and the last four bytes
  // for the checksum, and leave room for a whole raw run beside its history.
  if (buffers.window == nullptr || buffers.input == nullptr || buffers.history < 16 ||
      buffers.window_size < buffers.history || buffers.window_size - buffers.history < 2 * pack::kRawRunLength ||
      buffers.input_size < 16) {
    return false;
  }
  PiecewiseSource in(source, source_length, buffers.input, buffers.input_size);
  WindowOutput out(sink, output_size, buffers.window, buffers.window_size, buffers.history);
  return DecodeTokens(in, out) == DecodeStatus::kWhole;
}

uint32_t PackChecksum(const uint8_t* data, uint32_t size) {
  if (data == nullptr || size < 4) return 0;
  uint32_t sum = 0;
  uint32_t at = 0;
  for (; size - at >= 4; at += 4) MixChecksum(&sum, ReadLittle32(data + at));
  if (at != size) MixChecksum(&sum, ReadLittle32(data + size - 4));
  return sum;
}

}  // namespace rq
