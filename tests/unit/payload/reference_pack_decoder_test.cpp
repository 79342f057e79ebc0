// The fuzz targets' reference decoder against known streams: the one stream
// known byte for byte, checksums with known values, and streams composed token
// by token (each token kind, the faults the stub decoder refuses). The stub's
// fast decoder must give the same on every case.
#include "tests/reference/reference_pack_decoder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "payload/pack_decoder.h"
#include "tests/unit/payload/token_writer.h"

namespace rq {
namespace {

using reference::DecodeReference;
using reference::ReferenceChecksum;
using test::StreamComposer;
using test::TokenWriter;

// Runs a table of pack streams through the reference decoder and the fast decoder and holds both
// to the same result, bytes and reason for refusal. Cases() mixes edits of this stream, good
// streams from StreamComposer and faulty ones written straight with TokenWriter; two smaller tests
// pin the reference's refusal flags and its checksum. The length 18 is given because the zero
// bytes inside would end a plain C string early.
const std::string kAbcStream("\x4A\x43\x09\x00\x00\x00\x00\x00\x00\x00\x56\x6C\xD8\x20\x00\x00\x03\x36", 18);

// A refused stream can still reach its end marker: with a wrong checksum or size field, result is
// 0 while reaches_end is true and decoded is compared.
struct Case {
  const char* name;
  std::string stream;
  uint32_t capacity;
  uint32_t result;       // 0 for a refused stream
  std::string decoded;   // the output after the end marker; unused when it is not reached
  bool reaches_end;
};

// The checksum follows two magic bytes and four size bytes, hence offset 6. Four bytes replace
// four, so the words still start at offset 10.
std::string WithChecksum(std::string stream, uint32_t checksum) {
  std::string field;
  TokenWriter::Put32(&field, checksum);
  return stream.replace(6, 4, field);
}

std::string Str(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

// A good stream of each token kind, and its bytes.
Case Composed(const char* name, void (*compose)(StreamComposer&)) {
  StreamComposer c;
  compose(c);
  c.End();
  const std::string out = Str(c.expected());
  // Size field, capacity and expected result all equal the composed size. The checksum stays 0,
  // which is accepted without a comparison: the plain abc stream passes with 0 though its bytes
  // sum to 0xE0ECECE3.
  return {name, c.Stream(), static_cast<uint32_t>(out.size()), static_cast<uint32_t>(out.size()), out, true};
}

std::vector<Case> Cases() {
  // The cuts follow the layout: 10 bytes are the bare header, 17 lack one byte of the second word.
  // In the last case size and capacity say 10 but the tokens give 9 bytes, so the end is reached
  // and the result is still 0.
  std::vector<Case> cases = {
      {"abc example", kAbcStream, 9, 9, "abcabcabc", true},
      {"abc with its checksum", WithChecksum(kAbcStream, 0xE0ECECE3u), 9, 9, "abcabcabc", true},
      {"abc with a wrong checksum keeps its bytes", WithChecksum(kAbcStream, 0xE0ECECE4u), 9, 0,
       "abcabcabc", true},
      {"magic reversed", "CJ" + kAbcStream.substr(2), 9, 0, "", false},
      {"header only", kAbcStream.substr(0, 10), 9, 0, "", false},
      {"cut inside the last word", kAbcStream.substr(0, 17), 9, 0, "", false},
      {"capacity one short", kAbcStream, 8, 0, "", false},
      {"size field says more", kAbcStream.substr(0, 2) + std::string("\x0A\0\0\0\0\0\0\0", 8) +
                                   kAbcStream.substr(10),
       10, 0, "abcabcabc", true},
  };
  cases.push_back(Composed("near copy at each distance", [](StreamComposer& c) {
    c.LiteralFormat(8);
    c.Literals("0123456789abcdef");
    for (uint32_t d = 1; d <= 14; ++d) c.NearCopy(d);
  }));
  cases.push_back(Composed("short matches of every length", [](StreamComposer& c) {
    c.LiteralFormat(8);
    c.Literals("abcdefgh");
    for (uint32_t length = 2; length <= 5; ++length) c.ShortMatch(5, length);
    c.ShortMatch(1, 5);
  }));
  cases.push_back(Composed("repeat after a near copy", [](StreamComposer& c) {
    c.LiteralFormat(8);
    c.Literals("abcd");
    c.ShortMatch(4, 2);
    // A near copy must leave the last offset at 4: the repeat then adds "da", for "abcdabbda" in
    // all. Had the offset become 1, it would add "bb".
    c.NearCopy(1);
    c.Repeat(2);
  }));
  cases.push_back(Composed("seven-bit literals with a base, zero byte, raw run", [](StreamComposer& c) {
    c.LiteralFormat(7, 200);
    c.Literal(44);  // 100 + 200 modulo 256
    c.ZeroByte();
    std::vector<uint8_t> raw(512);
    for (size_t i = 0; i < raw.size(); ++i) raw[i] = static_cast<uint8_t>(255 - i);
    c.RawRun(raw);
    // Written as the value 0, which gives 200 only if the base is still in force after the raw
    // run.
    c.Literal(200);
  }));
  cases.push_back(Composed("long matches across every bonus and a wider offset", [](StreamComposer& c) {
    c.LiteralFormat(8);
    // The farthest offset below needs at least 65536 bytes before it. The i / 256 term makes bytes
    // 256 apart differ by one, so a copy from the wrong block shows.
    for (uint32_t i = 0; i < 70000; ++i) c.Literal(static_cast<uint8_t>(i * 131 + i / 256));
    for (uint32_t offset : {1u, 127u, 128u, 639u, 14335u, 65536u}) c.LongMatch(offset, 2);
    c.OffsetWidth(9);
    c.LongMatch(256, 3);
    c.LongMatch(512, 2);
    c.Repeat(7);
  }));

  // Faults, each in a stream that is otherwise whole.
  auto fault = [&cases](const char* name, void (*tokens)(TokenWriter&), uint32_t capacity) {
    // TokenWriter is used directly because StreamComposer's own assertions reject a bad copy. The
    // size field equals the capacity, so the refusal cannot be put down to a size that does not
    // fit.
    TokenWriter w;
    tokens(w);
    w.EndToken();
    cases.push_back({name, w.Stream(capacity, 0), capacity, 0, "", false});
  };
  fault("literal before any literal format", [](TokenWriter& w) { w.LiteralToken(65, 8); }, 1);
  fault("short match beyond the bytes written", [](TokenWriter& w) {
    w.LiteralFormatToken(8, 0);
    w.LiteralToken(65, 8);
    w.ShortMatchToken(2, 0);
  }, 3);
  fault("repeat match with nothing written", [](TokenWriter& w) { w.RepeatToken(2); }, 2);
  fault("offset width 0", [](TokenWriter& w) { w.OffsetWidthToken(1, 0); }, 0);
  // The value 32 needs the six bits that field 3 selects; field 2 has five bits and ends at 31.
  fault("offset width 32", [](TokenWriter& w) { w.OffsetWidthToken(3, 32); }, 0);
  fault("gamma longer than 32 bits", [](TokenWriter& w) {
    w.LiteralFormatToken(8, 0);
    w.LiteralToken(65, 8);
    // This number has 33 significant bits; cut to 32 it would read as 0.
    w.RepeatToken(uint64_t{1} << 32);
  }, 8);
  return cases;
}

TEST(ReferencePackDecoder, KnownStreams) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    const auto* source = reinterpret_cast<const uint8_t*>(c.stream.data());
    const auto length = static_cast<uint32_t>(c.stream.size());
    // The extra byte past the capacity holds a mark that must survive the decoding.
    std::vector<uint8_t> out(c.capacity + 1, '~');
    reference::ReferenceDecode r = DecodeReference(source, length, out.data(), c.capacity);
    EXPECT_EQ(r.result, c.result);
    EXPECT_EQ(r.whole, c.result != 0 && c.result == c.capacity);
    ASSERT_EQ(r.reached_end, c.reaches_end);
    if (r.reached_end) {
      EXPECT_EQ(std::string(out.begin(), out.begin() + r.decoded), c.decoded);
    }
    EXPECT_EQ(out[c.capacity], '~');

    std::vector<uint8_t> fast(c.capacity + 1, '~');
    EXPECT_EQ(DecodePackStream(source, length, fast.data(), c.capacity), c.result);
    if (r.reached_end) {
      // The fast decoder returns 0 for a refused stream, so the reference's count says how many
      // bytes to compare.
      EXPECT_EQ(std::string(fast.begin(), fast.begin() + r.decoded), c.decoded);
    }

    // The reason a stream is not whole, as the builder asks for it.
    DecodeStatus reason = DecodeStatus::kMalformed;
    if (r.not_a_stream) reason = DecodeStatus::kNotAStream;
    if (r.checksum_mismatch) reason = DecodeStatus::kChecksumMismatch;
    if (r.whole) reason = DecodeStatus::kWhole;
    EXPECT_EQ(DecodePackStreamStatus(source, length, fast.data(), c.capacity), reason);
  }
}

TEST(ReferencePackDecoder, SaysWhyAStreamIsNotWhole) {
  const struct {
    std::string stream;
    bool not_a_stream;
    bool checksum_mismatch;
  } cases[] = {
      {"CJ" + kAbcStream.substr(2), true, false},
      {kAbcStream.substr(0, 9), true, false},
      {WithChecksum(kAbcStream, 0xE0ECECE4u), false, true},
      {kAbcStream.substr(0, 14), false, false},
  };
  // Nine bytes are one short of a header, so that is no stream at all; 14 bytes hold the header
  // and one word, which sets neither flag.
  for (const auto& c : cases) {
    uint8_t out[9];
    const reference::ReferenceDecode r = DecodeReference(reinterpret_cast<const uint8_t*>(c.stream.data()),
                                                         static_cast<uint32_t>(c.stream.size()), out, 9);
    EXPECT_EQ(r.not_a_stream, c.not_a_stream);
    EXPECT_EQ(r.checksum_mismatch, c.checksum_mismatch);
    EXPECT_FALSE(r.whole);
  }
}

TEST(ReferencePackDecoder, ChecksumKnownValues) {
  const struct {
    const char* data;
    uint32_t sum;
  } cases[] = {
      {"abcd", 0xACA5A6A2u}, {"ab", 0},          {"abc", 0},
      {"abcabcabc", 0xE0ECECE3u}, {"abcdefgh", 0xC5C3C1CCu}, {"abcdefghij", 0xE4FFFAFCu},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReferenceChecksum(reinterpret_cast<const uint8_t*>(c.data),
                                static_cast<uint32_t>(std::strlen(c.data))),
              c.sum)
        << c.data;
  }
}

}  // namespace
}  // namespace rq
