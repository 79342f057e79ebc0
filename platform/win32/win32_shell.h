// The Windows shell: its special folders (SHGetFolderPathW) and the bytes of
// .lnk files, made through IShellLinkW and saved to memory.
#pragma once

#include "platform/shell.h"

namespace rq {

// The folders alone; the uninstaller's backend.
class Win32ShellFolders : public Shell {
 public:
  Text FolderPath(int folder) override;
};

// The installer's backend: the folders and the shortcuts.
class Win32Shell final : public Win32ShellFolders {
 public:
  bool CreateShellLink(const Text& target, const Text& working_directory, const Text& link_file,
                       const Text& icon_file, int icon_index, std::vector<uint8_t>* bytes) override;
};

}  // namespace rq
