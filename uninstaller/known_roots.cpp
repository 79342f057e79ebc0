#include "uninstaller/known_roots.h"

#include "uninstaller/path_rules.h"

namespace rq {

KnownRoots::KnownRoots(std::vector<Text> folders) {
  for (const Text& folder : folders) Add(folder);
}

void KnownRoots::Add(const Text& folder) {
  const Text folded = ComparablePath(folder);
  if (!folded.empty()) folders_.push_back(folded);
}

KnownRoots KnownRoots::OfThisMachine(Environment& env, Shell& shell) {
  KnownRoots roots;
  // The variables' names in ASCII, one after the other: half the room of
  // UTF-16, and no table of their addresses.
  for (const char* name = "ProgramFiles\0ProgramFiles(x86)\0ProgramW6432\0USERPROFILE\0"; *name != 0;) {
    const Text wide = AsciiText(name);
    roots.Add(env.Variable(wide));
    name += wide.size() + 1;
  }
  // Every folder the shell has a name for: a walk up from an empty folder
  // must not take the user's Documents or StartUp along.
  for (int folder = 0; folder < kFolderIdLimit; ++folder) roots.Add(shell.FolderPath(folder));
  return roots;
}

bool KnownRoots::Contains(const Text& path) const {
  if (IsDriveOrShareRoot(path)) return true;
  const Text folded = ComparablePath(path);
  for (const Text& folder : folders_) {
    if (folder == folded) return true;
  }
  return false;
}

}  // namespace rq
