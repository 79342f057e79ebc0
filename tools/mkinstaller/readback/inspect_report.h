// The report of "mkinstaller inspect": the payload's layout and the outcome of
// verifying every entry.
#pragma once

#include <ostream>
#include <string>

#include "tools/mkinstaller/readback/installer_check.h"

namespace rq {

// Prints the layout to `out`; returns true when nothing is wrong.
bool PrintInspectReport(const std::string& shown_path, const InstallerCheck& check,
                        std::ostream& out);

}  // namespace rq
