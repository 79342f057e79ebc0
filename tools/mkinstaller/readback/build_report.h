// The report of "mkinstaller build --report FILE.json": what inspect --json
// gives for the file just written, and the build's own facts beside it: its
// level and threads, the project's warnings (file, line, text) and the time
// of each step.
#pragma once

#include <ostream>
#include <string>

#include "tools/mkinstaller/packing/installer_builder.h"
#include "tools/mkinstaller/readback/installer_check.h"

namespace rq {

struct WarningPlace {
  std::string file;  // as the warning names it; "" when it names none
  int line = 0;      // 0 when it names no line
  std::string text;
};

// A warning as the builder words it, "FILE:LINE: TEXT" or "FILE: TEXT", taken apart.
WarningPlace SplitWarning(const std::string& warning);

void PrintBuildReport(const std::string& shown_output, const InstallerCheck& check, const BuildRecord& record,
                      const BuildOptions& options, double total_seconds, std::ostream& out);

}  // namespace rq
