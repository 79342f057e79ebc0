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
  for (const char16_t* name : {u"ProgramFiles", u"ProgramFiles(x86)", u"ProgramW6432", u"USERPROFILE"}) {
    roots.Add(env.Variable(name));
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
