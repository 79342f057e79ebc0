// Arbitrary bytes as a pack stream, decoded by the stub's decoder and by the
// plain reference decoder: the results, the reason a stream is not whole and
// every decoded byte must agree, and the stub's decoder must stay inside the
// source and the output. The piecewise decoding of large entries runs too,
// through a small window, so that its window moves and far copies read back
// what it put out, and must give the same.
//
// A unit decodes to at most kMaxCapacity bytes: enough for a match from
// beyond 64 KiB back (the last offset step of the long-match bonus), small
// enough that the plain reference decoder keeps thousands of units a second.
// Three mutants in four get the stream's size field and checksum repaired to
// what the reference decoder makes of them, so that their bytes are compared
// instead of being refused for a size that no longer fits.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "payload/pack_decoder.h"
#include "tests/fuzz/pack_repair.h"
#include "tests/reference/reference_pack_decoder.h"

namespace {

constexpr uint32_t kMaxCapacity = 0x10400;

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

uint32_t SizeField(const uint8_t* data, size_t size) {
  if (size < 6) return 0;
  return static_cast<uint32_t>(data[2]) | static_cast<uint32_t>(data[3]) << 8 |
         static_cast<uint32_t>(data[4]) << 16 | static_cast<uint32_t>(data[5]) << 24;
}

// What the reference decoder makes of the stream with `capacity` bytes of room.
struct Expected {
  rq::reference::ReferenceDecode decode;
  std::unique_ptr<uint8_t[]> bytes;
};

Expected Reference(const uint8_t* data, uint32_t size, uint32_t capacity) {
  Expected e{{}, std::unique_ptr<uint8_t[]>(new uint8_t[capacity + 1])};
  e.decode = rq::reference::DecodeReference(data, size, e.bytes.get(), capacity);
  return e;
}

// Decodes into buffers of exactly `capacity` bytes, so that the sanitizer
// catches any write past them.
void DecodeWith(const uint8_t* data, uint32_t size, uint32_t capacity, const Expected& reference) {
  const rq::reference::ReferenceDecode& want = reference.decode;
  const uint8_t* expected = reference.bytes.get();

  std::unique_ptr<uint8_t[]> out(new uint8_t[capacity]);
  const uint32_t result = rq::DecodePackStream(data, size, out.get(), capacity);
  Check(result == want.result);
  if (want.reached_end) Check(std::memcmp(out.get(), expected, want.decoded) == 0);

  std::unique_ptr<uint8_t[]> again(new uint8_t[capacity]);
  const bool whole = rq::DecodePackStreamWhole(data, size, again.get(), capacity);
  Check(whole == want.whole);
  if (want.reached_end) Check(std::memcmp(again.get(), expected, want.decoded) == 0);

  // The builder's reason for a stream that is not whole.
  const rq::DecodeStatus status = rq::DecodePackStreamStatus(data, size, again.get(), capacity);
  rq::DecodeStatus reason = rq::DecodeStatus::kMalformed;
  if (want.not_a_stream) reason = rq::DecodeStatus::kNotAStream;
  if (want.checksum_mismatch) reason = rq::DecodeStatus::kChecksumMismatch;
  if (want.whole) reason = rq::DecodeStatus::kWhole;
  Check(status == reason);
}

class MemorySource : public rq::PackStreamSource {
 public:
  MemorySource(const uint8_t* data, uint32_t size) : data_(data), size_(size) {}
  bool Take(uint8_t* out, uint32_t size, uint32_t* got) override {
    *got = size < size_ - at_ ? size : size_ - at_;
    if (*got != 0) std::memcpy(out, data_ + at_, *got);
    at_ += *got;
    return true;
  }

 private:
  const uint8_t* data_;
  uint32_t size_;
  uint32_t at_ = 0;
};

class MemorySink : public rq::PackStreamSink {
 public:
  bool Put(const uint8_t* data, uint32_t size) override {
    bytes.insert(bytes.end(), data, data + size);
    return true;
  }
  bool Get(uint32_t position, uint8_t* data, uint32_t size) override {
    if (position > bytes.size() || size > bytes.size() - position) return false;
    std::memcpy(data, bytes.data() + position, size);
    return true;
  }
  std::vector<uint8_t> bytes;
};

// The same stream piecewise, with a window, history and input buffer sized
// from the input (at their smallest, the window keeps just a near copy's reach
// beside two raw runs). An input buffer below the decoder's fast loop's reach
// keeps every token in the checked loop; a larger one lets the fast loop run
// between refills.
void DecodePiecewise(const uint8_t* data, uint32_t size, uint32_t capacity, const Expected& reference) {
  const rq::reference::ReferenceDecode& want = reference.decode;
  const uint32_t history = 16 + size % 29;
  std::vector<uint8_t> window(history + 512 + size % 61);
  std::vector<uint8_t> input(size % 2 == 0 ? 16 + size % 37 : 64 + size % 193);
  rq::PiecewiseBuffers buffers{window.data(), static_cast<uint32_t>(window.size()), history, input.data(),
                               static_cast<uint32_t>(input.size())};
  MemorySource source(data, size);
  MemorySink sink;
  const bool whole = rq::DecodePackStreamPiecewise(source, size, sink, capacity, buffers);
  Check(whole == want.whole);
  if (whole) {
    Check(sink.bytes.size() == capacity);
    Check(capacity == 0 || std::memcmp(sink.bytes.data(), reference.bytes.get(), capacity) == 0);
  }
}

}  // namespace

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t max_size);

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t max_size, unsigned int seed) {
  size = LLVMFuzzerMutate(data, size, max_size);
  uint32_t unpacked = 0;
  if (seed % 4 != 0 && size <= 0xFFFFFFFFu)
    rq::fuzz::RepairPackStream(data, static_cast<uint32_t>(size), kMaxCapacity, &unpacked);
  return size;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 0xFFFFFFFFu) return 0;
  const uint32_t length = static_cast<uint32_t>(size);
  uint32_t capacity = SizeField(data, size);
  if (capacity > kMaxCapacity) capacity = kMaxCapacity;
  const Expected whole = Reference(data, length, capacity);
  DecodeWith(data, length, capacity, whole);
  const uint32_t small = capacity < 17 ? capacity / 2 : capacity % 17;
  DecodeWith(data, length, small, Reference(data, length, small));
  DecodePiecewise(data, length, capacity, whole);
  return 0;
}
