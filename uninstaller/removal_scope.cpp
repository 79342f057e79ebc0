/*
 * Keeps the folders removal may act in as comparable paths and answers by prefix whether a path
 * lies below one. Both ways of building a scope pass the installation folder to AddRoot before the
 * shortcut folders, and RootLength depends on that order.
 */
#include "uninstaller/removal_scope.h"

#include "uninstaller/path_rules.h"

namespace rq {
namespace {

// The folder's comparable form, or empty when it has no clean one. A drive's
// root may come without its separator ("E:", the parent of "E:\app.exe").
Text ComparableFolder(const Text& folder) {
  Text clean;
  return !folder.empty() && CleanPath(folder + u"\\", &clean) ? ComparableOfClean(clean) : Text();
}

}  // namespace

RemovalScope::RemovalScope(const Text& installation_folder, const std::vector<Text>& shortcut_folders)
    : installation_(ComparableFolder(installation_folder)) {
  AddRoot(installation_folder);
  for (const Text& folder : shortcut_folders) AddRoot(folder);
}

void RemovalScope::AddRoot(const Text& folder) {
  const Text root = ComparableFolder(folder);
  // A folder without a clean form adds no root, so paths in it count as outside the scope.
  if (!root.empty()) roots_.push_back(root);
}

RemovalScope RemovalScope::OfThisMachine(Shell& shell, const Text& installation_folder) {
  RemovalScope scope;
  scope.installation_ = ComparableFolder(installation_folder);
  scope.AddRoot(installation_folder);
  for (int folder : {kFolderPrograms, kFolderCommonPrograms, kFolderDesktopDirectory, kFolderCommonDesktopDirectory}) {
    scope.AddRoot(shell.FolderPath(folder));
  }
  return scope;
}

std::size_t RemovalScope::RootLength(const Text& comparable) const {
  // The first match wins, not the longest: a shortcut folder inside the installation folder yields
  // the installation folder's length.
  for (const Text& root : roots_) {
    if (IsBelow(comparable, root)) return root.size();
  }
  return 0;
}

bool RemovalScope::InInstallationFolder(const Text& comparable) const { return IsBelow(comparable, installation_); }

bool RemovalScope::MayRemoveEmptyFolder(const Text& comparable) const {
  // Without the emptiness test, an empty path would equal an installation folder that has no clean
  // form.
  return RootLength(comparable) != 0 || (!installation_.empty() && comparable == installation_);
}

}  // namespace rq
