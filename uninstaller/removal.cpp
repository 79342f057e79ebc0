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
    if (entry.name != u"." && entry.name != u"..") return false;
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

// Removes a file; one that is read-only is made writable first (Windows
// refuses to delete it otherwise). A link is removed as the link.
bool RemoveOneFile(FileSystem& files, const Text& file) {
  if (files.RemoveFile(file)) return true;
  const uint32_t attributes = files.Attributes(file);
  if (attributes == kAttributesInvalid) return true;  // gone all the same
  if ((attributes & kAttributeReadOnly) != 0 && (attributes & kAttributeDirectory) == 0 &&
      !files.IsReparsePoint(file) && files.SetAttributes(file, attributes & ~kAttributeReadOnly)) {
    if (files.RemoveFile(file)) return true;
  }
  return !PathExists(files, file);
}

// Removes the now empty parents of a removed directory, walking up while they
// lie in the scope, until a known root or a folder that still holds something.
void RemoveEmptyParents(FileSystem& files, const Text& directory, const KnownRoots& roots,
                        const RemovalScope& scope) {
  for (Text parent = ParentDirectory(directory);
       !parent.empty() && scope.MayRemoveEmptyFolder(ComparablePath(parent)) && !roots.Contains(parent);
       parent = ParentDirectory(parent)) {
    if (files.IsReparsePoint(parent) || !files.RemoveEmptyDirectory(parent)) return;
  }
}

}  // namespace

bool PathExists(FileSystem& files, const Text& path) {
  return files.Attributes(WithoutTrailingSeparators(path)) != kAttributesInvalid;
}

bool RemoveDirectoryIfEmpty(FileSystem& files, const Text& directory) {
  const Text bare = WithoutTrailingSeparators(directory);
  if (!PathExists(files, bare)) return true;
  return files.RemoveEmptyDirectory(bare) || !PathExists(files, bare);
}

RemovalOutcome CarryOutRemoval(FileSystem& files, Processes& processes, const RemovalPlan& plan,
                               const KnownRoots& roots, const RemovalScope& scope, const RetryPolicy& retry,
                               Progress* progress) {
  RemovalOutcome outcome;
  NoProgress none;
  Progress& shown = progress != nullptr ? *progress : none;
  shown.Begin(plan.files.size() + plan.directories.size());

  std::vector<Text> stuck;
  for (const Text& file : plan.files) {
    shown.Item(file);
    shown.Advance(1);
    // The file itself may be a link (it goes as one); its folders may not.
    if (LinkAbove(files, scope, file)) {
      ++outcome.skipped;
      continue;
    }
    if (files.IsReparsePoint(file)) {
      // Removed as the link; where the system can't do that without touching
      // what it points at, it stays and is counted.
      if (!files.RemoveFile(file) && files.Attributes(file) != kAttributesInvalid) ++outcome.skipped;
      continue;
    }
    if (!RemoveOneFile(files, file)) stuck.push_back(file);
  }
  for (int round = 0; round < retry.rounds && !stuck.empty(); ++round) {
    processes.Pause(retry.pause_ms);
    shown.Advance(0);
    std::vector<Text> still;
    for (const Text& file : stuck) {
      if (!RemoveOneFile(files, file)) still.push_back(file);
    }
    stuck.swap(still);
  }
  outcome.left = stuck;

  for (const Text& directory : plan.directories) {
    shown.Advance(1);
    const Text bare = WithoutTrailingSeparators(directory);
    if (roots.Contains(bare)) continue;  // never a shell folder or a drive, even when recorded
    if (LinkAbove(files, scope, bare) || files.IsReparsePoint(bare)) {
      ++outcome.skipped;
      continue;
    }
    if (PathExists(files, bare) && !files.RemoveEmptyDirectory(bare) && PathExists(files, bare)) {
      if (IsEmptyDirectory(files, bare)) {
        outcome.left.push_back(directory);
      } else {
        outcome.kept_directories.push_back(directory);
      }
      continue;
    }
    RemoveEmptyParents(files, bare, roots, scope);
  }
  return outcome;
}

}  // namespace rq
