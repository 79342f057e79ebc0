#include "uninstaller/removal.h"

#include "uninstaller/path_rules.h"

namespace rq {
namespace {

class NoProgress : public Progress {
 public:
  void Begin(uint64_t) override {}
  void Advance(uint64_t) override {}
};

bool IsEmptyDirectory(FileSystem& files, const Text& directory) {
  std::vector<FoundEntry> entries;
  if (!files.List(directory + u"\\*.*", &entries)) return false;
  for (const FoundEntry& entry : entries) {
    // "." and ".." are the only names of one or two characters, all dots.
    const Text& name = entry.name;
    if (name.empty() || name.size() > 2 || name[0] != u'.' || name.back() != u'.') return false;
  }
  return true;
}

// Whether a folder between `path` and its scope root is a link. A path of no
// root counts as one: it is not acted on.
bool LinkAbove(FileSystem& files, const RemovalScope& scope, const Text& path) {
  const std::size_t root = scope.RootLength(ComparablePath(path));
  if (root == 0) return true;
  const Text parent = ParentDirectory(path);
  return parent.size() > root && HasReparsePointBelow(files, path.substr(0, root), parent);
}

// Whether the item at `path` is a link, or has one on its way: such an item
// is counted as skipped rather than left; its removal would refuse it all
// the same.
bool LinkOnTheWay(FileSystem& files, const RemovalScope& scope, const Text& path) {
  return LinkAbove(files, scope, path) || files.IsReparsePoint(path);
}

// The scope's roots, each held from its first use to the end of the removal:
// every removal goes through the checked removal below its root, so the first
// attempt and every retry alike land only where they are named, whatever was
// renamed or linked meanwhile.
class HeldRoots {
 public:
  HeldRoots(FileSystem& files, const RemovalScope& scope) : files_(files), scope_(scope) {}

  // False, nothing done, for a path below no root.
  bool Remove(const Text& path, unsigned flags) {
    const Text comparable = ComparablePath(path);
    std::size_t length = scope_.RootLength(comparable);
    if (length == 0 && scope_.MayRemoveEmptyFolder(comparable)) length = path.size();  // the installation folder
    if (length == 0) return false;
    const Text root = path.substr(0, length);
    std::size_t at = 0;
    while (at < count_ && !SameIgnoringCase(held_[at].path(), root)) ++at;
    if (at == count_) {
      if (count_ == kMostRoots) return false;
      held_[count_++] = RootFolder(files_, root);
    }
    return held_[at].Remove(path, flags);
  }

 private:
  // The installation folder and the four shortcut folders.
  static constexpr std::size_t kMostRoots = 5;
  FileSystem& files_;
  const RemovalScope& scope_;
  RootFolder held_[kMostRoots];
  std::size_t count_ = 0;
};

// Removes a file; one that is read-only is made writable first (Windows
// refuses to delete it otherwise).
bool RemoveOneFile(HeldRoots& held, FileSystem& files, const Text& file) {
  return held.Remove(file, kRemoveReadOnly) || !PathExists(files, file);
}

// Removes the now empty parents of a removed directory, walking up while they
// lie in the scope, until a known root or a folder that still holds something.
void RemoveEmptyParents(HeldRoots& held, const Text& directory, const KnownRoots& roots,
                        const RemovalScope& scope) {
  for (Text parent = ParentDirectory(directory);
       !parent.empty() && scope.MayRemoveEmptyFolder(ComparablePath(parent)) && !roots.Contains(parent);
       parent = ParentDirectory(parent)) {
    if (!held.Remove(parent, kRemoveFolder)) return;
  }
}

}  // namespace

bool PathExists(FileSystem& files, const Text& path) {
  return files.Attributes(WithoutTrailingSeparators(path)) != kAttributesInvalid;
}

bool RemoveDirectoryIfEmpty(const RootFolder& root, FileSystem& files, const Text& directory) {
  const Text bare = WithoutTrailingSeparators(directory);
  if (!PathExists(files, bare)) return true;
  return root.Remove(bare, kRemoveFolder) || !PathExists(files, bare);
}

RemovalOutcome CarryOutRemoval(FileSystem& files, Processes& processes, const RemovalPlan& plan,
                               const KnownRoots& roots, const RemovalScope& scope, const RetryPolicy& retry,
                               Progress* progress) {
  RemovalOutcome outcome;
  NoProgress none;
  Progress& shown = progress != nullptr ? *progress : none;
  shown.Begin(plan.files.size() + plan.directories.size());

  HeldRoots held(files, scope);
  std::vector<Text>& stuck = outcome.left;  // the files still there
  for (const Text& file : plan.files) {
    shown.Item(file);
    shown.Advance(1);
    if (LinkOnTheWay(files, scope, file)) {
      ++outcome.skipped;
      continue;
    }
    if (!RemoveOneFile(held, files, file)) stuck.push_back(file);
  }
  for (int round = 0; round < retry.rounds && !stuck.empty(); ++round) {
    processes.Pause(retry.pause_ms);
    shown.Advance(0);
    std::vector<Text> still;
    for (const Text& file : stuck) {
      if (!RemoveOneFile(held, files, file)) still.push_back(file);
    }
    stuck.swap(still);
  }

  for (const Text& directory : plan.directories) {
    shown.Advance(1);
    const Text bare = WithoutTrailingSeparators(directory);
    if (roots.Contains(bare)) continue;  // never a shell folder or a drive, even when recorded
    if (LinkOnTheWay(files, scope, bare)) {
      ++outcome.skipped;
      continue;
    }
    if (PathExists(files, bare) && !held.Remove(bare, kRemoveFolder) && PathExists(files, bare)) {
      if (IsEmptyDirectory(files, bare)) {
        outcome.left.push_back(directory);
      } else {
        outcome.kept_directories.push_back(directory);
      }
      continue;
    }
    RemoveEmptyParents(held, bare, roots, scope);
  }
  return outcome;
}

}  // namespace rq
