// The whole run of the installer: open its own file, find the payload, work in a
// temporary directory, run the steps in their fixed order, report the outcome.
#pragma once

#include "install/session.h"

namespace rq {

enum class RunOutcome { kFailed, kCancelled, kInstalled };

// Runs everything up to the report and returns the outcome; RunAndReport adds
// the report. Split so that tests can look at the outcome itself.
RunOutcome RunUpToReport(Session& session);
void ReportOutcome(Session& session, RunOutcome outcome);

// The installation itself, with the installer file on its third block: the log
// is opened, the files, the uninstaller and the shortcuts are put in place, and
// the log is closed whatever happened.
bool RunInstallation(Session& session);

// The stub's whole run: RunUpToReport, then ReportOutcome.
void RunAndReport(Session& session);

}  // namespace rq
