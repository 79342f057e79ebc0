// The piecewise decoder against the whole-buffer decoder: over the same stream
// both give the same answer and the same bytes, whatever the window, the
// history it keeps and the pieces its source comes in, and copies that reach
// behind the window are read back right.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "payload/pack_decoder.h"
#include "tests/unit/payload/token_writer.h"
#include "tools/mkinstaller/compressor/compressor.h"

namespace rq {
namespace {

// The source in pieces of at most `piece` bytes.
class StringSource : public PackStreamSource {
 public:
  StringSource(const std::string& bytes, uint32_t piece) : bytes_(bytes), piece_(piece) {}
  bool Take(uint8_t* data, uint32_t size, uint32_t* got) override {
    const size_t left = bytes_.size() - at_;
    *got = static_cast<uint32_t>(std::min<size_t>({size, piece_, left}));
    std::copy(bytes_.begin() + at_, bytes_.begin() + at_ + *got, data);
    at_ += *got;
    return true;
  }

 private:
  const std::string& bytes_;
  uint32_t piece_;
  size_t at_ = 0;
};

class VectorSink : public PackStreamSink {
 public:
  bool Put(const uint8_t* data, uint32_t size) override {
    out.insert(out.end(), data, data + size);
    return true;
  }
  bool Get(uint32_t position, uint8_t* data, uint32_t size) override {
    ++reads_back;
    EXPECT_LE(static_cast<size_t>(position) + size, out.size()) << "read back beyond what was put out";
    if (static_cast<size_t>(position) + size > out.size()) return false;
    std::copy(out.begin() + position, out.begin() + position + size, data);
    return true;
  }
  std::vector<uint8_t> out;
  int reads_back = 0;
};

struct WindowShape {
  uint32_t window;
  uint32_t history;
  uint32_t input;
  uint32_t piece;  // the most the source hands out at once
};

// From the smallest window the decoder takes to one far larger than the data;
// one that moves on by a number of bytes that is not a multiple of 4, so that
// the checksum's words straddle windows.
const WindowShape kShapes[] = {
    {16 + 512, 16, 16, 3},
    {17 + 514, 17, 20, 5},
    {600, 64, 16, 7},
    {4096, 1024, 64, 64},
    {1u << 16, 1u << 14, 4096, 1000},
    {1u << 22, 1u << 21, 1u << 16, 1u << 16},
};

struct Result {
  bool whole;
  std::vector<uint8_t> bytes;
  int reads_back;
};

Result Piecewise(const std::string& stream, uint32_t size, const WindowShape& shape) {
  std::vector<uint8_t> window(shape.window + 64);  // a margin, so that a write beyond the window shows
  std::vector<uint8_t> input(shape.input + 64);
  const std::vector<uint8_t> margin(window.end() - 64, window.end());
  StringSource source(stream, shape.piece);
  VectorSink sink;
  PiecewiseBuffers buffers;
  buffers.window = window.data();
  buffers.window_size = shape.window;
  buffers.history = shape.history;
  buffers.input = input.data();
  buffers.input_size = shape.input;
  const bool whole = DecodePackStreamPiecewise(source, static_cast<uint32_t>(stream.size()), sink, size, buffers);
  EXPECT_EQ(std::vector<uint8_t>(window.end() - 64, window.end()), margin) << "wrote beyond the window";
  return {whole, sink.out, sink.reads_back};
}

Result Whole(const std::string& stream, uint32_t size) {
  std::vector<uint8_t> out(size);
  const bool whole = DecodePackStreamWhole(reinterpret_cast<const uint8_t*>(stream.data()),
                                           static_cast<uint32_t>(stream.size()), out.data(), size);
  return {whole, out, 0};
}

// Text with repeats near and far, a long run, and bytes that don't repeat.
std::vector<uint8_t> Sample(size_t size) {
  std::vector<uint8_t> data;
  uint32_t seed = 12345;
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
  const std::string words[] = {"window ", "history ", "piece ", "stream ", "entry ", "match "};
  while (data.size() < size) {
    switch (next() >> 29) {
      case 0:  // a run
        data.insert(data.end(), 300 + (next() >> 20) % 3000, static_cast<uint8_t>(next() >> 24));
        break;
      case 1:  // noise
        for (int i = 0; i < 200; ++i) data.push_back(static_cast<uint8_t>(next() >> 24));
        break;
      case 2:  // a repeat from far back
        if (data.size() > 70000) {
          const size_t from = data.size() - 20000 - (next() >> 8) % 50000;
          for (size_t i = 0; i < 400; ++i) data.push_back(data[from + i]);
        }
        break;
      default: {
        const std::string& w = words[(next() >> 16) % 6];
        data.insert(data.end(), w.begin(), w.end());
      }
    }
  }
  data.resize(size);
  return data;
}

std::string AsString(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

void ExpectSameAsWhole(const std::string& stream, uint32_t size, const std::string& what) {
  const Result whole = Whole(stream, size);
  for (const WindowShape& shape : kShapes) {
    SCOPED_TRACE(what + ", window " + std::to_string(shape.window) + ", history " + std::to_string(shape.history));
    const Result piecewise = Piecewise(stream, size, shape);
    ASSERT_EQ(piecewise.whole, whole.whole);
    if (whole.whole) {
      EXPECT_EQ(piecewise.bytes, whole.bytes);
    }
  }
}

TEST(PiecewiseDecoder, CompressorStreamsComeOutAsTheirInput) {
  const std::vector<uint8_t> data = Sample(300000);
  for (int level : {1, 6, 9}) {
    const std::vector<uint8_t> stream = CompressPackStream(data.data(), data.size(), level);
    for (const WindowShape& shape : kShapes) {
      SCOPED_TRACE("level " + std::to_string(level) + ", window " + std::to_string(shape.window));
      const Result result = Piecewise(AsString(stream), static_cast<uint32_t>(data.size()), shape);
      ASSERT_TRUE(result.whole);
      EXPECT_EQ(result.bytes, data);
    }
  }
}

// Copies whose start lies behind a small window's history are read back from
// what was put out; copies that run across the window's end continue in the
// next one; a run that copies itself (offset 1) spans several windows.
TEST(PiecewiseDecoder, CopiesReachingBehindOrAcrossTheWindowDecodeRight) {
  test::StreamComposer c;
  c.LiteralFormat(8);
  std::vector<uint8_t> raw(512);
  for (size_t i = 0; i < raw.size(); ++i) raw[i] = static_cast<uint8_t>(i * 7 + 3);
  c.RawRun(raw);
  c.Literals("abcdefgh");
  c.OffsetWidth(12);
  c.LongMatch(520, 3000);   // overlaps itself and runs across several windows
  c.LongMatch(3400, 900);   // from behind the history of every small window
  c.ShortMatch(100, 5);
  c.Repeat(700);            // the last offset, again across a window's end
  c.NearCopy(14);
  c.RawRun(raw);            // a raw run that needs room for all its bytes
  c.LongMatch(1, 5000);     // a run of one byte, far longer than a window
  c.LongMatch(4000, 50);
  c.ZeroByte();
  c.End();
  const std::string stream = c.Stream(PackChecksum(c.expected().data(), static_cast<uint32_t>(c.expected().size())));
  const uint32_t size = static_cast<uint32_t>(c.expected().size());

  for (const WindowShape& shape : kShapes) {
    SCOPED_TRACE("window " + std::to_string(shape.window));
    const Result result = Piecewise(stream, size, shape);
    ASSERT_TRUE(result.whole);
    EXPECT_EQ(result.bytes, c.expected());
    if (shape.history < 3400) {
      EXPECT_GT(result.reads_back, 0) << "no copy was read back";
    }
  }
}

// Broken streams are refused exactly as the whole-buffer decoder refuses them.
TEST(PiecewiseDecoder, BrokenStreamsAreRefusedAsTheWholeDecoderRefusesThem) {
  const std::vector<uint8_t> data = Sample(40000);
  const std::string good = AsString(CompressPackStream(data.data(), data.size(), 6));
  const uint32_t size = static_cast<uint32_t>(data.size());
  ASSERT_TRUE(Whole(good, size).whole);

  std::string bad_checksum = good;
  bad_checksum[6] = static_cast<char>(bad_checksum[6] ^ 1);
  std::string no_checksum_ends_early = good;  // checksum 0, an end marker halfway
  for (int i = 6; i < 10; ++i) no_checksum_ends_early[i] = 0;
  for (size_t i = good.size() / 2 & ~size_t{3}; i < good.size() / 2 + 8; ++i) no_checksum_ends_early[i] = 0;
  std::string wrong_size = good;
  wrong_size[2] = static_cast<char>(wrong_size[2] + 1);
  std::string reversed_magic = good;
  std::swap(reversed_magic[0], reversed_magic[1]);

  const struct {
    const char* what;
    std::string stream;
    uint32_t output_size;
  } kCases[] = {
      {"bad checksum", bad_checksum, size},
      {"cut halfway", good.substr(0, good.size() / 2), size},
      {"cut by one word", good.substr(0, good.size() - 4), size},
      {"cut inside a word", good.substr(0, good.size() - 2), size},
      {"only the header", good.substr(0, 10), size},
      {"cut inside the header", good.substr(0, 7), size},
      {"an end marker halfway, no checksum", no_checksum_ends_early, size},
      {"header size differs", wrong_size, size},
      {"one byte more than its size", good, size - 1},
      {"reversed magic", reversed_magic, size},
  };
  for (const auto& broken : kCases) {
    SCOPED_TRACE(broken.what);
    EXPECT_FALSE(Whole(broken.stream, broken.output_size).whole);
    ExpectSameAsWhole(broken.stream, broken.output_size, broken.what);
  }
}

// Bytes changed anywhere give the same answer from both decoders, and the
// same bytes when they both accept.
TEST(PiecewiseDecoder, DamagedStreamsGetTheWholeDecodersAnswer) {
  const std::vector<uint8_t> data = Sample(20000);
  const std::string good = AsString(CompressPackStream(data.data(), data.size(), 9));
  uint32_t seed = 99;
  for (int round = 0; round < 60; ++round) {
    std::string damaged = good;
    seed = seed * 1103515245u + 12345u;
    const size_t at = 10 + (seed >> 8) % (good.size() - 10);
    damaged[at] = static_cast<char>(damaged[at] ^ (1 << (seed >> 29)));
    if (round % 2 == 0) {
      for (int i = 6; i < 10; ++i) damaged[i] = 0;  // no checksum: only the tokens can fail it
    }
    ExpectSameAsWhole(damaged, static_cast<uint32_t>(data.size()), "byte " + std::to_string(at));
  }
}

TEST(PiecewiseDecoder, RefusesBuffersTooSmallForItsWork) {
  const std::vector<uint8_t> data = Sample(1000);
  const std::string stream = AsString(CompressPackStream(data.data(), data.size(), 1));
  EXPECT_FALSE(Piecewise(stream, 1000, {512 + 15, 15, 16, 16}).whole);  // history shorter than a near copy needs
  EXPECT_FALSE(Piecewise(stream, 1000, {100 + 511, 100, 16, 16}).whole);  // no room for a raw run beside it
  EXPECT_FALSE(Piecewise(stream, 1000, {4096, 1024, 15, 16}).whole);  // an input smaller than the header
  EXPECT_TRUE(Piecewise(stream, 1000, {100 + 512, 100, 16, 16}).whole);
}

}  // namespace
}  // namespace rq
