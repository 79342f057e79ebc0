// Language files: the header reader, and the loading of a language's "[install]"
// texts and "[uninstall]" lines.
#pragma once

#include <vector>

#include "base/text.h"
#include "config/string_map.h"
#include "config/text_file.h"
#include "platform/file_system.h"

namespace rq {

struct LanguageEntry {
  Text identifier;
  Text display_name;
};
using LanguageList = std::vector<LanguageEntry>;

Text ReadHeaderValue(FileSystem& files, const Text& path, const Text& group, const Text& key,
                     const Text& default_value);
Text ReadLanguageName(FileSystem& files, const Text& path);
// The same from a language file open for reading.
Text ReadLanguageName(TextFile& file);

// Stores the "[install]" texts of the file into `strings` and appends its
// "[uninstall]" lines to `uninstall_text`. A file that can't be opened changes nothing.
void LoadLanguageFile(FileSystem& files, const Text& path, const SettingsStore& settings,
                      LanguageStrings& strings, Text& uninstall_text);
void LoadLanguageFile(TextFile& file, const SettingsStore& settings, LanguageStrings& strings,
                      Text& uninstall_text);

}  // namespace rq
