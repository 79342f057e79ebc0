// The POSIX file system seen through a Windows drive: "C:\a\b" is the folder
// a/b below a test's temporary directory, so that the uninstaller's rules for
// absolute paths hold natively. Files can be held, as a running program holds
// one open: removing them fails a given number of times.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "platform/posix/posix_file_system.h"
#include "tests/unit/support/temp_dir.h"
#include "uninstaller/path_rules.h"

namespace rq::test {

class DriveMappedFileSystem : public PosixFileSystem {
 public:
  explicit DriveMappedFileSystem(const TempDir& root) : root_(root.Join("")) {}

  // Removing `path` fails this many times (-1: always).
  void Hold(const Text& path, int refusals = -1) { held_[ComparablePath(path)] = refusals; }
  void Release(const Text& path) { held_.erase(ComparablePath(path)); }
  int removal_attempts = 0;

  Handle Open(const Text& path, unsigned access, unsigned share, Disposition disposition, unsigned flags) override {
    return PosixFileSystem::Open(Map(path), access, share, disposition, flags);
  }
  // Runs, when set, before each removal (a test swaps links there, as another
  // program would between two attempts).
  std::function<void(const Text&)> before_removal;
  // A folder that can't be opened as a root (access denied, say).
  void Unopenable(const Text& folder) { unopenable_.push_back(ComparablePath(folder)); }
  Handle HoldRoot(const Text& root) override {
    for (const Text& folder : unopenable_) {
      if (folder == ComparablePath(root)) return nullptr;
    }
    return PosixFileSystem::HoldRoot(Map(root));
  }
  bool RemoveBelow(Handle root, const Text& root_path, const Text& path, unsigned flags) override {
    ++removal_attempts;
    if (before_removal) before_removal(path);
    auto held = held_.find(ComparablePath(path));
    if (held != held_.end() && held->second != 0) {
      if (held->second > 0) --held->second;
      return false;
    }
    return PosixFileSystem::RemoveBelow(root, Map(root_path), Map(path), flags);
  }
  Handle OpenBelow(Handle root, const Text& root_path, const Text& path, unsigned access, unsigned share,
                   Disposition disposition) override {
    return PosixFileSystem::OpenBelow(root, Map(root_path), Map(path), access, share, disposition);
  }
  bool RenameBelow(Handle root, const Text& root_path, Handle file, const Text& from, const Text& to) override {
    return PosixFileSystem::RenameBelow(root, Map(root_path), file, Map(from), Map(to));
  }
  bool MakeDirectory(const Text& path) override { return PosixFileSystem::MakeDirectory(Map(path)); }
  bool MakePrivateDirectory(const Text& path) override { return PosixFileSystem::MakePrivateDirectory(Map(path)); }
  Handle HoldDirectory(const Text& path) override { return PosixFileSystem::HoldDirectory(Map(path)); }
  bool FindFirst(const Text& path, FoundEntry* found) override { return PosixFileSystem::FindFirst(Map(path), found); }
  bool List(const Text& pattern, std::vector<FoundEntry>* entries) override {
    return PosixFileSystem::List(Map(pattern), entries);
  }
  uint32_t Attributes(const Text& path) override { return PosixFileSystem::Attributes(Map(path)); }
  bool IsReparsePoint(const Text& path) override { return PosixFileSystem::IsReparsePoint(Map(path)); }
  unsigned DriveType(const Text& root) override {
    return FoldAsciiCase(root.substr(0, 2)) == u"c:" ? kDriveFixed : kDriveNoRootDir;
  }

 private:
  // Only drive C exists; any other path maps to a name that is never there.
  Text Map(const Text& path) const {
    if (path.size() >= 2 && FoldAsciiCase(path.substr(0, 2)) == u"c:") return root_ + path.substr(2);
    return root_ + u"\\no-such-drive\\" + path;
  }

  Text root_;  // the temporary directory, with a trailing separator
  std::map<Text, int> held_;
  std::vector<Text> unopenable_;
};

}  // namespace rq::test
