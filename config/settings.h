// The "[settings]" section of settings.txt into the settings store.
#pragma once

#include "base/text.h"
#include "config/string_map.h"
#include "config/text_file.h"
#include "platform/file_system.h"

namespace rq {

// True when the file could be opened and holds a "[settings]" line.
bool LoadSettings(FileSystem& files, const Text& settings_path, SettingsStore& settings);
// The same from a settings file open for reading.
bool LoadSettings(TextFile& file, SettingsStore& settings);

}  // namespace rq
