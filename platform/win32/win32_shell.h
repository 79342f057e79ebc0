// The Windows shell: its special folders (SHGetFolderPathW) and the bytes of
// .lnk files, made through IShellLinkW and saved to memory.
#pragma once

#include "platform/shell.h"

namespace rq {

class Win32Shell : public Shell {
 public:
  Text FolderPath(int folder) override;
  bool CreateShellLink(const Text& target, const Text& working_directory, const Text& link_file,
                       const Text& icon_file, int icon_index, std::vector<uint8_t>* bytes) override;
};

}  // namespace rq
