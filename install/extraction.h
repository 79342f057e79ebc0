// The application files (block 3) and the uninstaller (block 4) into the
// installation directory, under the rule that leaves unchanged files alone.
#pragma once

#include <cstdint>

#include "base/text.h"
#include "install/file_ops.h"
#include "install/session.h"

namespace rq {

// Applies the update rule to one "[files]" line whose target is built; consumes
// the line's pack entry unless the target is a directory. Given `hold`, the
// target is left held there, as WritePackEntry holds it (a file the rule
// keeps is held as it stands).
bool ExtractFileEntry(Session& session, const Text& target_path, int32_t size, DateValue date,
                      FileHandle* hold = nullptr);

// Block 3 paired line by line with the "[files]" section of settings.txt. An
// empty block or a settings file without "[files]" is nothing to extract; a
// block, archive or settings file that can't be read fails.
bool ExtractFiles(Session& session);

// Block 4 becomes the uninstaller beside the installed files; sets
// session.uninstaller_path once the block's archive is open, and holds the
// file in session.uninstaller_hold. A file already there is kept only when it
// holds the block's entry byte for byte: one of the same size that someone
// else put there must never be started by the roll-back.
bool ExtractUninstaller(Session& session);

}  // namespace rq
