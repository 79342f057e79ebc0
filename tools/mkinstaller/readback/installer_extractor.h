// Writes a finished installer back out as a project folder.
#pragma once

#include <filesystem>
#include <ostream>

namespace rq {

// settings.txt (block 1 exactly as carried, so its "[files]" section, with every
// size and date, is kept and a new build uses it as written), lang/ID.lng, files/
// by the "[files]" paths (modification times set from their dates where given)
// and uninstaller.exe. Refuses an installer that does not verify, and a target
// folder that exists and is not empty. Throws BuildError.
void ExtractInstaller(const std::filesystem::path& installer, const std::filesystem::path& dir,
                      std::ostream& out);

}  // namespace rq
