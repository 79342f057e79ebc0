// The decoder reads and writes without a check per token while it is far
// enough from both ends of its buffers. These tests put the stream's last byte
// and the output's last byte of room right before a page that may not be
// touched, so that a read or write one byte past either end stops the program
// even without a sanitizer; each decode runs in a child process, whose death
// the test reports.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "payload/pack_decoder.h"
#include "tools/mkinstaller/compressor/compressor.h"

namespace rq {
namespace {

using Bytes = std::vector<uint8_t>;

// `size` bytes of memory that end where a page no access is allowed to
// begins.
class GuardedBuffer {
 public:
  explicit GuardedBuffer(size_t size) : size_(size) {
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    span_ = (size + page - 1) / page * page + page;
    void* map = mmap(nullptr, span_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (map == MAP_FAILED) return;
    base_ = static_cast<uint8_t*>(map);
    if (mprotect(base_ + span_ - page, page, PROT_NONE) != 0) return;
    data_ = base_ + span_ - page - size;
  }
  ~GuardedBuffer() {
    if (base_ != nullptr) munmap(base_, span_);
  }
  GuardedBuffer(const GuardedBuffer&) = delete;
  GuardedBuffer& operator=(const GuardedBuffer&) = delete;

  uint8_t* data() const { return data_; }
  size_t size() const { return size_; }

 private:
  size_t size_;
  size_t span_ = 0;
  uint8_t* base_ = nullptr;
  uint8_t* data_ = nullptr;
};

// Text, matches from near and far, runs with short periods and noise: what
// makes the compressor use every kind of token up to the stream's end.
Bytes MixedInput(size_t size, uint32_t seed) {
  std::mt19937 generator(seed);
  static const char* const kWords[] = {"install ", "the ", "folder ", "program ", "files\r\n", "setup "};
  Bytes out;
  while (out.size() < size) {
    switch (generator() % 5) {
      case 0:
        for (int i = 0; i < 6; ++i) {
          const char* word = kWords[generator() % 6];
          out.insert(out.end(), word, word + std::strlen(word));
        }
        break;
      case 1: {  // a run with a period of 1 to 8
        const size_t period = 1 + generator() % 8;
        const size_t length = 9 + generator() % 60;
        for (size_t i = 0; i < period; ++i) out.push_back(static_cast<uint8_t>(generator()));
        for (size_t i = period; i < length; ++i) out.push_back(out[out.size() - period]);
        break;
      }
      case 2:
        for (int i = 0; i < 24; ++i) out.push_back(static_cast<uint8_t>(generator()));
        break;
      default:
        if (out.size() > 64) {  // a copy of something earlier
          const size_t from = generator() % (out.size() - 32);
          const size_t length = 4 + generator() % 28;
          for (size_t i = 0; i < length; ++i) out.push_back(out[from + i]);
        }
        break;
    }
  }
  out.resize(size);
  return out;
}

// Decodes `stream` whole from a buffer of exactly its size into one of
// exactly `expected`'s size, and piecewise through an input buffer and a
// window that end at a guard page too; the child exits 0 only when both give
// `expected` back.
[[noreturn]] void DecodeAtTheEdges(const Bytes& stream, const Bytes& expected) {
  GuardedBuffer source(stream.size());
  GuardedBuffer output(expected.size());
  if (source.data() == nullptr || output.data() == nullptr) _exit(2);
  std::memcpy(source.data(), stream.data(), stream.size());
  const uint32_t written = DecodePackStream(source.data(), static_cast<uint32_t>(stream.size()), output.data(),
                                            static_cast<uint32_t>(expected.size()));
  if (written != expected.size() || std::memcmp(output.data(), expected.data(), expected.size()) != 0) _exit(3);

  struct Source final : PackStreamSource {
    const Bytes* stream;
    size_t at = 0;
    bool Take(uint8_t* data, uint32_t size, uint32_t* got) override {
      const size_t n = std::min<size_t>(size, stream->size() - at);
      std::memcpy(data, stream->data() + at, n);
      at += n;
      *got = static_cast<uint32_t>(n);
      return true;
    }
  } in;
  in.stream = &stream;
  struct Sink final : PackStreamSink {
    Bytes out;
    bool Put(const uint8_t* data, uint32_t size) override {
      out.insert(out.end(), data, data + size);
      return true;
    }
    bool Get(uint32_t position, uint8_t* data, uint32_t size) override {
      if (position + static_cast<size_t>(size) > out.size()) return false;
      std::memcpy(data, out.data() + position, size);
      return true;
    }
  } sink;
  GuardedBuffer window(4096);
  GuardedBuffer input(256);
  PiecewiseBuffers buffers;
  buffers.window = window.data();
  buffers.window_size = 4096;
  buffers.history = 1024;
  buffers.input = input.data();
  buffers.input_size = 256;
  if (!DecodePackStreamPiecewise(in, static_cast<uint32_t>(stream.size()), sink,
                                 static_cast<uint32_t>(expected.size()), buffers) ||
      sink.out != expected) {
    _exit(4);
  }
  _exit(0);
}

class DecoderEdges : public ::testing::TestWithParam<int> {};

// Sizes that end the stream on each place of its last word, and streams long
// enough that the unchecked loop runs up to its stops at both ends.
TEST_P(DecoderEdges, ReadsNoByteAfterTheStreamAndWritesNoneAfterTheRoom) {
  const int level = GetParam();
  for (size_t size : {size_t{0}, size_t{1}, size_t{77}, size_t{200}, size_t{1021}, size_t{4093}, size_t{20000}}) {
    for (uint32_t seed = 1; seed <= 12; ++seed) {
      const Bytes input = MixedInput(size, seed * 131 + static_cast<uint32_t>(size));
      const Bytes stream = CompressPackStream(input.data(), input.size(), level);
      EXPECT_EXIT(DecodeAtTheEdges(stream, input), ::testing::ExitedWithCode(0), "")
          << "level " << level << ", " << size << " bytes, seed " << seed
          << ": a signal is a read or write past a buffer's end; exit code 3 a wrong whole decode, 4 a wrong "
             "piecewise one";
      if (size == 0) break;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(AllLevels, DecoderEdges, ::testing::Range(kMinLevel, kMaxLevel + 1));

}  // namespace
}  // namespace rq
