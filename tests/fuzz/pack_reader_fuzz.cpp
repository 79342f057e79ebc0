// Arbitrary bytes as a pack archive file: the reader must hand out exactly the
// entries that are whole, each in its place, and nothing after the last. What
// a compressed entry holds comes from the plain reference decoder, so a wrong
// byte from the stub's decoder shows here too.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/utf8.h"
#include "payload/pack_reader.h"
#include "platform/posix/posix_file_system.h"
#include "tests/fuzz/archive_model.h"
#include "tests/fuzz/pack_repair.h"

namespace {

// Entries larger than this are skipped by the harness (not by the reader), to
// keep each run small.
constexpr uint32_t kMaxUnpacked = 1u << 20;

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

const std::string& ArchivePath() {
  static const std::string path = [] {
    std::string p = "/tmp/pack_reader_fuzz_XXXXXX";
    int fd = mkstemp(p.data());
    if (fd >= 0) close(fd);
    return p;
  }();
  return path;
}

}  // namespace

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t max_size);

// Three mutants in four get their entries' sizes and checksums repaired; the
// rest stay as mutated, so that inconsistent entries keep being tried too.
extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t max_size, unsigned int seed) {
  size = LLVMFuzzerMutate(data, size, max_size);
  if (seed % 4 != 0) rq::fuzz::RepairPackArchive(data, size, kMaxUnpacked);
  return size;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<rq::fuzz::ExpectedEntry> expected;
  if (!rq::fuzz::ModelArchive(data, size, kMaxUnpacked, &expected)) return 0;

  FILE* file = std::fopen(ArchivePath().c_str(), "wb");
  if (file == nullptr) return 0;
  if (size != 0) std::fwrite(data, 1, size, file);
  std::fclose(file);

  rq::PosixFileSystem files;
  rq::PackReader reader(files);
  Check(reader.OpenPack(rq::Utf8ToText(ArchivePath())));
  for (const rq::fuzz::ExpectedEntry& e : expected) {
    const uint8_t* entry = reader.NextPackEntry();
    Check((entry != nullptr) == e.present);
    if (entry == nullptr) {
      Check(reader.PackEntrySize() == -1);
      continue;
    }
    Check(reader.PackEntrySize() == static_cast<int32_t>(e.bytes.size()));
    Check(e.bytes.empty() || std::memcmp(entry, e.bytes.data(), e.bytes.size()) == 0);
  }
  Check(reader.NextPackEntry() == nullptr);
  Check(reader.PackEntrySize() == -1);
  reader.ClosePack();
  return 0;
}
