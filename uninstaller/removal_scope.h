// Where the uninstaller may act: below its installation folder (the folder its
// log lies in) and below the programs-menu and desktop folders of the current
// user and of all users, where the installation put its shortcuts. A path from
// the log is data: anything it names elsewhere is skipped, whatever it says.
#pragma once

#include <vector>

#include "base/text.h"
#include "platform/shell.h"

namespace rq {

class RemovalScope {
 public:
  RemovalScope() = default;
  RemovalScope(const Text& installation_folder, const std::vector<Text>& shortcut_folders);

  // The shortcut folders of this machine, from the shell.
  static RemovalScope OfThisMachine(Shell& shell, const Text& installation_folder);

  // Each takes a path in its comparable form (ComparablePath).
  // How many of its leading characters are the root it lies below, the
  // installation folder first; 0 when it lies below none.
  std::size_t RootLength(const Text& comparable) const;
  bool InInstallationFolder(const Text& comparable) const;
  // Whether an empty folder may go with the directories below it: inside a
  // root, or the installation folder itself (the log never names it).
  bool MayRemoveEmptyFolder(const Text& comparable) const;

 private:
  Text installation_;  // comparable; empty when it has no clean form
  void AddRoot(const Text& folder);

  std::vector<Text> roots_;  // comparable, the installation folder first
};

}  // namespace rq
