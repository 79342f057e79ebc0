// Paths that Windows can't take. Windows 7 and 8, and 10 and 11 unless their
// long-path policy is on, open no path of 260 characters or more and create no
// folder of 248 or more; the shortcuts' targets and the folder chooser stop at
// 260 on every Windows. An installation folder so deep that a file of the
// installation would pass those lengths is refused before anything is made, so
// that no installation is left half done by a file that can't be written, a
// shortcut that can't point to its program or an uninstaller that can't remove
// what it finds.
#pragma once

#include <cstddef>

#include "base/text.h"
#include "install/session.h"

namespace rq {

constexpr std::size_t kLongestPath = 259;
constexpr std::size_t kLongestFolderPath = 247;

// Whether everything the installation writes into `directory` stays within
// those lengths: the directory, every "[files]" line's file and the folders it
// needs, the temporary name a large file is written under, and the
// installation log, the longest of the installer's own files (the uninstaller,
// the copy of the files block, the directory check's test file). Paths are
// counted as written, "\" and "/" alike.
bool InstalledPathsFit(Session& session, const Text& directory);

}  // namespace rq
