/*
 * Tests the pack stream decoder and its checksum through three entry points: one returns the
 * decoded size or 0, one a yes or no, one a status. Streams come from a known byte sequence, from
 * TokenWriter, which writes single tokens even when they make no sense, or from StreamComposer,
 * which also tracks the bytes its tokens stand for. Good streams are compared with those bytes,
 * and damaged ones must be refused without a write past the capacity. Some tests place the same
 * kinds of token amid long streams, because the decoder takes a faster path away from the ends.
 */
#include "payload/pack_decoder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "tests/unit/payload/token_writer.h"

namespace rq {
namespace {

using test::Bytes;
using test::StreamComposer;
using test::TokenWriter;

// Other tests patch this stream by position: the magic is in bytes 0 and 1, and the checksum in
// bytes 6 to 9, low byte first. The checksum is zero here, which the decoder takes as nothing to
// verify.
const std::vector<uint8_t> kAbcStream = {0x4A, 0x43, 0x09, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                         0x00, 0x56, 0x6C, 0xD8, 0x20, 0x00, 0x00, 0x03, 0x36};

struct Decoded {
  uint32_t result;
  std::string output;  // the whole capacity, decoded or not
};

// Decodes into a buffer of exactly `capacity` bytes, so that AddressSanitizer
// sees any write past it; unwritten bytes read as '~'.
Decoded Decode(const std::string& stream, uint32_t capacity) {
  // The source is copied to its exact size too, so a read past the stream's end also shows up
  // under AddressSanitizer.
  std::vector<uint8_t> source(stream.begin(), stream.end());
  std::vector<uint8_t> out(capacity, '~');
  uint32_t result = DecodePackStream(source.data(), static_cast<uint32_t>(source.size()),
                                     out.data(), capacity);
  // Returns the whole buffer, not just the decoded part, so a test can check which bytes stayed
  // '~'.
  return {result, std::string(out.begin(), out.end())};
}

std::string AsString(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

TEST(PackDecoder, DecodesTheAbcExample) {
  Decoded d = Decode(AsString(kAbcStream), 9);
  EXPECT_EQ(d.result, 9u);
  EXPECT_EQ(d.output, "abcabcabc");
}

TEST(PackDecoder, TestWriterSpellsTheAbcExampleBitForBit) {
  // Checks the test's own writer against the one stream known byte for byte.
  StreamComposer c;
  c.LiteralFormat(8);
  c.Literals("abc");
  // The composer's length leaves out the bonus for the offset: at offset 3 a length of 2 copies 2
  // + 4 = 6 bytes, which with the three literals makes nine.
  c.LongMatch(3, 2);
  c.End();
  EXPECT_EQ(c.Stream(), AsString(kAbcStream));
  EXPECT_EQ(AsString(c.expected()), "abcabcabc");
}

TEST(PackDecoder, ChecksumIsVerified) {
  std::string good = AsString(kAbcStream);
  // These are the bytes of 0xE0ECECE3, the sum KnownValues gives for "abcabcabc", low byte first.
  good.replace(6, 4, "\xE3\xEC\xEC\xE0");
  EXPECT_EQ(Decode(good, 9).result, 9u);

  std::string bad = good;
  bad[6] = '\xE4';
  Decoded d = Decode(bad, 9);
  EXPECT_EQ(d.result, 0u);
  EXPECT_EQ(d.output, "abcabcabc");  // the decoded bytes stay
}

// Input shorter than one 4-byte word sums to 0. When the length is no multiple of four, the last
// word is taken from the end and overlaps the one before, so the tail counts without a read past
// the data.
TEST(PackChecksum, KnownValues) {
  struct Case {
    const char* data;
    uint32_t sum;
  } cases[] = {
      {"abcd", 0xACA5A6A2u},
      {"ab", 0},
      {"abc", 0},
      {"abcabcabc", 0xE0ECECE3u},
      {"abcdefgh", 0xC5C3C1CCu},
      {"abcdefghij", 0xE4FFFAFCu},  // words at 0, 4 and 6
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PackChecksum(reinterpret_cast<const uint8_t*>(c.data),
                           static_cast<uint32_t>(std::strlen(c.data))),
              c.sum)
        << c.data;
  }
}

TEST(PackDecoder, EndRightAfterFormatDecodesToNothing) {
  StreamComposer c;
  c.LiteralFormat(8);
  c.End();
  uint8_t out[1] = {'~'};
  std::string s = c.Stream();
  // A result of 0 means both an empty stream and a refused one; only the call below, with capacity
  // 0, shows that this stream is good.
  EXPECT_EQ(DecodePackStream(reinterpret_cast<const uint8_t*>(s.data()), s.size(), out, 1), 0u);
  EXPECT_TRUE(DecodePackStreamWhole(reinterpret_cast<const uint8_t*>(s.data()), s.size(), out, 0));
  EXPECT_EQ(out[0], '~');
}

TEST(PackDecoder, RepeatBeforeAnyMatchUsesOffsetOne) {
  StreamComposer c;
  c.LiteralFormat(8);
  c.Literal('x');
  // No match has set an offset yet, so the repeat falls back to 1 and copies the 'x' three times.
  c.Repeat(3);
  c.End();
  Decoded d = Decode(c.Stream(), 4);
  EXPECT_EQ(d.result, 4u);
  EXPECT_EQ(d.output, "xxxx");
}

TEST(PackDecoder, NearCopyKeepsTheLastOffset) {
  StreamComposer c;
  c.LiteralFormat(8);
  c.Literals("abcd");
  c.ShortMatch(4, 2);  // abcd ab
  c.NearCopy(1);       // b
  // Had the near copy replaced the remembered offset 4 with its own 1, this would yield "bb"
  // instead of "da".
  c.Repeat(2);         // from offset 4 again: d a
  c.End();
  ASSERT_EQ(AsString(c.expected()), "abcdabbda");
  Decoded d = Decode(c.Stream(), 9);
  EXPECT_EQ(d.result, 9u);
  EXPECT_EQ(d.output, "abcdabbda");
}

TEST(PackDecoder, SevenBitLiteralsAddTheirBaseButZeroAndRawBytesDoNot) {
  TokenWriter w;
  w.LiteralFormatToken(7, 200);
  // The base is added modulo 256: 300 - 256 = 44, which is the 0x2C in the expected string.
  w.LiteralToken(100, 7);  // 200 + 100 wraps to 44
  w.CodeToken(1);          // zero byte
  std::vector<uint8_t> raw(256);
  for (int i = 0; i < 256; ++i) raw[i] = static_cast<uint8_t>(255 - i);
  // Holds each byte value once, so adding the base to raw bytes by mistake would show.
  w.RawRunToken(raw);
  // Literal 0 gives the base itself, 200 or 0xC8, which shows that the format outlives the raw
  // run.
  w.LiteralToken(0, 7);
  w.EndToken();
  // The explicit lengths matter: a zero byte built from a plain C string would be dropped.
  std::string expected = std::string("\x2C", 1) + std::string(1, '\0') + AsString(raw) + "\xC8";
  Decoded d = Decode(w.Stream(static_cast<uint32_t>(expected.size()), 0), expected.size());
  EXPECT_EQ(d.result, expected.size());
  EXPECT_EQ(d.output, expected);
}

TEST(PackDecoder, RawRunContinues) {
  // Three blocks of 256 bytes, so the run has to carry on past its first block.
  std::vector<uint8_t> raw(768);
  for (size_t i = 0; i < raw.size(); ++i) raw[i] = static_cast<uint8_t>(i * 7 + 3);
  StreamComposer c;
  c.LiteralFormat(8);
  c.Literal('q');  // puts the run off the word boundaries
  c.RawRun(raw);
  // Checks that the decoder finds the next token at the right bit after the run.
  c.Literal('z');
  c.End();
  Decoded d = Decode(c.Stream(), c.expected().size());
  EXPECT_EQ(d.result, c.expected().size());
  EXPECT_EQ(d.output, AsString(c.expected()));
}

// A long match of gamma length 2 at each offset copies 2 plus the offset's bonus.
class LongMatchBonus : public testing::TestWithParam<std::pair<uint32_t, uint32_t>> {};

TEST_P(LongMatchBonus, CopiesLengthPlusBonus) {
  const uint32_t offset = GetParam().first;
  const uint32_t copied = GetParam().second;
  TokenWriter w;
  std::string expected;
  w.LiteralFormatToken(8, 0);
  for (uint32_t i = 0; i < offset; ++i) {
    // The i / 256 term keeps the pattern from repeating every 256 bytes, so a copy from an offset
    // wrong by 256 does not match by chance.
    uint8_t b = static_cast<uint8_t>(i * 131 + i / 256);
    w.LiteralToken(b, 8);
    expected.push_back(static_cast<char>(b));
  }
  // With an 8-bit low part, offset 639 is split into high 2 and low 127, as 2 * 256 + 127 = 639.
  w.LongMatchToken(offset >> 8, offset & 0xFF, 8, 2);
  // Copies byte by byte from the growing string, so an offset shorter than the length repeats its
  // own output: offset 1 gives six equal bytes.
  for (uint32_t i = 0; i < copied; ++i) expected.push_back(expected[expected.size() - offset]);
  w.EndToken();
  Decoded d = Decode(w.Stream(static_cast<uint32_t>(expected.size()), 0), expected.size());
  EXPECT_EQ(d.result, expected.size());
  EXPECT_EQ(d.output, expected);
}

// The pairs sit on both sides of each step: the bonus is 4 up to offset 127, 0 up to 638, 1 up to
// 14334, 2 up to 65535 and 3 from 65536.
INSTANTIATE_TEST_SUITE_P(Offsets, LongMatchBonus,
                         testing::Values(std::make_pair(1u, 6u), std::make_pair(127u, 6u),
                                         std::make_pair(128u, 2u), std::make_pair(638u, 2u),
                                         std::make_pair(639u, 3u), std::make_pair(14334u, 3u),
                                         std::make_pair(14335u, 4u), std::make_pair(65535u, 4u),
                                         std::make_pair(65536u, 5u)));

TEST(PackDecoder, OffsetWidthChangeShiftsTheHighPart) {
  TokenWriter w;
  std::string expected;
  w.LiteralFormatToken(8, 0);
  for (int i = 0; i < 600; ++i) {
    uint8_t b = static_cast<uint8_t>(i % 251);
    w.LiteralToken(b, 8);
    expected.push_back(static_cast<char>(b));
  }
  w.OffsetWidthToken(2, 9);             // 5-bit field
  w.LongMatchToken(0, 0x100, 9, 2);     // gamma 3, low 1 0000 0000: offset 256, +0
  // The high part is now shifted by 9, so 1 means 512; a shift still fixed at 8 would copy from
  // 256.
  w.LongMatchToken(1, 0, 9, 2);         // gamma 4, low 0: offset 512, +0
  for (uint32_t offset : {256u, 512u}) {
    for (int i = 0; i < 2; ++i) expected.push_back(expected[expected.size() - offset]);
  }
  w.EndToken();
  Decoded d = Decode(w.Stream(static_cast<uint32_t>(expected.size()), 0), expected.size());
  EXPECT_EQ(d.result, expected.size());
  EXPECT_EQ(d.output, expected);
}

TEST(PackDecoder, ReversedMagicLeavesTheOutputUntouched) {
  std::string s = AsString(kAbcStream);
  std::swap(s[0], s[1]);
  Decoded d = Decode(s, 9);
  EXPECT_EQ(d.result, 0u);
  EXPECT_EQ(d.output, "~~~~~~~~~");
}

TEST(PackDecoder, AbsentSourceOrOutput) {
  uint8_t out[9];
  // A null source or output gives 0 even when the stated lengths are right.
  EXPECT_EQ(DecodePackStream(nullptr, 18, out, 9), 0u);
  EXPECT_EQ(DecodePackStream(kAbcStream.data(), 18, nullptr, 9), 0u);
}

// Every token kind, at every word alignment, with overlapping and plain
// copies near and far, compared with the bytes the tokens stand for.
TEST(PackDecoder, RandomTokenSequencesDecodeToTheirBytes) {
  // The seed is printed on failure, so a failing sequence can be run again on its own.
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    std::mt19937 rng(seed);
    auto pick = [&rng](uint32_t lo, uint32_t hi) {
      return std::uniform_int_distribution<uint32_t>(lo, hi)(rng);
    };
    StreamComposer c;
    c.LiteralFormat(8);
    // About one run in four stays within a target of 64 bytes, where the stream's ends are close;
    // the others grow long. The last token may overshoot the target.
    const size_t target = pick(1, 4) == 1 ? pick(1, 64) : pick(1000, 90000);
    // A fatal failure inside a helper only leaves that helper, so the loop has to look for it and
    // stop.
    while (c.expected().size() < target && !testing::Test::HasFatalFailure()) {
      const uint32_t have = static_cast<uint32_t>(c.expected().size());
      switch (pick(0, 11)) {
        case 0:
        case 1: {
          uint8_t b = static_cast<uint8_t>(pick(0, 255));
          // Seven bits reach only the base and the 127 values above it, modulo 256, so the byte is
          // drawn from that range.
          if (c.literal_width() == 7) b = static_cast<uint8_t>(c.literal_base() + pick(0, 127));
          c.Literal(b);
          break;
        }
        case 2:
          if (pick(0, 3) == 0) c.LiteralFormat(7, static_cast<uint8_t>(pick(0, 255)));
          else c.LiteralFormat(8);
          break;
        case 3: c.ZeroByte(); break;
        case 4:
          // Copy distances are capped by the bytes written so far as well as by the token's own
          // reach, 14 here and 127 for a short match, so each sequence stays valid.
          if (have >= 1) c.NearCopy(pick(1, std::min(have, 14u)));
          break;
        case 5:
          if (have >= 1) c.ShortMatch(pick(1, std::min(have, 127u)), pick(2, 5));
          break;
        case 6:
          // The remembered offset starts at 1, so this also keeps a repeat from coming before the
          // first byte.
          if (have >= c.last_offset()) c.Repeat(pick(2, pick(0, 1) ? 8 : 300));
          break;
        case 7:
        case 8:
          if (have >= 1) {
            // Half the time the distance stays within 16, which makes overlapping copies common.
            uint32_t far = pick(0, 1) ? std::min(have, 16u) : have;
            c.LongMatch(pick(1, far), pick(2, pick(0, 3) ? 20 : 2000));
          }
          break;
        case 9:
          if (pick(0, 3) == 0) c.OffsetWidth(pick(1, 17));
          break;
        case 10:
          if (pick(0, 5) == 0) {
            std::vector<uint8_t> raw(256 * pick(1, 3));
            for (auto& b : raw) b = static_cast<uint8_t>(pick(0, 255));
            c.RawRun(raw);
          }
          break;
        case 11:
          c.Literal(static_cast<uint8_t>(c.literal_base() + 1));
          break;
      }
    }
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    c.End();
    const std::vector<uint8_t>& expected = c.expected();
    // Outputs under four bytes sum to 0, so those streams go unchecked; longer ones normally have
    // their checksum verified as well.
    const uint32_t checksum = PackChecksum(expected.data(), static_cast<uint32_t>(expected.size()));
    Decoded d = Decode(c.Stream(checksum), static_cast<uint32_t>(expected.size()));
    ASSERT_EQ(d.result, expected.size()) << "seed " << seed;
    ASSERT_EQ(d.output, AsString(expected)) << "seed " << seed;
  }
}

// Malformed streams: each returns 0, within the source and the capacity.
struct Malformed {
  const char* name;
  std::string stream;
  uint32_t capacity;
};

std::vector<Malformed> MalformedStreams() {
  std::vector<Malformed> cases;
  // The size argument goes into the stream's header. Where it can, a case passes the size its
  // tokens would decode to, so that the token, not a size mismatch, is the fault: one literal and
  // a 6-byte long match give 7.
  auto add = [&cases](const char* name, const TokenWriter& w, uint32_t size, uint32_t capacity) {
    cases.push_back({name, w.Stream(size, 0), capacity});
  };
  {
    TokenWriter w;  // words end on a word boundary, no end marker
    w.LiteralFormatToken(8, 0);
    for (int i = 0; i < 31; ++i) w.LiteralToken('a', 8);
    // Guards the case's premise: the source must end exactly on a word, so the decoder's next read
    // finds no word at all.
    EXPECT_EQ(w.bit_count() % 32, 0u);
    add("runs out of words before the end marker", w, 31, 64);
  }
  {
    TokenWriter w;
    w.LiteralFormatToken(8, 0);
    w.LiteralToken('a', 8);
    cases.push_back({"ones after the last token", w.Stream(1, 0, true), 64});
  }
  cases.push_back({"header only", TokenWriter().Stream(0, 0), 16});
  // The length is given because the text has zero bytes, at which a plain C string would end.
  cases.push_back({"shorter than the header", std::string("JC\0\0\0\0\0", 7), 16});
  {
    TokenWriter w;
    w.LiteralFormatToken(8, 0);
    w.LiteralToken('a', 8);
    w.LongMatchToken(0, 0, 8, 2);
    w.EndToken();
    add("long match at offset 0", w, 7, 16);
  }
  {
    TokenWriter w;
    w.LiteralFormatToken(8, 0);
    w.LiteralToken('a', 8);
    w.LongMatchToken(0, 2, 8, 2);
    w.EndToken();
    add("long match before the output start", w, 7, 16);
  }
  {
    TokenWriter w;
    w.LiteralFormatToken(8, 0);
    w.LiteralToken('a', 8);
    w.LongMatchToken(1u << 31, 0, 8, 2);  // high part shifted past 32 bits
    w.EndToken();
    add("long match offset beyond 32 bits", w, 7, 16);
  }
  {
    TokenWriter w;
    w.LiteralFormatToken(8, 0);
    w.LiteralToken('a', 8);
    w.ShortMatchToken(2, 0);
    w.EndToken();
    add("short match before the output start", w, 3, 16);
  }
  {
    TokenWriter w;
    w.LiteralFormatToken(8, 0);
    w.RepeatToken(2);
    w.EndToken();
    add("repeat match with nothing written", w, 2, 16);
  }
  {
    TokenWriter w;
    w.LiteralFormatToken(8, 0);
    w.LiteralToken('a', 8);
    // A code above 1 copies one byte from the code less one: 3 means offset 2, with only one byte
    // written.
    w.CodeToken(3);  // offset 2
    w.EndToken();
    add("near copy before the output start", w, 2, 16);
  }
  {
    TokenWriter w;
    w.LiteralFormatToken(8, 0);
    for (int i = 0; i < 3; ++i) w.LiteralToken('a', 8);
    w.EndToken();
    add("literal past the capacity", w, 3, 2);
  }
  {
    TokenWriter w;
    w.LiteralFormatToken(8, 0);
    w.LiteralToken('a', 8);
    // The token stores the length less 2, so 3 copies five bytes; with the literal that makes 6
    // against a capacity of 5.
    w.ShortMatchToken(1, 3);
    w.EndToken();
    add("short match past the capacity", w, 6, 5);
  }
  {
    TokenWriter w;
    w.LiteralFormatToken(8, 0);
    w.LiteralToken('a', 8);
    // One byte written plus this length is 2^32, which a 32-bit sum would wrap to 0 and take as
    // fitting.
    w.RepeatToken(0xFFFFFFFFu);
    w.EndToken();
    add("huge repeat match", w, 0, 1u << 16);
  }
  {
    TokenWriter w;
    w.LiteralFormatToken(8, 0);
    w.LiteralToken('a', 8);
    // At offset 1 the bonus is 4, so a 32-bit length would wrap to 3 and pass the capacity check.
    w.LongMatchToken(0, 1, 8, 0xFFFFFFFFu);  // the bonus pushes it past 32 bits
    w.EndToken();
    add("long match length beyond 32 bits", w, 0, 1u << 16);
  }
  {
    TokenWriter w;
    w.LiteralFormatToken(8, 0);
    w.RawRunToken(std::vector<uint8_t>(256, 'r'));
    w.EndToken();
    add("raw run past the capacity", w, 256, 255);
  }
  {
    TokenWriter w;
    w.LiteralFormatToken(8, 0);
    w.CodeToken(1);
    w.CodeToken(1);
    w.EndToken();
    add("zero byte past the capacity", w, 2, 1);
  }
  {
    TokenWriter w;
    w.LiteralFormatToken(8, 0);
    w.LiteralToken('a', 8);
    w.CodeToken(2);
    w.EndToken();
    add("near copy past the capacity", w, 2, 1);
  }
  {
    TokenWriter w;
    w.LiteralToken('a', 8);
    w.EndToken();
    add("literal before any literal format", w, 1, 16);
  }
  {
    TokenWriter w;
    w.LiteralFormatToken(8, 0);
    w.OffsetWidthToken(1, 0);
    w.EndToken();
    add("offset width 0", w, 0, 16);
  }
  {
    TokenWriter w;
    w.LiteralFormatToken(8, 0);
    w.OffsetWidthToken(3, 32);
    w.EndToken();
    add("offset width 32", w, 0, 16);
  }
  {
    TokenWriter w;
    w.LiteralFormatToken(8, 0);
    w.LiteralToken('a', 8);
    // Spells a long match piece by piece, prefix, selector, low part and length, so that one gamma
    // number can be made too long.
    w.Bits(0b01, 2);
    w.Gamma(uint64_t{1} << 32);  // 32 data bits
    w.Bits(0, 8);
    w.Gamma(2);
    w.EndToken();
    add("gamma selector longer than 32 bits", w, 0, 16);
  }
  {
    TokenWriter w;
    w.LiteralFormatToken(8, 0);
    w.LiteralToken('a', 8);
    w.Bits(0b01, 2);
    w.Gamma(2);
    w.Gamma(uint64_t{1} << 32);
    w.EndToken();
    add("gamma length longer than 32 bits", w, 0, 16);
  }
  {
    TokenWriter w;
    w.LiteralFormatToken(8, 0);
    w.LiteralToken('a', 8);
    w.LiteralToken('b', 8);
    w.EndToken();
    // The same two-byte stream is refused with a size field of 3 and of 1: the decoded count must
    // equal the field, not just stay below it.
    add("fewer bytes than the size field", w, 3, 16);
    add("more bytes than the size field", w, 1, 16);
  }
  {
    std::string s = AsString(kAbcStream);
    cases.push_back({"last word cut short", s.substr(0, s.size() - 1), 9});
    cases.push_back({"last word missing", s.substr(0, s.size() - 4), 9});
    cases.push_back({"capacity one short", s, 8});
    std::string sum = s;
    // A non-zero sum is needed here, as zero would turn the check off.
    sum.replace(6, 4, "\x01\0\0\0", 4);
    cases.push_back({"checksum mismatch", sum, 9});
  }
  return cases;
}

TEST(PackDecoder, MalformedStreamsReturnZero) {
  for (const Malformed& m : MalformedStreams()) {
    EXPECT_EQ(Decode(m.stream, m.capacity).result, 0u) << m.name;
    std::vector<uint8_t> source(m.stream.begin(), m.stream.end());
    std::vector<uint8_t> out(m.capacity + 1);
    EXPECT_FALSE(DecodePackStreamWhole(source.data(), static_cast<uint32_t>(source.size()),
                                       out.data(), m.capacity))
        << m.name;
    EXPECT_NE(DecodePackStreamStatus(source.data(), static_cast<uint32_t>(source.size()), out.data(),
                                     m.capacity),
              DecodeStatus::kWhole)
        << m.name;
  }
}

// The status tells why a stream is not whole; the builder's check reports it.
TEST(PackDecoder, StatusSaysWhyAStreamIsNotWhole) {
  const std::string abc = AsString(kAbcStream);  // "abcabcabc", no checksum
  std::string summed = abc;
  const uint32_t sum = PackChecksum(reinterpret_cast<const uint8_t*>("abcabcabc"), 9);
  // Writes the sum into bytes 6 to 9, low byte first, whatever the byte order of the machine.
  for (int i = 0; i < 4; ++i) summed[6 + i] = static_cast<char>(sum >> (8 * i));
  std::string wrong_sum = summed;
  // Flipping one bit leaves the field non-zero, so it is still compared.
  wrong_sum[6] = static_cast<char>(wrong_sum[6] ^ 1);
  const struct {
    const char* name;
    std::string stream;
    uint32_t capacity;
    DecodeStatus status;
  } cases[] = {
      {"whole", abc, 9, DecodeStatus::kWhole},
      {"whole with its checksum", summed, 9, DecodeStatus::kWhole},
      {"shorter than the header", abc.substr(0, 9), 9, DecodeStatus::kNotAStream},
      {"no magic", "JD" + abc.substr(2), 9, DecodeStatus::kNotAStream},
      {"last word cut short", abc.substr(0, abc.size() - 1), 9, DecodeStatus::kMalformed},
      {"capacity one short", abc, 8, DecodeStatus::kMalformed},
      {"capacity one more", abc, 10, DecodeStatus::kMalformed},
      {"checksum mismatch", wrong_sum, 9, DecodeStatus::kChecksumMismatch},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> source(c.stream.begin(), c.stream.end());
    std::vector<uint8_t> out(c.capacity);
    // A capacity one byte too large counts as malformed here, while DecodePackStream accepts it
    // and returns 9.
    EXPECT_EQ(DecodePackStreamStatus(source.data(), static_cast<uint32_t>(source.size()), out.data(),
                                     c.capacity),
              c.status)
        << c.name;
    if (c.status == DecodeStatus::kChecksumMismatch) {
      EXPECT_EQ(std::string(out.begin(), out.end()), "abcabcabc") << "the bytes stay for the report";
    }
  }
}

TEST(PackDecoder, StopsAtTheSourceLengthAndTheCapacity) {
  // The bytes past the stated lengths would make a good stream; they must not count.
  StreamComposer c;
  c.LiteralFormat(8);
  for (int i = 0; i < 40; ++i) c.Literal(static_cast<uint8_t>('A' + i % 26));
  // Copies 30 + 4 = 34 bytes from the very start, so the whole output is 74 bytes.
  c.LongMatch(40, 30);
  c.End();
  std::vector<uint8_t> source = Bytes(c.Stream());
  const uint32_t size = static_cast<uint32_t>(c.expected().size());
  std::vector<uint8_t> out(size + 16, '~');
  EXPECT_EQ(DecodePackStream(source.data(), source.size() - 4, out.data(), size), 0u);
  EXPECT_EQ(DecodePackStream(source.data(), source.size(), out.data(), size - 1), 0u);
  // The buffer is not reset between the calls, so this covers both refused ones: the last byte of
  // the output and the 16 beyond it must still be '~'.
  EXPECT_EQ(std::string(out.begin() + size - 1, out.end()), std::string(17, '~'));
  EXPECT_EQ(DecodePackStream(source.data(), source.size(), out.data(), size), size);
  EXPECT_EQ(std::string(out.begin(), out.begin() + size), AsString(c.expected()));
}

// A fault with a long stream after it and room in the output, where the
// decoder reads and writes without checking every token, is refused as it is
// near the ends, and nothing is written past the capacity.
TEST(PackDecoder, FaultsAmidALongStreamAreRefused) {
  const struct {
    const char* name;
    uint32_t lead;      // literals before the fault
    // Also written as the stream's size field. With 100 literals and a capacity of 1000, a repeat
    // of 900, or a long match of 896 plus its bonus of 4, ends exactly on the capacity, and the
    // next literal is one too many.
    uint32_t capacity;
    // Adds the faulty token, or nothing where the literals alone overrun. A long match's selector
    // is its high part plus 3, so a high part of 2^32 - 3 gives the first selector that needs more
    // than 32 bits.
    void (*fault)(TokenWriter&);
  } cases[] = {
      {"long match before the output start", 100, 4096, [](TokenWriter& w) { w.LongMatchToken(0, 101, 8, 2); }},
      {"long match at offset 0", 100, 4096, [](TokenWriter& w) { w.LongMatchToken(0, 0, 8, 2); }},
      {"repeat match past the capacity", 100, 1000, [](TokenWriter& w) { w.RepeatToken(900); }},
      {"long match up to the last byte, then literals past it", 100, 1000,
       [](TokenWriter& w) { w.LongMatchToken(0, 50, 8, 896); }},
      {"gamma longer than 32 bits", 100, 4096, [](TokenWriter& w) { w.RepeatToken(uint64_t{1} << 32); }},
      {"selector longer than 32 bits", 100, 4096,
       [](TokenWriter& w) { w.LongMatchToken((uint64_t{1} << 32) - 3, 0, 8, 2); }},
      {"short match beyond the bytes written", 3, 4096, [](TokenWriter& w) { w.ShortMatchToken(10, 0); }},
      {"near copy beyond the bytes written", 2, 4096, [](TokenWriter& w) { w.CodeToken(6); }},
      {"literals past the capacity", 100, 90, [](TokenWriter&) {}},
  };
  for (const auto& c : cases) {
    TokenWriter w;
    w.LiteralFormatToken(8, 0);
    for (uint32_t i = 0; i < c.lead; ++i) w.LiteralToken('a' + i % 26, 8);
    c.fault(w);
    // Keeps plenty of source behind the fault, so it is not met near the stream's end.
    for (int i = 0; i < 200; ++i) w.LiteralToken('z', 8);
    w.EndToken();
    const std::vector<uint8_t> source = Bytes(w.Stream(c.capacity, 0));
    // The 64 extra bytes are not part of the stated capacity; they catch a wide copy that runs
    // over.
    std::vector<uint8_t> out(c.capacity + 64, '~');
    EXPECT_EQ(DecodePackStreamStatus(source.data(), static_cast<uint32_t>(source.size()), out.data(),
                                     c.capacity),
              DecodeStatus::kMalformed)
        << c.name;
    EXPECT_EQ(std::string(out.end() - 64, out.end()), std::string(64, '~')) << c.name << ": wrote past the capacity";
  }
}

// Tokens at the edges of the fast loop's shortcuts, each amid a long stream
// where the fast loop takes it: gamma numbers just within and past the twelve
// bits read at once, the long match bonus at each of its steps, and copies
// around the widths copied at a time, near the distances that overlap.
TEST(PackDecoder, TokensAmidALongStreamDecodeAsTheySay) {
  const struct {
    const char* name;
    void (*token)(StreamComposer&);
  } cases[] = {
      {"repeat lengths around the table's reach",
       [](StreamComposer& c) {
         for (uint32_t length : {2u, 3u, 63u, 64u, 127u, 128u, 129u, 255u, 256u, 4095u, 4096u, 100000u}) {
           // Sets the remembered offset to 37, from which the repeat then copies.
           c.ShortMatch(37, 3);
           c.Repeat(length);
           c.Literals("repeated");
         }
       }},
      {"selectors around the table's reach",
       [](StreamComposer& c) {
         // Offsets 249 and 250 give selectors 124 + 3 = 127 and 125 + 3 = 128, on both sides of
         // the point where a gamma number grows by a bit.
         c.OffsetWidth(1);  // the selector is then half the offset, plus 3
         for (uint32_t offset : {2u, 119u, 120u, 247u, 248u, 249u, 250u, 251u, 8186u, 8187u, 65535u}) {
           c.LongMatch(offset, 2);
           c.Literals("selected");
         }
       }},
      {"long match bonus steps",
       [](StreamComposer& c) {
         for (uint32_t offset : {1u, 127u, 128u, 638u, 639u, 14334u, 14335u, 65535u, 65536u, 69000u}) {
           c.LongMatch(offset, 2);
           c.Literals("bonus");
         }
       }},
      {"copies around the widths and the overlapping distances",
       [](StreamComposer& c) {
         for (uint32_t distance = 1; distance <= 34; ++distance) {
           for (uint32_t length : {2u, 3u, 5u, 7u, 8u, 9u, 15u, 16u, 17u, 31u, 32u, 33u, 47u, 100u}) {
             if (distance <= 127 && length <= 5) c.ShortMatch(distance, length);
             c.LongMatch(distance, length);
             // Changes the recent bytes after each copy, so a wrong distance or length in the next
             // one is less likely to go unseen.
             c.Literal(static_cast<uint8_t>(distance * 7 + length));
           }
         }
       }},
      {"zero bytes and near copies",
       [](StreamComposer& c) {
         for (uint32_t distance = 1; distance <= 14; ++distance) {
           c.ZeroByte();
           // At distance 1 this copies the zero byte just written; larger distances reach back
           // into earlier output.
           c.NearCopy(distance);
           c.Literal(static_cast<uint8_t>(distance));
         }
       }},
  };
  for (const auto& c : cases) {
    StreamComposer s;
    s.LiteralFormat(8);
    // More literals than the largest offset used, 69000, so every case can copy from its full
    // distance.
    for (uint32_t i = 0; i < 70000; ++i) s.Literal(static_cast<uint8_t>(i * 131 + i / 256));
    c.token(s);
    ASSERT_FALSE(testing::Test::HasFatalFailure()) << c.name;
    // Keeps the tokens under test away from the end of both source and output.
    for (int i = 0; i < 200; ++i) s.Literal(static_cast<uint8_t>('a' + i % 26));
    s.End();
    const std::vector<uint8_t>& expected = s.expected();
    Decoded d = Decode(s.Stream(PackChecksum(expected.data(), static_cast<uint32_t>(expected.size()))),
                       static_cast<uint32_t>(expected.size()));
    EXPECT_EQ(d.result, expected.size()) << c.name;
    // Compared as a plain bool, so a mismatch names the case without printing two strings of over
    // 70000 bytes.
    EXPECT_TRUE(d.output == AsString(expected)) << c.name;
  }
}

TEST(PackDecoder, WholeRequiresTheExactCapacity) {
  std::vector<uint8_t> out(10);
  EXPECT_TRUE(DecodePackStreamWhole(kAbcStream.data(), 18, out.data(), 9));
  EXPECT_FALSE(DecodePackStreamWhole(kAbcStream.data(), 18, out.data(), 10));
  // The same stream and spare byte are fine for this call, which reports the decoded size and
  // leaves the comparison to its caller.
  EXPECT_EQ(DecodePackStream(kAbcStream.data(), 18, out.data(), 10), 9u);
}

}  // namespace
}  // namespace rq
