// Folders the uninstaller never removes, and where the walk up through empty
// parent folders stops: every drive and network share root, the Program Files
// folders, the user's profile, and every folder the shell names (the programs
// menu and the desktop, StartUp, Documents, ..., the current user's and all
// users'), whatever the log says.
#pragma once

#include <vector>

#include "base/text.h"
#include "platform/environment.h"
#include "platform/shell.h"

namespace rq {

class KnownRoots {
 public:
  KnownRoots() = default;
  explicit KnownRoots(std::vector<Text> folders);

  // The folders of this machine, from the environment and the shell.
  static KnownRoots OfThisMachine(Environment& env, Shell& shell);

  bool Contains(const Text& path) const;  // a drive or share root counts always

 private:
  void Add(const Text& folder);

  std::vector<Text> folders_;  // folded, without trailing separators
};

}  // namespace rq
