// Files and folders through the wide Win32 calls (CreateFileW, MoveFileExW,
// FindFirstFileW, ...): the core's access, sharing modes and dispositions
// become their Win32 flags one for one.
#pragma once

#include "platform/file_system.h"

namespace rq {

// What both programs call: reading, writing, listing and the checked removal;
// the uninstaller's backend. The calls it leaves out it refuses (see
// FileSystem), so its program carries none of their code.
class Win32RemovalFileSystem : public FileSystem {
 public:
  Handle Open(const Text& path, unsigned access, unsigned share, Disposition disposition,
              unsigned flags) override;
  bool Read(Handle file, void* data, uint32_t size, uint32_t* done) override;
  bool Write(Handle file, const void* data, uint32_t size, uint32_t* done) override;
  int64_t Seek(Handle file, int64_t offset, SeekFrom from) override;
  int64_t Size(Handle file) override;
  void Close(Handle file) override;
  bool MakePrivateDirectory(const Text& path) override;
  Handle HoldDirectory(const Text& path) override;
  bool List(const Text& pattern, std::vector<FoundEntry>* entries) override;
  uint32_t Attributes(const Text& path) override;
  bool IsReparsePoint(const Text& path) override;
  // Acts below a held root (win32_checked_files.cpp).
  Handle HoldRoot(const Text& root) override;
  bool RemoveBelow(Handle root, const Text& root_path, const Text& path, unsigned flags) override;
  Handle OpenBelow(Handle root, const Text& root_path, const Text& path, unsigned access, unsigned share,
                   Disposition disposition) override;
};

// The installer's backend: all of the above, and new folders, file times,
// drives and renames.
class Win32FileSystem final : public Win32RemovalFileSystem {
 public:
  bool SetLastWriteTime(Handle file, FileTime time) override;
  bool MakeDirectory(const Text& path) override;
  bool MakeProtectedDirectory(const Text& path) override;
  bool FindFirst(const Text& path, FoundEntry* found) override;
  unsigned DriveType(const Text& root) override;
  bool MakeDirectoryBelow(Handle root, const Text& root_path, const Text& path) override;
  bool RenameBelow(Handle root, const Text& root_path, Handle file, const Text& from, const Text& to) override;
};

}  // namespace rq
