// The POSIX file system with a record of how files were opened and a few
// faults that a real disk will not produce on demand.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/posix/posix_file_system.h"

namespace rq::test {

struct OpenCall {
  Text path;
  unsigned access;
  unsigned share;
  Disposition disposition;
  unsigned flags;
  bool opened;
};

class RecordingFileSystem : public PosixFileSystem {
 public:
  Handle Open(const Text& path, unsigned access, unsigned share, Disposition disposition,
              unsigned flags) override {
    return Record(path, access, share, disposition, flags, [&] {
      return PosixFileSystem::Open(path, access, share, disposition, flags);
    });
  }
  // The checked open below a root is recorded, and refused, alike.
  Handle OpenBelow(Handle root, const Text& root_path, const Text& path, unsigned access, unsigned share,
                   Disposition disposition) override {
    return Record(path, access, share, disposition, kFlagNone, [&] {
      return PosixFileSystem::OpenBelow(root, root_path, path, access, share, disposition);
    });
  }
  Handle HoldRoot(const Text& root) override {
    Handle h = PosixFileSystem::HoldRoot(root);
    if (h != nullptr) ++open_files;
    return h;
  }
  void Close(Handle file) override {
    --open_files;
    PosixFileSystem::Close(file);
  }
  bool Write(Handle file, const void* data, uint32_t size, uint32_t* done) override {
    if (size <= write_limit) return PosixFileSystem::Write(file, data, size, done);
    PosixFileSystem::Write(file, data, write_limit, done);
    return false;  // a full disk
  }

  template <typename OpenIt>
  Handle Record(const Text& path, unsigned access, unsigned share, Disposition disposition, unsigned flags,
                OpenIt open) {
    Handle h = nullptr;
    bool refused = false;
    for (Disposition d : refused_dispositions) refused = refused || d == disposition;
    if (!refused) h = open();
    opens.push_back({path, access, share, disposition, flags, h != nullptr});
    if (h != nullptr) ++open_files;
    return h;
  }

  std::vector<OpenCall> opens;
  std::vector<Disposition> refused_dispositions;
  uint32_t write_limit = UINT32_MAX;
  int open_files = 0;
};

}  // namespace rq::test
