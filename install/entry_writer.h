// Every unpacked file is written here, and what the installation creates is
// recorded in the installation log while it is open.
#pragma once

#include "base/text.h"
#include "config/install_log_lines.h"
#include "config/text_file.h"
#include "install/file_ops.h"
#include "install/session.h"

namespace rq {

// Appends "CreatedPath" or "CreatedFile", a tab and the path ("/" as "\") to
// `log`; does nothing when it is not open.
void LogCreated(TextFile& log, CreatedKind kind, const Text& path);

// Creates the missing directories along a directory path that ends with a
// separator, each below `root` and checked there (see CreatePathBelow), and
// records them: on success one "CreatedPath" line for the whole chain, naming
// `directory`; on failure one for the deepest directory it did create, if
// any, so that the uninstaller still finds it.
bool CreateRecordedPath(Session& session, const RootFolder& root, const Text& directory);

// Whether a target that already holds the entry byte for byte is written over.
// (A large entry, too large to be compared in memory, is always written.)
enum class WriteWhen { kAlways, kUnlessSameBytes };
// Whether the written file gets a "CreatedFile" line, so that the uninstaller
// removes it; a file that was there before the installation gets none.
enum class LogCreation { kAsCreated, kNotLogged };

// Given `hold`, the target is left open in it for reading, shared only for
// reading, from its write on, so that nobody can overwrite, rename or delete
// it until the holder lets go: for a program the run starts later. Between the
// write and that open someone could have changed it, so it is compared with
// the entry first; a target that differs, or was written short, is not held
// and fails. An entry too large to be held whole goes to a new file beside
// the target first and replaces it only once it came out whole.
bool WritePackEntry(Session& session, const Text& target_path, DateValue date, WriteWhen when,
                    LogCreation logging, FileHandle* hold = nullptr);

}  // namespace rq
