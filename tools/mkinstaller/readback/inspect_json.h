// The report of "mkinstaller inspect --json" (and the part of a build report
// that describes the file written): one JSON object for CI to read, with a
// "format" number that changes only when a field changes its meaning or goes.
#pragma once

#include <ostream>
#include <string>

#include "tools/mkinstaller/readback/installer_check.h"
#include "tools/mkinstaller/readback/json_writer.h"

namespace rq {

constexpr int kReportFormat = 1;

// The installer's members of the object, "format" first; the caller opens
// and closes the object, so that a build report can add its own members.
void WriteInstallerFields(const std::string& shown_path, const InstallerCheck& check, JsonWriter& json);

// The whole object and a line end.
void PrintInspectJson(const std::string& shown_path, const InstallerCheck& check, std::ostream& out);

// The object for a file that can't be read at all (missing, a folder): what
// is not known is null, so that a script still reads one object.
void PrintUnreadableInspectJson(const std::string& shown_path, const std::string& problem, std::ostream& out);

}  // namespace rq
