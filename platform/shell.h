// The desktop shell: its special folders and its shortcut files.
#pragma once

#include <cstdint>
#include <vector>

#include "base/text.h"

namespace rq {

// Shell folders by their Windows identifiers.
constexpr int kFolderPrograms = 2;
constexpr int kFolderDesktopDirectory = 16;
constexpr int kFolderCommonPrograms = 23;
constexpr int kFolderCommonDesktopDirectory = 25;
// Every identifier lies below this one.
constexpr int kFolderIdLimit = 0x40;

class Shell {
 public:
  // The folder's path without a trailing separator; empty when the shell has none.
  virtual Text FolderPath(int folder) = 0;
  // Makes the bytes of one shortcut file, to be saved as `link_file`, that
  // starts `target` in `working_directory`, shown with the icon given. False
  // when the shortcut could not be made. The caller writes them itself, where
  // it checked that the file lands. Refused (false) by a backend without it:
  // the uninstaller's, which makes no shortcut.
  virtual bool CreateShellLink(const Text& /*target*/, const Text& /*working_directory*/, const Text& /*link_file*/,
                               const Text& /*icon_file*/, int /*icon_index*/, std::vector<uint8_t>* /*bytes*/) {
    return false;
  }

 protected:
  // Never deleted through the interface (each backend lives where its program
  // or test made it), so that no table of virtual functions holds a destructor.
  ~Shell() = default;
};

}  // namespace rq
