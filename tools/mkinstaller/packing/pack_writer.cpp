#include "tools/mkinstaller/packing/pack_writer.h"

#include <cstring>
#include <string>

#include "payload/pack_decoder.h"
#include "payload/pack_format.h"
#include "tools/mkinstaller/common/build_error.h"
#include "tools/mkinstaller/common/byte_io.h"
#include "tools/mkinstaller/compressor/compressor.h"

namespace rq {
namespace {

// An entry larger than this is checked through a window of this size instead
// of a decoded copy of its own: the copy would add the entry's size to the
// builder's peak (three times the entry, with the file and its stream, for one
// that doesn't compress; a 200 MiB file of random bytes took 612 MiB).
constexpr uint32_t kCheckHistory = 16u << 20;
constexpr uint32_t kCheckStep = 4u << 20;
constexpr uint32_t kCheckInput = 256u << 10;
constexpr std::size_t kWholeCheckLimit = kCheckHistory + kCheckStep + kCheckInput;

class StreamSource : public PackStreamSource {
 public:
  StreamSource(const uint8_t* data, std::size_t size) : data_(data), left_(size) {}
  bool Take(uint8_t* data, uint32_t size, uint32_t* got) override {
    *got = static_cast<uint32_t>(left_ < size ? left_ : size);
    std::memcpy(data, data_, *got);
    data_ += *got;
    left_ -= *got;
    return true;
  }

 private:
  const uint8_t* data_;
  std::size_t left_;
};

// Compares what the decoder puts out with the entry as it comes; a copy that
// reaches behind the window reads the entry's own bytes, which are what came
// out so far.
class CompareSink : public PackStreamSink {
 public:
  CompareSink(const uint8_t* bytes, std::size_t size) : bytes_(bytes), size_(size) {}
  bool Put(const uint8_t* data, uint32_t size) override {
    if (size > size_ - done_ || std::memcmp(bytes_ + done_, data, size) != 0) return false;
    done_ += size;
    return true;
  }
  bool Get(uint32_t position, uint8_t* data, uint32_t size) override {
    if (position > done_ || size > done_ - position) return false;
    std::memcpy(data, bytes_ + position, size);
    return true;
  }

 private:
  const uint8_t* bytes_;
  std::size_t size_;
  std::size_t done_ = 0;
};

}  // namespace

std::size_t StreamCheckBytes(std::size_t size) {
  return size <= kWholeCheckLimit ? size : kCheckHistory + kCheckStep + kCheckInput;
}

bool StreamDecodesTo(const std::vector<uint8_t>& stream, const uint8_t* bytes, std::size_t size) {
  if (size > pack::kMaxEntrySize || stream.size() > pack::kMaxEntrySize) return false;
  if (size <= kWholeCheckLimit) {
    std::vector<uint8_t> check(size);
    return DecodePackStreamWhole(stream.data(), static_cast<uint32_t>(stream.size()), check.data(),
                                 static_cast<uint32_t>(size)) &&
           std::memcmp(check.data(), bytes, size) == 0;
  }
  std::vector<uint8_t> window(kCheckHistory + kCheckStep);
  std::vector<uint8_t> input(kCheckInput);
  PiecewiseBuffers buffers;
  buffers.window = window.data();
  buffers.window_size = kCheckHistory + kCheckStep;
  buffers.history = kCheckHistory;
  buffers.input = input.data();
  buffers.input_size = kCheckInput;
  StreamSource source(stream.data(), stream.size());
  CompareSink sink(bytes, size);
  return DecodePackStreamPiecewise(source, static_cast<uint32_t>(stream.size()), sink,
                                   static_cast<uint32_t>(size), buffers);
}

void RefuseOversizedEntry(std::size_t size) {
  if (size > pack::kMaxEntrySize) {
    throw BuildError("an entry of " + std::to_string(size) +
                     " bytes is too large: entries must stay below 2 GiB");
  }
}

PackedEntry PackEntry(const uint8_t* bytes, std::size_t size, int level, unsigned threads) {
  RefuseOversizedEntry(size);
  PackedEntry entry;
  entry.unpacked_size = static_cast<uint32_t>(size);
  // An empty entry has no byte to check, and its P of 0 can only be read one way.
  if (size == 0) return entry;

  return PackedFromStream(bytes, size, level, CompressPackStream(bytes, size, level, {threads}));
}

PackedEntry PackedFromStream(const uint8_t* bytes, std::size_t size, int level, std::vector<uint8_t> stream) {
  PackedEntry entry;
  entry.unpacked_size = static_cast<uint32_t>(size);
  // The reader takes P equal to U for stored bytes: one more word after the end
  // marker, which the decoder never reads, keeps the stream a stream.
  if (stream.size() == size) stream.insert(stream.end(), 4, 0);
  if (stream.size() > pack::kMaxEntrySize) {
    throw BuildError("an entry of " + std::to_string(size) + " bytes does not compress; its " +
                     "stream of " + std::to_string(stream.size()) +
                     " bytes would reach 2 GiB, more than an entry may hold");
  }
  if (!StreamDecodesTo(stream, bytes, size)) {
    throw BuildError("internal error: a compressed entry of " + std::to_string(size) +
                     " bytes does not decode back at level " + std::to_string(level));
  }
  entry.data = std::move(stream);
  return entry;
}

void AppendPackEntry(const PackedEntry& entry, std::vector<uint8_t>* archive) {
  AppendLittle32(*archive, entry.unpacked_size);
  AppendLittle32(*archive, static_cast<uint32_t>(entry.data.size()));
  archive->insert(archive->end(), entry.data.begin(), entry.data.end());
}

}  // namespace rq
