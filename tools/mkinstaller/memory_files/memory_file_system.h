// A read-only file system over byte buffers, so that the builder can run the
// installer's own readers (settings, sections, language headers) over exactly the
// bytes it is about to pack, before any of them is on a disk.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "base/text.h"
#include "platform/file_system.h"

namespace rq {

class MemoryFileSystem : public FileSystem {
 public:
  void AddFile(const Text& path, std::vector<uint8_t> bytes);

  Handle Open(const Text& path, unsigned access, unsigned share, Disposition disposition,
              unsigned flags) override;
  bool Read(Handle file, void* data, uint32_t size, uint32_t* done) override;
  bool Write(Handle file, const void* data, uint32_t size, uint32_t* done) override;
  int64_t Seek(Handle file, int64_t offset, SeekFrom from) override;
  int64_t Size(Handle file) override;
  bool SetLastWriteTime(Handle file, FileTime time) override;
  void Close(Handle file) override;
  bool MakeDirectory(const Text& path) override;
  bool FindFirst(const Text& path, FoundEntry* found) override;
  bool List(const Text& pattern, std::vector<FoundEntry>* entries) override;
  uint32_t Attributes(const Text& path) override;
  bool IsReparsePoint(const Text&) override { return false; }  // no links in memory
  Handle HoldDirectory(const Text&) override { return nullptr; }
  unsigned DriveType(const Text& root) override;

 private:
  struct OpenFile {
    const std::vector<uint8_t>* bytes;
    uint64_t position = 0;
  };
  std::map<Text, std::vector<uint8_t>> files_;
  std::vector<std::unique_ptr<OpenFile>> open_;
};

}  // namespace rq
