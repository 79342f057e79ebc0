// The shell of a Linux desktop: the user's application menu and desktop
// folders, and shortcuts made as desktop entries under the name asked for
// (the link file's name without its folder and ".lnk"). No program of the
// product runs on it: it serves the native tests.
#pragma once

#include "platform/shell.h"

namespace rq {

class PosixShell : public Shell {
 public:
  Text FolderPath(int folder) override;
  bool CreateShellLink(const Text& target, const Text& working_directory, const Text& link_file,
                       const Text& icon_file, int icon_index, std::vector<uint8_t>* bytes) override;
};

}  // namespace rq
