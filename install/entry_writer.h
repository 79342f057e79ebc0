// Every unpacked file is written here, and what the installation creates is
// recorded in the installation log while it is open.
#pragma once

#include "base/text.h"
#include "install/file_ops.h"
#include "install/session.h"

namespace rq {

enum class CreatedKind { kPath, kFile };

// Appends "CreatedPath" or "CreatedFile", a tab and the path ("/" as "\") to the
// open log; does nothing when no log is open.
void LogCreated(Session& session, CreatedKind kind, const Text& path);

bool WritePackEntry(Session& session, const Text& target_path, DateValue date, bool write_always,
                    bool log_as_created);

}  // namespace rq
