#include "payload/pack_decoder.h"

#include <cstddef>
#include <cstring>

#include "base/little_endian.h"
#include "payload/pack_format.h"
#include "payload/token_decoder.h"

namespace rq {
namespace decoder {
namespace {

inline uint32_t RotateLeft1(uint32_t w) { return (w << 1) | (w >> 31); }

// MixChecksum and PeekWords are inlined even where the build asks for the
// smallest code (the stub's): called, they cost a fifth of the decoder's
// speed there, inlined they take no more room.
[[gnu::always_inline]] inline void MixChecksum(uint32_t* sum, uint32_t word) {
  *sum += word;
  *sum ^= RotateLeft1(word) + 1;
}

// The fast loop runs while the stream has this many words left in its buffer
// and the window this much room: one turn (a literal and the longest token, a
// long match with two gamma numbers of 32 bits and 31 offset bits, 170 bits)
// reads at most eight words, and the widest copy writes at most kCopySpill
// bytes past its end.
constexpr uint64_t kFastWords = 16;
constexpr uint32_t kCopySpill = 32;
constexpr uint32_t kFastOutput = 64;
// Bytes the fast loop writes before the checksum takes them in.
constexpr uint32_t kFoldStep = 32u << 10;

// For a copy from 2 to 7 bytes back: where bytes 4 to 7 of the copy can be
// read at once from bytes 0 to 3 or before it (the same place in the
// pattern), and the distance's smallest multiple of 8 or more.
constexpr int8_t kFourFrom[8] = {0, 0, 0, -2, -4, -1, -2, -3};
constexpr uint8_t kWidened[8] = {0, 0, 8, 9, 8, 10, 12, 14};

// Copies `length` bytes from `distance` back in chunks of 8 or 16 bytes, two
// chunks at least, so that most copies take no guess on how many; it may
// write up to kCopySpill - 1 bytes past the copy, which later tokens
// overwrite. A chunk never reads bytes it writes itself, so copies that
// overlap themselves come out right.
inline void CopyWide(uint8_t* dst, uint32_t distance, uint32_t length) {
  const uint8_t* src = dst - distance;
  uint8_t* const stop = dst + length;
  if (distance >= 16) {
    std::memcpy(dst, src, 16);
    std::memcpy(dst + 16, src + 16, 16);
    for (dst += 32, src += 32; dst < stop; dst += 16, src += 16) std::memcpy(dst, src, 16);
  } else if (distance >= 8) {
    std::memcpy(dst, src, 8);
    std::memcpy(dst + 8, src + 8, 8);
    for (dst += 16, src += 16; dst < stop; dst += 8, src += 8) std::memcpy(dst, src, 8);
  } else if (distance == 1) {
    const uint64_t run = 0x0101010101010101ull * *src;
    do {
      std::memcpy(dst, &run, 8);
      dst += 8;
    } while (dst < stop);
  } else {
    // 2 to 7: the first eight bytes from nearer sources that already hold
    // them, then eight at a time from a multiple of the distance that is 8
    // or more back.
    dst[0] = src[0];
    dst[1] = src[1];
    dst[2] = src[2];
    dst[3] = src[3];
    std::memcpy(dst + 4, dst + kFourFrom[distance], 4);
    src = dst + 8 - kWidened[distance];
    dst += 8;
    while (dst < stop) {
      std::memcpy(dst, src, 8);
      dst += 8;
      src += 8;
    }
  }
}

// Gamma numbers of up to six bit pairs, decoded from the next twelve bits at
// once: the bits they take in the low byte (a shift count as it stands) and
// the number in the high byte; where no continuation bit among them is 0, a
// low byte of 0 and the number so far (64 or more). Built before the program starts into zeroed memory: as
// constant data the table would add its 8 KB to the stub's file. An entry of
// 0 (a decode before the table is built) has the bits read pair by pair.
constexpr uint32_t kGammaPeekBits = 12;
constexpr uint32_t kGammaPeekPairs = kGammaPeekBits / 2;

struct GammaTable {
  uint16_t entry[1u << kGammaPeekBits];
  GammaTable() {
    for (uint32_t peek = 0; peek < (1u << kGammaPeekBits); ++peek) {
      uint32_t number = 1;
      uint32_t taken = 0;
      for (uint32_t pair = 0; pair < kGammaPeekPairs && taken == 0; ++pair) {
        const uint32_t bits = (peek >> (kGammaPeekBits - 2 - 2 * pair)) & 3;
        number = (number << 1) | (bits >> 1);
        if ((bits & 1) == 0) taken = 2 * (pair + 1);
      }
      entry[peek] = static_cast<uint16_t>(number << 8 | taken);
    }
  }
};

const GammaTable kGammaTable;

}  // namespace

void CopyExact(uint8_t* dst, uint32_t distance, uint32_t length) {
  const uint8_t* src = dst - distance;
  if (distance >= length) {
    std::memcpy(dst, src, length);
  } else if (distance == 1) {
    std::memset(dst, *src, length);
  } else {
    for (uint32_t i = 0; i < length; ++i) dst[i] = src[i];
  }
}

void ChecksumFolder::Fold(const uint8_t* data, uint32_t count) {
  uint32_t folding = sum;
  for (; count != 0; --count, data += 4) MixChecksum(&folding, ReadLittle32(data));
  sum = folding;
}

uint32_t ChecksumFolder::Sum(uint64_t total, const uint8_t* tail) const {
  if (total < 4) return 0;
  uint32_t sum = this->sum;
  if (total % 4 != 0) MixChecksum(&sum, ReadLittle32(tail - 4));
  return sum;
}

// Between the loops the stream's place is a position: `p` counts the bits
// taken since `words`, the first word of the buffer still needed, and a peek
// gives the 64 bits from there on, the next one highest, of which at least 33
// are the stream's.

// The 64 bits of the two words at `at`, the first one's highest bit first.
[[gnu::always_inline]] inline uint64_t PeekWords(const uint8_t* at) {
  const uint64_t two = ReadLittle32(at) | static_cast<uint64_t>(ReadLittle32(at + 4)) << 32;
  return two << 32 | two >> 32;  // one load and a rotation
}

// The checked loop's: the word after the last whole one of the buffer reads
// as zeros (whether the bits are there is checked apart).
inline uint64_t PeekChecked(const uint8_t* words, uint64_t word_count, uint64_t p) {
  const uint64_t k = p >> 5;
  const uint8_t* at = words + k * 4;
  const uint64_t second = k + 1 < word_count ? ReadLittle32(at + 4) : 0;
  return ((static_cast<uint64_t>(ReadLittle32(at)) << 32) | second) << (p & 31);
}

// The top n bits of a peek (n from 0 to 32).
inline uint32_t TopBits(uint64_t peek, uint32_t n) { return static_cast<uint32_t>((peek >> (63 - n)) >> 1); }

// Asks the source for more: one that is not held whole keeps the word holding
// bit p and reads more after it.
#define RQ_REFILL()                                                    \
  do {                                                                 \
    const uint8_t* keep_ = words + (p >> 5) * 4;                       \
    if (!in.Refill(&keep_, &end)) return DecodeStatus::kMalformed;     \
    words = keep_;                                                     \
    p &= 31;                                                           \
    word_count = static_cast<uint64_t>(end - words) / 4;               \
  } while (0)

// The checked loop's: at least n more bits in whole words, or the stream is
// short.
#define RQ_NEED(n)                                                      \
  do {                                                                  \
    if (p + (n) > word_count * 32) {                                    \
      RQ_REFILL();                                                      \
      if (p + (n) > word_count * 32) return DecodeStatus::kMalformed;   \
    }                                                                   \
  } while (0)

// Takes n bits (1 to 32) that RQ_NEED made sure of.
#define RQ_TAKE(n) (p += (n), TopBits(PeekChecked(words, word_count, p - (n)), (n)))

// Makes room for n more bytes at pos, or fails the stream. A whole output has
// no more room than its capacity; a streamed one moves on to its next window.
// Literals may be written below literal_limit, which follows the capacity once
// a literal format is set.
#define RQ_ROOM(n)                                                          \
  do {                                                                      \
    if (out.capacity - pos < (n)) {                                         \
      if (!out.MakeRoom(&pos, (n))) return DecodeStatus::kMalformed;        \
      if (literal_limit != 0) literal_limit = out.capacity;                 \
    }                                                                       \
  } while (0)

// A gamma number: 1, then data bit and continuation bit pairs. More than 31
// data bits would not fit in 32 bits. Where twelve bits are at hand (HAVE12)
// the first six pairs come from the table on those bits, PEEK12; SKIP(n)
// moves on by n bits, PAIR takes each pair after the table's, FAIL gives up.
#define RQ_GAMMA(var, HAVE12, PEEK12, SKIP, PAIR, FAIL)                         \
  do {                                                                          \
    uint32_t gamma_ = 1;                                                        \
    if (HAVE12) {                                                               \
      const uint32_t peek_ = kGammaTable.entry[PEEK12];                         \
      if ((peek_ & 0xFF) != 0) {                                                \
        SKIP(peek_ & 0xFF);                                                     \
        (var) = peek_ >> 8;                                                     \
        break;                                                                  \
      }                                                                         \
      if (peek_ != 0) {                                                         \
        SKIP(kGammaPeekBits);                                                   \
        gamma_ = peek_ >> 8;                                                    \
      }                                                                         \
    }                                                                           \
    for (;;) {                                                                  \
      uint32_t pair_;                                                           \
      PAIR(pair_);                                                              \
      if (gamma_ & 0x80000000u) FAIL;                                           \
      gamma_ = (gamma_ << 1) | (pair_ >> 1);                                    \
      if ((pair_ & 1) == 0) break;                                              \
    }                                                                           \
    (var) = gamma_;                                                             \
  } while (0)

// The fast loop reads from a register: `bits` holds the stream's next 64 bits
// after a refill, the next one highest, of which the first `avail` (below 64)
// come from the words before `next_word`. A refill puts the 64 bits from
// next_word on in behind those `avail`: where they overlap bits already there
// they are the same bits, so an OR does, and a word is due when fewer than 32
// are left. No branch: whether a word is due changes from token to token and
// would be guessed wrong often.
#define RQ_FAST_SKIP(n) \
  do {                  \
    bits <<= (n);       \
    avail -= (n);       \
  } while (0)
#define RQ_FAST_REFILL()                            \
  do {                                              \
    bits |= PeekWords(next_word) >> avail;          \
    next_word += ((63 - avail) >> 5) << 2;          \
    avail |= 32;                                    \
  } while (0)
#define RQ_FAST_PAIR(pair)                             \
  do {                                                 \
    if (avail < 2) RQ_FAST_REFILL();                   \
    (pair) = static_cast<uint32_t>(bits >> 62);        \
    RQ_FAST_SKIP(2);                                   \
  } while (0)
#define RQ_CHECKED_SKIP(n) (p += (n))
#define RQ_CHECKED_PEEK12() TopBits(PeekChecked(words, word_count, p), kGammaPeekBits)
#define RQ_CHECKED_PAIR(pair) \
  do {                        \
    RQ_NEED(2);               \
    (pair) = RQ_TAKE(2);      \
  } while (0)

// Both loops read the tokens of the table in payload/pack_format.h, and
// test its prefixes a bit at a time in this order: literal (1), match (0 1),
// then short (0 0 0) or byte code (0 0 1). The fast loop also counts a
// literal by its first bit. A table of another shape needs other loops.
static_assert(pack::kLiteralCode.prefix == 0b1 && pack::kLiteralCode.width == 1, "literal: 1");
static_assert(pack::kMatchCode.prefix == 0b01 && pack::kMatchCode.width == 2, "match: 0 1");
static_assert(pack::kShortCode.prefix == 0b000 && pack::kShortCode.width == 3, "short: 0 0 0");
static_assert(pack::kByteCode.prefix == 0b001 && pack::kByteCode.width == 3, "byte code: 0 0 1");
constexpr uint32_t kMatchBit = pack::kMatchCode.width - 1;  // 1: match, 0: short or byte code
constexpr uint32_t kGroupBit = pack::kShortCode.width - 1;  // 0: short, 1: byte code

constexpr uint32_t LowMask(uint32_t n) { return (1u << n) - 1; }

// The fast loop's register: its bit `index` places after the next one, and
// the n-bit field that starts `at` bits after it.
inline uint32_t FastBit(uint64_t bits, uint32_t index) { return static_cast<uint32_t>(bits >> (63 - index)) & 1; }
inline uint32_t FastField(uint64_t bits, uint32_t at, uint32_t n) {
  return static_cast<uint32_t>(bits >> (64 - at - n)) & LowMask(n);
}

// The checked loop reads a token's first kHeadBits bits at once: every prefix
// and all the fields of a token without gamma numbers.
constexpr uint32_t kHeadBits = pack::kEndMarkerBits;
inline bool HasCode(uint32_t head, pack::TokenCode code) { return head >> (kHeadBits - code.width) == code.prefix; }
inline uint32_t HeadBit(uint32_t head, uint32_t index) { return (head >> (kHeadBits - 1 - index)) & 1; }

// A near copy: one byte from 1 to 14 back, in both loops.
inline void NearCopy(uint8_t* output, uint32_t pos, uint32_t distance) {
  output[pos] = output[pos - distance];
}

// What the two loops hand each other.
struct FastState {
  uint64_t p;  // bits taken since `words`
  uint32_t pos;
  uint32_t last_offset;
  uint32_t offset_bits;
  uint32_t literal_width;
  uint32_t literal_base;
  uint32_t folded;  // TokenOutput's, and its checksum's sum
  uint32_t sum;
  // A match the fast loop has read but leaves to the output to copy.
  uint64_t far_distance;
  uint64_t far_length;
};

enum class FastEnd {
  kChecked,    // near an end, or a token the checked loop takes
  kFarCopy,    // far_distance and far_length to copy through the output
  kMalformed,  // a fault the stream cannot be decoded past
};

// The fast loop: tokens read and write without checks while next_word is at
// most `input_stop` and pos at most `output_stop`, and only a match's own
// distance and length are looked at. The rare tokens (raw runs, format and
// width changes, the end marker) and short matches behind the window are left
// to the checked loop before anything of them is taken.
// It follows the token table of payload/pack_format.h (the static_asserts
// above pin the prefixes it tests bit by bit). Pinned by the unit tests of
// tests/unit/payload/pack_decoder_test.cpp, TokensAmidALongStreamDecodeAsTheySay
// and FaultsAmidALongStreamAreRefused above all, which put each token where
// this loop takes it; and by the pack_decoder fuzz target, which compares it
// with the plain decoder of tests/reference written apart from the table.
// Speed-gated: bench/run.sh with RQ_BENCH_DECODER_THEN (decoder_ab).
FastEnd FastTokens(const uint8_t* words, const uint8_t* input_stop, uint8_t* output, uint32_t output_stop,
                   uint32_t capacity, FastState& s) {
  uint32_t pos = s.pos;
  uint32_t last_offset = s.last_offset;
  const uint32_t offset_bits = s.offset_bits;
  const uint32_t offset_shift = 64 - offset_bits;  // 33 to 63
  const uint32_t literal_shift = 64 - s.literal_width;
  const uint32_t literal_step = 1 + s.literal_width;
  const uint32_t literal_base = s.literal_base;
  const uint32_t copy_limit = capacity - kCopySpill;
  const uint8_t* next_word = words + (s.p >> 5) * 4 + 4;
  uint32_t avail = 32 - static_cast<uint32_t>(s.p & 31);
  uint64_t bits = PeekWords(next_word - 4) << (s.p & 31);
  FastEnd end = FastEnd::kChecked;
  uint32_t folded = s.folded;
  uint32_t sum = s.sum;
  // Leaves with `end`, handing back the bits not yet taken: the last `avail`
  // of the words before next_word.
#define RQ_FAST_END(why)                                           \
  do {                                                             \
    end = (why);                                                   \
    goto done;                                                     \
  } while (0)
  while (next_word <= input_stop && pos <= output_stop) {
    RQ_FAST_REFILL();

    // 1: literal, taken without a branch: literals and other tokens come in
    // no order a guess would find. Its byte is written whatever the token
    // (the next write goes to the same place) and kept if it is a literal;
    // the bits it takes are 0 if not. A literal after it goes round again,
    // which comes far less often.
    {
      const uint32_t literal = FastBit(bits, 0);
      output[pos] = static_cast<uint8_t>(((bits << pack::kLiteralCode.width) >> literal_shift) + literal_base);
      pos += literal;
      RQ_FAST_SKIP(literal_step & (0 - literal));
    }
    if (FastBit(bits, 0)) continue;

    if (FastBit(bits, kMatchBit)) {  // 0 1: repeat match or long match
      RQ_FAST_SKIP(pack::kMatchCode.width);
      uint32_t selector;
      RQ_GAMMA(selector, true, static_cast<uint32_t>(bits >> (64 - kGammaPeekBits)), RQ_FAST_SKIP, RQ_FAST_PAIR,
               RQ_FAST_END(FastEnd::kMalformed));
      // Repeat or long match without a branch on which: half the matches
      // are each, in no order a guess would find. Masks rather than
      // conditions, which the compiler would turn into jumps.
      RQ_FAST_REFILL();
      const uint64_t long_mask =
          0 - static_cast<uint64_t>((pack::kRepeatSelector - static_cast<uint64_t>(selector)) >> 63);
      const uint32_t low_bits = offset_bits & static_cast<uint32_t>(long_mask);
      const uint32_t low = static_cast<uint32_t>(bits >> offset_shift);  // used by a long match only
      RQ_FAST_SKIP(low_bits);
      const uint64_t far = (static_cast<uint64_t>(selector - pack::kLongSelectorBase) << offset_bits) | low;
      const uint64_t distance = last_offset ^ ((far ^ last_offset) & long_mask);
      RQ_FAST_REFILL();
      uint32_t gamma_length;
      RQ_GAMMA(gamma_length, true, static_cast<uint32_t>(bits >> (64 - kGammaPeekBits)), RQ_FAST_SKIP,
               RQ_FAST_PAIR, RQ_FAST_END(FastEnd::kMalformed));
      if (distance == 0) RQ_FAST_END(FastEnd::kMalformed);
      // The checksum takes three words beside each match's own chain of
      // steps, as long as three are whole; the words it falls behind by are
      // taken after the loop, still in the cache. Streams write more than 12
      // bytes per match on average, so the branch nearly always goes one way.
      if (pos - folded >= 12) {
        MixChecksum(&sum, ReadLittle32(output + folded));
        MixChecksum(&sum, ReadLittle32(output + folded + 4));
        MixChecksum(&sum, ReadLittle32(output + folded + 8));
        folded += 12;
      }
      const uint64_t length = gamma_length + (pack::LongMatchBonus(distance) & long_mask);
      last_offset = static_cast<uint32_t>(distance);
      if (distance > pos || length > copy_limit - pos) {
        // Behind the window or near its end: exactly, or through the output.
        if (distance > pos || length > capacity - pos) {
          s.far_distance = distance;
          s.far_length = length;
          RQ_FAST_END(FastEnd::kFarCopy);
        }
        CopyExact(output + pos, static_cast<uint32_t>(distance), static_cast<uint32_t>(length));
      } else {
        CopyWide(output + pos, static_cast<uint32_t>(distance), static_cast<uint32_t>(length));
      }
      pos += static_cast<uint32_t>(length);
      continue;
    }

    if (FastBit(bits, kGroupBit) == (pack::kShortCode.prefix & 1)) {
      // 0 0 0: short match (end marker and width change go on below)
      const uint32_t offset = FastField(bits, pack::kShortCode.width, pack::kShortOffsetBits);
      if (offset == 0 || offset > pos) break;  // behind the window: the checked loop asks the output
      const uint32_t length =
          FastField(bits, pack::kShortCode.width + pack::kShortOffsetBits, pack::kShortFieldBits) +
          pack::kShortMatchMinLength;
      RQ_FAST_SKIP(pack::kShortTokenBits);
      last_offset = offset;
      CopyWide(output + pos, offset, length);
      pos += length;
      continue;
    }

    // 0 0 1: zero byte, near copy (raw run and literal format go on below)
    const uint32_t code = FastField(bits, pack::kByteCode.width, pack::kByteCodeBits);
    if (code == pack::kControlByteCode) break;
    if (code == pack::kZeroByteCode) {
      output[pos] = 0;
    } else {
      const uint32_t distance = code - pack::kNearCopyCodeBase;
      if (distance > pos) RQ_FAST_END(FastEnd::kMalformed);
      NearCopy(output, pos, distance);
    }
    RQ_FAST_SKIP(pack::kByteTokenBits);
    ++pos;
  }
done:
#undef RQ_FAST_END
  s.p = static_cast<uint64_t>(next_word - words) * 8 - avail;
  s.pos = pos;
  s.last_offset = last_offset;
  s.folded = folded;
  s.sum = sum;
  return end;
}

DecodeStatus DecodeTokens(const uint8_t* next, const uint8_t* end, TokenSource& in, TokenOutput& out) {
  if (end - next < static_cast<std::ptrdiff_t>(pack::kStreamHeaderSize)) return DecodeStatus::kNotAStream;
  if (next[0] != pack::kMagic0 || next[1] != pack::kMagic1) return DecodeStatus::kNotAStream;
  const uint32_t size = ReadLittle32(next + pack::kStreamSizeAt);
  const uint32_t checksum = ReadLittle32(next + pack::kStreamChecksumAt);

  const uint8_t* words = next + pack::kStreamHeaderSize;
  uint64_t word_count = static_cast<uint64_t>(end - words) / 4;
  uint64_t p = 0;

  uint8_t* const output = out.window;
  uint32_t pos = 0;
  uint32_t last_offset = 1;
  uint32_t offset_bits = pack::kInitialOffsetBits;
  uint32_t literal_width = 8;
  uint32_t literal_base = 0;
  // Literals may be written below this position; 0 until the first literal
  // format change, so that one comparison covers both the capacity and a
  // literal that comes before any format.
  uint32_t literal_limit = 0;

  for (;;) {
    // The fast loop, while the stream's buffer holds more than the longest
    // token and the window has room for the widest write. A literal format
    // is set before it runs, and only the checked loop changes it.
    if ((p >> 5) + kFastWords > word_count) RQ_REFILL();
    if (literal_limit != 0 && (p >> 5) + kFastWords <= word_count && out.capacity - pos >= kFastOutput) {
      uint32_t output_stop = out.capacity - kFastOutput;
      if (output_stop - pos > kFoldStep) output_stop = pos + kFoldStep;
      FastState s{p, pos, last_offset, offset_bits, literal_width, literal_base, out.folded, out.folder.sum, 0, 0};
      const FastEnd fast = FastTokens(words, end - kFastWords * 4, output, output_stop, out.capacity, s);
      p = s.p;
      pos = s.pos;
      last_offset = s.last_offset;
      out.folded = s.folded;
      out.folder.sum = s.sum;
      if (fast == FastEnd::kMalformed) return DecodeStatus::kMalformed;
      if (fast == FastEnd::kFarCopy) {
        // Behind the window or past its end: through the output when it can
        // serve it.
        if (!out.FarCopy(&pos, s.far_distance, s.far_length)) return DecodeStatus::kMalformed;
        literal_limit = out.capacity;
        continue;
      }
      out.FoldTo(pos);
    }

    // The checked loop: one token, every read and write checked. It follows
    // the token table of payload/pack_format.h; pinned by the same tests as
    // the fast loop, and by tests/unit/payload/pack_decoder_test.cpp's
    // MalformedStreamsReturnZero and StopsAtTheSourceLengthAndTheCapacity,
    // whose streams end where only this loop reads. Every token is followed by at
    // least the 12-bit end marker, and the end marker is the longest of the
    // short tokens: a token may always ask for 12 bits, and then needs no
    // further check for literals, short matches, near copies and zero bytes.
    RQ_NEED(kHeadBits);
    const uint32_t head = TopBits(PeekChecked(words, word_count, p), kHeadBits);

    if (HasCode(head, pack::kLiteralCode)) {
      if (pos >= literal_limit) {
        if (literal_limit == 0) return DecodeStatus::kMalformed;  // no literal format yet
        RQ_ROOM(1);
      }
      p += pack::kLiteralCode.width;
      const uint32_t value = RQ_TAKE(literal_width);
      output[pos++] = static_cast<uint8_t>(value + literal_base);
      continue;
    }

    if (HasCode(head, pack::kMatchCode)) {  // repeat match or long match
      p += pack::kMatchCode.width;
      uint32_t selector;
      RQ_GAMMA(selector, p + kGammaPeekBits <= word_count * 32, RQ_CHECKED_PEEK12(), RQ_CHECKED_SKIP,
               RQ_CHECKED_PAIR, return DecodeStatus::kMalformed);
      uint64_t distance = last_offset;
      if (selector >= pack::kLongSelectorBase) {
        RQ_NEED(offset_bits);
        const uint32_t low = RQ_TAKE(offset_bits);
        distance = (static_cast<uint64_t>(selector - pack::kLongSelectorBase) << offset_bits) | low;
      }
      uint32_t gamma_length;
      RQ_GAMMA(gamma_length, p + kGammaPeekBits <= word_count * 32, RQ_CHECKED_PEEK12(), RQ_CHECKED_SKIP,
               RQ_CHECKED_PAIR, return DecodeStatus::kMalformed);
      if (distance == 0) return DecodeStatus::kMalformed;
      uint64_t length = gamma_length;
      if (selector >= pack::kLongSelectorBase) {
        length += pack::LongMatchBonus(distance);
        last_offset = static_cast<uint32_t>(distance);
      }
      if (distance > pos || length > out.capacity - pos) {
        if (!out.FarCopy(&pos, distance, length)) return DecodeStatus::kMalformed;
        if (literal_limit != 0) literal_limit = out.capacity;
        continue;
      }
      CopyExact(output + pos, static_cast<uint32_t>(distance), static_cast<uint32_t>(length));
      pos += static_cast<uint32_t>(length);
      continue;
    }

    if (HasCode(head, pack::kShortCode)) {  // short match, end marker, offset width
      p += pack::kShortTokenBits;
      const uint32_t offset = (head >> pack::kShortFieldBits) & LowMask(pack::kShortOffsetBits);
      const uint32_t field = head & LowMask(pack::kShortFieldBits);
      if (offset != 0) {
        const uint32_t length = field + pack::kShortMatchMinLength;
        last_offset = offset;
        if (offset > pos || length > out.capacity - pos) {
          if (!out.FarCopy(&pos, offset, length)) return DecodeStatus::kMalformed;
          if (literal_limit != 0) literal_limit = out.capacity;
          continue;
        }
        CopyExact(output + pos, offset, length);
        pos += length;
        continue;
      }
      if (field == 0) break;  // end marker
      const uint32_t width_bits = field + pack::kWidthFieldBase;
      RQ_NEED(width_bits);
      const uint32_t width = RQ_TAKE(width_bits);
      if (width == 0 || width > pack::kMaxOffsetBits) return DecodeStatus::kMalformed;
      offset_bits = width;
      continue;
    }

    // kByteCode, the one left: zero byte, near copy, raw run, literal format change
    p += pack::kByteTokenBits;
    const uint32_t code = (head >> (kHeadBits - pack::kByteTokenBits)) & LowMask(pack::kByteCodeBits);
    if (code == pack::kZeroByteCode) {
      RQ_ROOM(1);
      output[pos++] = 0;
    } else if (code != pack::kControlByteCode) {
      // A window moved on keeps far more than 14 bytes behind it, so a near
      // copy reaches behind the window only at the output's start.
      const uint32_t distance = code - pack::kNearCopyCodeBase;
      RQ_ROOM(1);
      if (distance > pos) return DecodeStatus::kMalformed;
      NearCopy(output, pos, distance);
      ++pos;
    } else if (HeadBit(head, pack::kByteTokenBits) == pack::kRawRunFlag) {
      // raw run: 256 bytes at a time, while a 1 bit follows
      p += 1;
      uint32_t more;
      do {
        RQ_ROOM(pack::kRawRunLength);
        uint8_t* dst = output + pos;
        for (uint32_t i = 0; i < pack::kRawRunLength / 4; ++i) {
          RQ_NEED(32);
          const uint32_t four = RQ_TAKE(32);
          dst[0] = static_cast<uint8_t>(four >> 24);
          dst[1] = static_cast<uint8_t>(four >> 16);
          dst[2] = static_cast<uint8_t>(four >> 8);
          dst[3] = static_cast<uint8_t>(four);
          dst += 4;
        }
        pos += pack::kRawRunLength;
        RQ_NEED(1);
        more = RQ_TAKE(1);
      } while (more == pack::kRawRunMore);
    } else {  // literal format change
      p += 2;
      if (HeadBit(head, pack::kByteTokenBits + 1) == pack::kEightBitLiterals) {
        literal_width = 8;
        literal_base = 0;
      } else {
        literal_width = 7;
        RQ_NEED(8);
        literal_base = RQ_TAKE(8);
      }
      literal_limit = out.capacity;
    }
  }

  const int64_t total = out.Complete(pos);
  if (total != size) return DecodeStatus::kMalformed;
  if (checksum == 0) return DecodeStatus::kWhole;
  out.FoldTo(pos);
  return out.folder.Sum(static_cast<uint64_t>(total), output + pos) == checksum ? DecodeStatus::kWhole
                                                                                 : DecodeStatus::kChecksumMismatch;
}

#undef RQ_CHECKED_PAIR
#undef RQ_CHECKED_SKIP
#undef RQ_CHECKED_PEEK12
#undef RQ_FAST_PAIR
#undef RQ_FAST_REFILL
#undef RQ_FAST_SKIP
#undef RQ_GAMMA
#undef RQ_ROOM
#undef RQ_TAKE
#undef RQ_NEED
#undef RQ_REFILL

namespace {

// The whole source in one buffer: nothing to refill.
class WholeSource final : public TokenSource {
 public:
  bool Refill(const uint8_t**, const uint8_t**) override { return true; }
};

// The whole output in the caller's buffer: the window is the buffer, and there
// is nothing beyond or behind it.
class WholeOutput final : public TokenOutput {
 public:
  WholeOutput(uint8_t* output, uint32_t size) {
    window = output;
    capacity = size;
  }
  bool MakeRoom(uint32_t*, uint32_t) override { return false; }
  bool FarCopy(uint32_t*, uint64_t, uint64_t) override { return false; }
  int64_t Complete(uint32_t pos) override {
    written = pos;
    return pos;
  }
  uint32_t written = 0;
};

}  // namespace
}  // namespace decoder

DecodeStatus DecodePackStreamStatus(const uint8_t* source, uint32_t source_length, uint8_t* output,
                                    uint32_t output_capacity) {
  if (source == nullptr || output == nullptr) return DecodeStatus::kNotAStream;
  decoder::WholeSource in;
  decoder::WholeOutput out(output, output_capacity);
  const DecodeStatus status = decoder::DecodeTokens(source, source + source_length, in, out);
  if (status == DecodeStatus::kWhole && out.written != output_capacity) return DecodeStatus::kMalformed;
  return status;
}

uint32_t DecodePackStream(const uint8_t* source, uint32_t source_length, uint8_t* output,
                          uint32_t output_capacity) {
  if (source == nullptr || output == nullptr) return 0;
  decoder::WholeSource in;
  decoder::WholeOutput out(output, output_capacity);
  return decoder::DecodeTokens(source, source + source_length, in, out) == DecodeStatus::kWhole ? out.written : 0;
}

bool DecodePackStreamWhole(const uint8_t* source, uint32_t source_length, uint8_t* output,
                           uint32_t output_capacity) {
  return DecodePackStreamStatus(source, source_length, output, output_capacity) == DecodeStatus::kWhole;
}

uint32_t PackChecksum(const uint8_t* data, uint32_t size) {
  if (data == nullptr) return 0;
  decoder::ChecksumFolder folder;
  folder.Fold(data, size / 4);
  return folder.Sum(size, data + size);
}

}  // namespace rq
