// The file system of a POSIX host. Windows sharing modes have no counterpart and
// are ignored; a file without any write permission stands in for a read-only file,
// which Windows refuses to delete.
#pragma once

#include "platform/file_system.h"

namespace rq {

class PosixFileSystem : public FileSystem {
 public:
  Handle Open(const Text& path, unsigned access, unsigned share, Disposition disposition,
              unsigned flags) override;
  bool Read(Handle file, void* data, uint32_t size, uint32_t* done) override;
  bool Write(Handle file, const void* data, uint32_t size, uint32_t* done) override;
  int64_t Seek(Handle file, int64_t offset, SeekFrom from) override;
  int64_t Size(Handle file) override;
  bool SetLastWriteTime(Handle file, FileTime time) override;
  void Close(Handle file) override;
  bool MakeDirectory(const Text& path) override;
  bool MakePrivateDirectory(const Text& path) override;  // for its owner alone
  Handle HoldDirectory(const Text& path) override;
  bool FindFirst(const Text& path, FoundEntry* found) override;
  bool List(const Text& pattern, std::vector<FoundEntry>* entries) override;
  uint32_t Attributes(const Text& path) override;
  unsigned DriveType(const Text& root) override;
  bool IsReparsePoint(const Text& path) override;  // a symbolic link
  // Acts below a held root (posix_checked_files.cpp): each part of the path
  // is opened from the root's descriptor with O_NOFOLLOW, so a symbolic link
  // on the way is refused, and a folder renamed away is not followed.
  Handle HoldRoot(const Text& root) override;
  bool RemoveBelow(Handle root, const Text& root_path, const Text& path, unsigned flags) override;
  Handle OpenBelow(Handle root, const Text& root_path, const Text& path, unsigned access, unsigned share,
                   Disposition disposition) override;
  bool MakeDirectoryBelow(Handle root, const Text& root_path, const Text& path) override;
  bool RenameBelow(Handle root, const Text& root_path, Handle file, const Text& from, const Text& to) override;
  // From the root: "/" (or "\\", which the backend maps to "/") first.
  bool IsFullPath(const Text& path) const override;
};

// Seconds and nanoseconds since 1970 UTC to a Windows file time and back.
FileTime FileTimeFromUnix(int64_t seconds, long nanoseconds);
int64_t UnixSecondsFromFileTime(FileTime time);

}  // namespace rq
