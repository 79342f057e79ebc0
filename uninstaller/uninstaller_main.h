// The uninstaller's run. Started by the user (or by the installer after a
// failed installation), it finds the installation log beside itself, asks,
// copies itself into a folder of its own in the temporary directory and waits
// while the copy removes what the log records inside the installation; the
// copy leaves its result beside itself and reports, and once the original has
// ended it deletes the original's file, the log and the then empty
// installation folder. Exit codes: 0 everything recorded is gone, 1 something
// was left (or the user said No), 2 no usable installation log, or no result
// from the copy.
#pragma once

#include <vector>

#include "base/text.h"
#include "platform/platform.h"
#include "platform/processes.h"

namespace rq {

constexpr int kUninstallComplete = 0;
constexpr int kUninstallIncomplete = 1;
constexpr int kUninstallNoLog = 2;

// "BASE_uninstall.exe" gives "BASE_install_log.txt" beside it (the ending
// compared without regard to letter case); empty for any other name.
Text LogPathForUninstaller(const Text& uninstaller_path);

// `arguments` without the program's own name.
int UninstallerMain(Platform& platform, Processes& processes, const std::vector<Text>& arguments);

}  // namespace rq
