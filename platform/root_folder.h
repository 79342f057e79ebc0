// A folder held as the anchor of the checked acts below it (see
// FileSystem::HoldRoot): removals, writes, renames and new folders that land
// only where they are named, below this folder, through no link. Not held (a
// folder that can't be opened), it refuses them all.
#pragma once

#include <utility>

#include "platform/file_system.h"

namespace rq {

class RootFolder {
 public:
  RootFolder() = default;
  RootFolder(FileSystem& files, Text path) : path_(std::move(path)), hold_(files, files.HoldRoot(path_)) {}

  bool IsHeld() const { return hold_.IsOpen(); }
  const Text& path() const { return path_; }
  void Close() { hold_.Close(); }

  bool Remove(const Text& path, unsigned flags = kRemoveFile) const {
    return IsHeld() && hold_.Fs()->RemoveBelow(hold_.Get(), path_, path, flags);
  }
  FileSystem::Handle Open(const Text& path, unsigned access, unsigned share, Disposition disposition) const {
    return IsHeld() ? hold_.Fs()->OpenBelow(hold_.Get(), path_, path, access, share, disposition) : nullptr;
  }
  bool MakeDirectory(const Text& path) const {
    return IsHeld() && hold_.Fs()->MakeDirectoryBelow(hold_.Get(), path_, path);
  }
  bool Rename(FileSystem::Handle file, const Text& from, const Text& to) const {
    return IsHeld() && hold_.Fs()->RenameBelow(hold_.Get(), path_, file, from, to);
  }

 private:
  Text path_;
  FileHandle hold_;
};

}  // namespace rq
