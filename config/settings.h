// The "[settings]" section of settings.txt into the settings store.
#pragma once

#include "base/text.h"
#include "config/string_map.h"
#include "platform/file_system.h"

namespace rq {

// True when the file could be opened and holds a "[settings]" line.
bool LoadSettings(FileSystem& files, const Text& settings_path, SettingsStore& settings);

}  // namespace rq
