// The private work directory under the user's temporary directory, and the two
// free-name generators that append the millisecond tick count.
#pragma once

#include <cstdint>
#include <vector>

#include "base/text.h"
#include "platform/environment.h"
#include "platform/file_system.h"
#include "platform/root_folder.h"

namespace rq {

Text TempBaseDirectory(Environment& env);
Text UniqueDirectoryName(FileSystem& files, Environment& env, const Text& base, const Text& prefix,
                         uint32_t limit_ms);
Text UniqueFileName(FileSystem& files, Environment& env, const Text& prefix, const Text& suffix,
                    const Text& middle, uint32_t limit_ms);
// One level, private to the Administrators when the program runs elevated.
bool CreateOneDirectory(FileSystem& files, const Text& path);
// Deletes the files `names` (what this run wrote there) and then the directory,
// which goes only when that left it empty, each through the checked removal
// below `root` (the folder it was made in). Nothing else in it is deleted, and
// nothing at all when `path` is a link: whatever was put in the directory's
// place, or into it, by someone else stays where it is.
bool DeleteWorkDirectory(const RootFolder& root, const Text& path, const std::vector<Text>& names);

// The tick count as names carry it: a signed 32-bit decimal number.
Text TickText(uint32_t ticks);

}  // namespace rq
