// The private work directory under the user's temporary directory, and the two
// free-name generators that append the millisecond tick count.
#pragma once

#include <cstdint>

#include "base/text.h"
#include "platform/environment.h"
#include "platform/file_system.h"

namespace rq {

Text TempBaseDirectory(Environment& env);
Text UniqueDirectoryName(FileSystem& files, Environment& env, const Text& base, const Text& prefix,
                         uint32_t limit_ms);
Text UniqueFileName(FileSystem& files, Environment& env, const Text& prefix, const Text& suffix,
                    const Text& middle, uint32_t limit_ms);
bool CreateOneDirectory(FileSystem& files, const Text& path);
bool DeleteWorkDirectory(FileSystem& files, const Text& path);

// The tick count as names carry it: a signed 32-bit decimal number.
Text TickText(uint32_t ticks);

}  // namespace rq
