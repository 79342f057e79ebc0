// Starting another program without waiting for it: the installed program after
// success, the uninstaller after a failure.
#pragma once

#include "base/text.h"
#include "install/session.h"
#include "platform/desktop.h"

namespace rq {

// The file in double quotes (unless it already begins with one), then a space and
// the parameters when there are any.
Text BuildCommandLine(const Text& file, const Text& parameters);

bool StartProgram(Desktop& desktop, const Text& file, const Text& parameters, const Text& working_directory);

// Starts "InstallDirectoryName" + "\" + "ExecutableFileName" in its own directory.
void LaunchInstalledProgram(Session& session);

}  // namespace rq
