// The Windows shell: its special folders (SHGetFolderPathW) and shortcuts
// written as .lnk files through IShellLinkW.
#pragma once

#include "platform/shell.h"

namespace rq {

class Win32Shell : public Shell {
 public:
  Text FolderPath(int folder) override;
  bool CreateShellLink(const Text& target, const Text& working_directory, const Text& link_file,
                       const Text& icon_file, int icon_index) override;
};

}  // namespace rq
