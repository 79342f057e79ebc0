// The Start-menu folder with its item and uninstall shortcuts, and the desktop
// shortcut, for the current user or for all users. New folders and new shortcut
// files are recorded in the open installation log. Each is made and written
// below its shell folder, held while its shortcuts are made.
#pragma once

#include <cstdint>

#include "base/text.h"
#include "install/session.h"

namespace rq {

// Both parts as the settings ask for them; true when neither that ran failed.
bool CreateShortcuts(Session& session);
// The folder (created when missing), one shortcut per item, the uninstall
// shortcut. False when the programs folder is unknown or the subfolder can't be
// created (nothing is attempted then), or when any shortcut failed.
bool CreateStartMenuShortcuts(Session& session);
// False when the desktop folder is unknown or no desktop item is configured.
bool CreateDesktopShortcut(Session& session);
// One shortcut file that starts `target` in the target's own directory,
// written below the shell folder `root` where it was checked to land (an
// elevated run writes into folders the user can change); a file that was not
// there before is recorded as created.
bool CreateShortcut(Session& session, const RootFolder& root, const Text& target, const Text& link_file,
                    const Text& icon_file, int8_t icon_index);

}  // namespace rq
