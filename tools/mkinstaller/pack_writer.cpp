#include "tools/mkinstaller/pack_writer.h"

#include <cstring>
#include <string>

#include "payload/pack_decoder.h"
#include "payload/pack_format.h"
#include "tools/mkinstaller/build_error.h"
#include "tools/mkinstaller/byte_io.h"
#include "tools/mkinstaller/compressor/compressor.h"

namespace rq {

PackedEntry PackEntry(const uint8_t* bytes, std::size_t size, int level, unsigned threads) {
  if (size > pack::kMaxEntrySize) {
    throw BuildError("an entry of " + std::to_string(size) +
                     " bytes is too large: entries must stay below 2 GiB");
  }
  PackedEntry entry;
  entry.unpacked_size = static_cast<uint32_t>(size);
  // An empty entry has no byte to check, and its P of 0 can only be read one way.
  if (size == 0) return entry;

  std::vector<uint8_t> stream = CompressPackStream(bytes, size, level, {threads});
  // The reader takes P equal to U for stored bytes: one more word after the end
  // marker, which the decoder never reads, keeps the stream a stream.
  if (stream.size() == size) stream.insert(stream.end(), 4, 0);
  if (stream.size() > pack::kMaxEntrySize) {
    throw BuildError("an entry of " + std::to_string(size) + " bytes does not compress; its " +
                     "stream of " + std::to_string(stream.size()) +
                     " bytes would reach 2 GiB, more than an entry may hold");
  }
  std::vector<uint8_t> check(size);
  if (!DecodePackStreamWhole(stream.data(), static_cast<uint32_t>(stream.size()), check.data(),
                             static_cast<uint32_t>(size)) ||
      std::memcmp(check.data(), bytes, size) != 0) {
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
