#include "uninstaller/removal.h"

#include "uninstaller/path_rules.h"

namespace rq {
namespace {

bool IsEmptyDirectory(FileSystem& files, const Text& directory) {
  std::vector<FoundEntry> entries;
  if (!files.List(directory + u"\\*.*", &entries)) return false;
  for (const FoundEntry& entry : entries) {
    if (entry.name != u"." && entry.name != u"..") return false;
  }
  return true;
}

// Removes the now empty parents of a removed directory, walking up until a
// known root or a folder that still holds something.
void RemoveEmptyParents(FileSystem& files, const Text& directory, const KnownRoots& roots) {
  for (Text parent = ParentDirectory(directory); !parent.empty() && !roots.Contains(parent);
       parent = ParentDirectory(parent)) {
    if (!files.RemoveEmptyDirectory(parent)) return;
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
                               const KnownRoots& roots, const RetryPolicy& retry) {
  RemovalOutcome outcome;

  std::vector<Text> stuck;
  for (const Text& file : plan.files) {
    if (!files.RemoveFile(file) && PathExists(files, file)) stuck.push_back(file);
  }
  for (int round = 0; round < retry.rounds && !stuck.empty(); ++round) {
    processes.Pause(retry.pause_ms);
    std::vector<Text> still;
    for (const Text& file : stuck) {
      if (!files.RemoveFile(file) && PathExists(files, file)) still.push_back(file);
    }
    stuck.swap(still);
  }
  outcome.left = stuck;

  for (const Text& directory : plan.directories) {
    const Text bare = WithoutTrailingSeparators(directory);
    if (roots.Contains(bare)) continue;  // never a shell folder or a drive, even when recorded
    if (PathExists(files, bare) && !files.RemoveEmptyDirectory(bare) && PathExists(files, bare)) {
      if (IsEmptyDirectory(files, bare)) {
        outcome.left.push_back(directory);
      } else {
        outcome.kept_directories.push_back(directory);
      }
      continue;
    }
    RemoveEmptyParents(files, bare, roots);
  }
  return outcome;
}

}  // namespace rq
