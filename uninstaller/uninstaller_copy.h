// The copy of itself that the uninstaller removes from: in a new folder of its
// own inside the temporary folder, under a name nobody can foresee, written
// through a handle that the original keeps (shared only for reading) until the
// copy has ended, and in a folder it holds so that it can't be renamed away:
// no other program can put itself in the copy's place.
// The copy hands its result back through a pipe it inherits from the
// original (uninstaller_main.cpp): a copy that was killed leaves none, whatever
// exit code the system then reports.
#pragma once

#include "base/text.h"
#include "platform/file_system.h"
#include "platform/processes.h"

namespace rq {

// Names as pointers to literals: a named array of its own is aligned to 16 or
// 32 bytes in the program, a literal to 2.
inline constexpr const char16_t* kCopyFolderPrefix = u"rq_uninstall_";
inline constexpr std::size_t kCopyFolderPrefixLength = 13;
inline constexpr const char16_t* kCopyProgramName = u"rq_uninstall.exe";
// Files that copies of earlier versions left in their folder.
inline constexpr const char16_t* kCopyResultName = u"result.txt";
inline constexpr const char16_t* kCopyResultTakenName = u"result_taken.txt";

class UninstallerCopy {
 public:
  UninstallerCopy(FileSystem& files, Processes& processes) : files_(files), processes_(processes) {}
  UninstallerCopy(const UninstallerCopy&) = delete;
  UninstallerCopy& operator=(const UninstallerCopy&) = delete;

  // Writes `program` into a new private folder of `temp` (a path with its
  // final separator) and holds it; false, with nothing left behind, when that
  // fails or what was written reads back otherwise.
  bool Make(const Text& temp, const Text& program);
  const Text& program() const { return program_; }
  // Lets go of the copy's file and folder.
  void Release() {
    held_.Close();
    folder_held_.Close();
  }
  // Removes the copy and its folder (after Release, once it no longer runs).
  void Remove();

 private:
  bool WriteAndHold(const Text& program, const uint8_t* bytes, uint32_t size);

  FileSystem& files_;
  Processes& processes_;
  FileHandle held_;
  FileHandle folder_held_;
  Text folder_;
  Text program_;
};

// Whether `program` is the program of a copy: kCopyProgramName in a folder of
// `temp` whose name begins with kCopyFolderPrefix.
bool IsUninstallerCopy(const Text& temp, const Text& program);

// Removes the copies earlier runs left in `temp` and that no longer run (a
// running program's file can't be deleted), and the single-file copies of
// older versions; never through a link.
void RemoveEarlierCopies(FileSystem& files, const Text& temp);

}  // namespace rq
