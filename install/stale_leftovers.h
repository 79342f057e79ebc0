// What an installer that was ended midway (killed, a power cut) left of its own
// in the installation directory: no log names these files, so nothing else
// would ever remove them.
#pragma once

#include "base/text.h"
#include "platform/file_system.h"
#include "platform/root_folder.h"

namespace rq {

// Removes the new files of large entries, "<target>.rq<ticks>.part", that an
// earlier run left beside `target_path`, each through the checked removal
// below `root`. One that a running installer still writes is held open
// without delete sharing: its removal fails, and it stays.
void RemoveStalePartialFiles(const RootFolder& root, FileSystem& files, const Text& target_path);

// Whether `name` is one that an entry's new file for `target_name` gets.
bool IsPartialFileName(const Text& name, const Text& target_name);

}  // namespace rq
