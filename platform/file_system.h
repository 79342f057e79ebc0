// The file-system calls the installer makes, shaped as the Windows calls take
// them, so that the core states access, sharing and disposition exactly and each
// backend maps them to its own operating system.
#pragma once

#include <cstdint>
#include <vector>

#include "base/text.h"

namespace rq {

enum FileAccess : unsigned { kAccessRead = 1, kAccessWrite = 2, kAccessReadWrite = 3 };
enum FileShare : unsigned { kShareNone = 0, kShareRead = 1, kShareWrite = 2, kShareDelete = 4 };
enum class Disposition { kCreateAlways, kOpenExisting, kOpenAlways, kTruncateExisting };
enum FileFlag : unsigned { kFlagNone = 0, kFlagSequentialScan = 1 };
// What RemoveBelow takes away: a file (one that is read-only only when asked),
// or an empty folder.
enum RemoveFlag : unsigned { kRemoveFile = 0, kRemoveReadOnly = 1, kRemoveFolder = 2 };
enum class SeekFrom { kBegin, kCurrent, kEnd };

// Drive types as GetDriveTypeW reports them; only "greater than no root" matters.
constexpr unsigned kDriveUnknown = 0;
constexpr unsigned kDriveNoRootDir = 1;
constexpr unsigned kDriveFixed = 3;

// Attributes as GetFileAttributesW reports them.
constexpr uint32_t kAttributesInvalid = 0xFFFFFFFFu;
constexpr uint32_t kAttributeReadOnly = 0x1;
constexpr uint32_t kAttributeDirectory = 0x10;

// A file time: 100-nanosecond intervals since 1601-01-01 UTC.
using FileTime = uint64_t;

struct FoundEntry {
  Text name;
  bool is_directory = false;
  int64_t size = 0;
  FileTime last_write = 0;
};

// Method names stay clear of the names that <windows.h> defines as macros.
// Calls with a body here are refused by a backend that leaves them out: the
// uninstaller's, which never makes folders, renames, or sets times, so that
// its program carries none of that code.
class FileSystem {
 public:
  using Handle = void*;  // nullptr is no file

  virtual Handle Open(const Text& path, unsigned access, unsigned share, Disposition disposition,
                      unsigned flags) = 0;
  // Reads and writes report the bytes moved in `done`; false is an error.
  virtual bool Read(Handle file, void* data, uint32_t size, uint32_t* done) = 0;
  virtual bool Write(Handle file, const void* data, uint32_t size, uint32_t* done) = 0;
  // Moves the position and returns the new one, or -1 (the position then stays).
  virtual int64_t Seek(Handle file, int64_t offset, SeekFrom from) = 0;
  virtual int64_t Size(Handle file) = 0;  // -1 on failure
  virtual bool SetLastWriteTime(Handle /*file*/, FileTime /*time*/) { return false; }
  virtual void Close(Handle file) = 0;

  virtual bool MakeDirectory(const Text& /*path*/) { return false; }  // one level; fails when it exists
  // A new directory, as MakeDirectory, that other users can't enter: when this
  // program runs elevated, only the system and the administrators may.
  virtual bool MakePrivateDirectory(const Text& path) { return MakeDirectory(path); }
  // A new directory, as MakeDirectory, that only the system and the
  // administrators may change when this program runs elevated: they have full
  // control, the users read and execute, and everything made below inherits
  // that. Unelevated, it is a plain new directory.
  virtual bool MakeProtectedDirectory(const Text& path) { return MakeDirectory(path); }
  // Opens the directory itself (not a link in its place) so that, while the
  // handle is held, the directory can be neither renamed nor removed nor
  // replaced; what is inside may still change. Closed with Close. Null when
  // `path` is no directory, is a reparse point, or can't be opened. (On POSIX
  // a held directory can still be renamed.)
  virtual Handle HoldDirectory(const Text& path) = 0;

  // The first entry matching `path` (FindFirstFileW, then FindClose).
  virtual bool FindFirst(const Text& /*path*/, FoundEntry* /*found*/) { return false; }
  // Every entry matching `pattern` (a directory, "\", then "*.*"), "." and ".."
  // included as Windows lists them. A pattern that matches nothing (an empty
  // drive root) is an empty listing; false when the listing can't be started
  // for any other reason (a missing directory, no access).
  virtual bool List(const Text& pattern, std::vector<FoundEntry>* entries) = 0;
  virtual uint32_t Attributes(const Text& path) = 0;
  virtual unsigned DriveType(const Text& /*root*/) { return kDriveUnknown; }
  // Whether the entry `path` names is itself a reparse point (a symbolic link,
  // a junction, a mount point), looked at without following it; false when
  // nothing is there. Parts before the last one are followed as usual.
  virtual bool IsReparsePoint(const Text& path) = 0;

  // Acting below a folder the caller chose (the root), safe against a program
  // that swaps a folder on the way for a link, or renames one away, between a
  // check and the act: each object is opened itself (never what a link in its
  // place leads to), where its handle really lies is checked against the root,
  // and the act goes through that handle. Paths are full paths at or below
  // the root's path, spelt as the root's path begins them.

  // Holds the folder `root` as the anchor of the calls below (links on its own
  // path followed: it is the caller's choice); closed with Close. Null when it
  // can't be opened.
  virtual Handle HoldRoot(const Text& /*root*/) { return nullptr; }
  // Removes the file (kRemoveFolder: the empty folder) `path` through a handle
  // of its own. Refused (false, nothing changed) when it is a reparse point or
  // of the other kind, can't be opened (a folder that can't be opened is not
  // inside the root), or does not lie where `path` names it below `root`. With
  // kRemoveReadOnly a read-only file is made writable through that handle
  // first; otherwise it stays.
  virtual bool RemoveBelow(Handle /*root*/, const Text& /*root_path*/, const Text& /*path*/, unsigned /*flags*/) {
    return false;
  }
  // Opens the file `path` as Open does, or null when it is a reparse point or
  // does not lie where `path` names it below `root`. A file is truncated only
  // once that was checked, and one made in the wrong place is removed again.
  // The handle may rename its file (RenameBelow).
  virtual Handle OpenBelow(Handle /*root*/, const Text& /*root_path*/, const Text& /*path*/, unsigned /*access*/,
                           unsigned /*share*/, Disposition /*disposition*/) {
    return nullptr;
  }
  // Makes the one folder `path` below `root`, as MakeDirectory does (its
  // parent must exist; false when it exists). Refused (false) when it would
  // not lie where `path` names it below `root`, a folder on the way swapped
  // for a link: one made in the wrong place is removed again at once.
  virtual bool MakeDirectoryBelow(Handle /*root*/, const Text& /*root_path*/, const Text& /*path*/) { return false; }
  // Gives `file` (opened by OpenBelow from `from`) the name `to` in the same
  // folder through its handle, replacing a file of that name; false, nothing
  // changed, when `from` no longer lies where it is named below `root`.
  virtual bool RenameBelow(Handle /*root*/, const Text& /*root_path*/, Handle /*file*/, const Text& /*from*/,
                           const Text& /*to*/) {
    return false;
  }

  // Whether `path` names the same place whatever the current directory and
  // drive are. Windows: a drive letter and colon, alone or followed by a
  // separator, or a network path (two separators). Other hosts have their own.
  virtual bool IsFullPath(const Text& path) const {
    auto separator = [](char16_t c) { return c == u'\\' || c == u'/'; };
    if (path.size() >= 2 && separator(path[0]) && separator(path[1])) return true;
    const char16_t letter = path.empty() ? 0 : static_cast<char16_t>(path[0] | 0x20);
    return path.size() >= 2 && letter >= u'a' && letter <= u'z' && path[1] == u':' &&
           (path.size() == 2 || separator(path[2]));
  }

 protected:
  // Never deleted through the interface (each backend lives where its program
  // or test made it), so that no table of virtual functions holds a destructor.
  ~FileSystem() = default;
};

// Whether a part of `path` below `root` is a reparse point: each of
// root\a, root\a\b, ... up to `path` itself is looked at, up to the first that
// does not exist. `root` itself is not looked at: the caller chose it. A path
// that does not begin with `root` and a separator counts as one, so that a
// caller refuses it.
inline bool HasReparsePointBelow(FileSystem& files, const Text& root, const Text& path) {
  auto separator = [](char16_t c) { return c == u'\\' || c == u'/'; };
  std::size_t base = root.size();
  while (base > 0 && separator(root[base - 1])) --base;
  if (path.compare(0, base, root, 0, base) != 0 || path.size() <= base || !separator(path[base])) return true;
  for (std::size_t at = base + 1; at <= path.size(); ++at) {
    if (at < path.size() && !separator(path[at])) continue;
    if (separator(path[at - 1])) continue;  // an empty part names nothing new
    const Text part = path.substr(0, at);
    if (files.IsReparsePoint(part)) return true;
    if (files.Attributes(part) == kAttributesInvalid) return false;  // nothing below it exists either
  }
  return false;
}

// The part of `path` below the folder `root`, from its separator on ("" for
// the root itself; "/" as "\\", one for a run of them, none at the end),
// letters compared without regard to ASCII case; false when `path` is neither
// the root nor below it.
inline bool PartBelow(const Text& root, const Text& path, Text* part) {
  auto separator = [](char16_t c) { return c == u'\\' || c == u'/'; };
  std::size_t base = root.size();
  while (base > 0 && separator(root[base - 1])) --base;
  if (base == 0 || path.size() < base) return false;
  for (std::size_t i = 0; i < base; ++i) {
    if (FoldAsciiLetter(path[i]) != FoldAsciiLetter(root[i]) && !(separator(path[i]) && separator(root[i]))) {
      return false;
    }
  }
  if (path.size() > base && !separator(path[base])) return false;
  part->clear();
  for (std::size_t i = base; i < path.size(); ++i) {
    if (!separator(path[i])) {
      part->push_back(path[i]);
    } else if (i + 1 < path.size() && !separator(path[i + 1])) {
      part->push_back(u'\\');
    }
  }
  return true;
}

// Owns an open file and closes it when it goes out of scope.
class FileHandle {
 public:
  FileHandle() = default;
  FileHandle(FileSystem& fs, FileSystem::Handle handle) : fs_(&fs), handle_(handle) {}
  FileHandle(FileHandle&& other) noexcept : fs_(other.fs_), handle_(other.Release()) {}
  FileHandle& operator=(FileHandle&& other) noexcept {
    if (this != &other) {
      Close();
      fs_ = other.fs_;
      handle_ = other.Release();
    }
    return *this;
  }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  ~FileHandle() { Close(); }

  bool IsOpen() const { return handle_ != nullptr; }
  FileSystem::Handle Get() const { return handle_; }
  FileSystem* Fs() const { return fs_; }
  FileSystem::Handle Release() {
    FileSystem::Handle h = handle_;
    handle_ = nullptr;
    return h;
  }
  void Close() {
    if (handle_ != nullptr) fs_->Close(handle_);
    handle_ = nullptr;
  }

 private:
  FileSystem* fs_ = nullptr;
  FileSystem::Handle handle_ = nullptr;
};

}  // namespace rq
