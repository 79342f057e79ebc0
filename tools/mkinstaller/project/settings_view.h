// What the installer will make of a settings.txt: its settings, its list of
// languages and its "[files]" lines, read with the installer's own readers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/text.h"
#include "config/string_map.h"
#include "config/syntax.h"

namespace rq {

struct FilesLine {
  int line_number = 0;   // in settings.txt, from 1
  FileEntry entry;       // as the installer parses it
  std::string path;      // the entry's relative path in UTF-8
};

struct SettingsView {
  bool has_settings_section = false;
  SettingsStore settings;
  std::vector<std::string> languages;  // "Languages" split as the installer splits it
  bool has_files_section = false;
  // The lines that receive an entry each: not empty, up to the next "[" line.
  std::vector<FilesLine> files;
};

SettingsView ReadSettingsView(const std::vector<uint8_t>& bytes);

}  // namespace rq
