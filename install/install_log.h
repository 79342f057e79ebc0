// The installation log beside the installed files: a head with the
// uninstaller's texts, written once, then one dated record per run of what the
// run created. The uninstaller reads it later.
#pragma once

#include "base/text.h"
#include "config/install_log_lines.h"
#include "install/file_ops.h"
#include "install/session.h"
#include "platform/environment.h"

namespace rq {

// Opens or creates the log, writes the head into an empty one and this run's
// date line; false when the file can't be opened (session.install_log then
// stays closed).
bool OpenInstallLog(Session& session);
// Ends the run's record with an empty line and closes the log.
void CloseInstallLog(Session& session);

DateValue CurrentDateValue(Environment& env);

}  // namespace rq
