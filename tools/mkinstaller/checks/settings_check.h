// Warnings about a settings.txt that builds but would misbehave at the user's
// desk: keys the installer never reads (misspelt, or cut off by a blank line),
// shortcut records it can't use, and gaps in the Start-menu numbering.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace rq {

struct SettingsFileCheck {
  std::vector<std::string> warnings;
  // Keys far from every known one: the author's own notes, said but not warned of.
  std::vector<std::string> notes;
};

// `shown_name` names the file in the warnings; each warning names its line and
// says what to write instead.
SettingsFileCheck CheckSettingsFile(const std::string& shown_name, const std::vector<uint8_t>& bytes);

// The line of each key the installer reads from "[settings]" (of the later one
// when a key stands twice), for warnings that other checks find.
std::map<std::string, int> SettingKeyLines(const std::vector<uint8_t>& bytes);

}  // namespace rq
