#include "config/settings.h"

#include "config/syntax.h"
#include "config/text_file.h"

namespace rq {

bool LoadSettings(FileSystem& files, const Text& settings_path, SettingsStore& settings) {
  TextFile file = TextFile::OpenFileForReading(files, settings_path);
  return LoadSettings(file, settings);
}

bool LoadSettings(TextFile& file, SettingsStore& settings) {
  if (!file.IsOpen()) return false;
  if (!FindSection(file, u"settings", true)) return false;
  Text key;
  Text value;
  // The section ends at the first line that is not a key/value line: a blank
  // line or the next header. Lines without a key are skipped.
  while (!file.AtEndOfFile()) {
    if (!ParseKeyValueLine(file.ReadTextLine(), &key, &value)) break;
    if (key.empty()) continue;
    settings.Set(key, value);
  }
  return true;
}

}  // namespace rq
