#include "tools/mkinstaller/checks/settings_check.h"

#include <algorithm>
#include <map>

#include "base/utf8.h"
#include "config/settings_keys.h"
#include "config/syntax.h"
#include "tools/mkinstaller/checks/key_advice.h"
#include "tools/mkinstaller/memory_files/numbered_lines.h"
#include "tools/mkinstaller/memory_files/text_bytes.h"

namespace rq {

namespace {

const std::string kStartMenuItem = kStartMenuItemKeyPrefix;

struct KeyLine {
  int line_number = 0;
  std::string key;
  Text value;
};

// "StartMenuItem_" and a number the way the installer spells it when it counts
// up from 0: no sign, no leading zero. -1 for any other key.
int StartMenuItemNumber(const std::string& key) {
  if (key.compare(0, kStartMenuItem.size(), kStartMenuItem) != 0) return -1;
  std::string digits = key.substr(kStartMenuItem.size());
  if (digits.empty() || digits.size() > 6) return -1;
  if (digits.size() > 1 && digits[0] == '0') return -1;
  for (char c : digits) {
    if (c < '0' || c > '9') return -1;
  }
  return std::stoi(digits);
}

// The keys an unknown one may have meant. A numbered key is compared with the
// item of its own number, written the way the installer counts (no leading
// zeros), never with itself.
std::vector<std::string> CandidateKeys(const std::string& key) {
  std::vector<std::string> candidates;
  for (const char* known : kInstallerSettingKeys) candidates.push_back(known);
  for (const char* known : kBuilderSettingKeys) candidates.push_back(known);
  const std::string bare = key.substr(0, key.find_last_not_of("\t ") + 1);
  std::size_t digits = bare.find_last_not_of("0123456789") + 1;
  std::string number = digits < bare.size() ? bare.substr(digits) : "0";
  number.erase(0, std::min(number.find_first_not_of('0'), number.size() - 1));
  if (kStartMenuItem + number != key) candidates.push_back(kStartMenuItem + number);
  return candidates;
}

// Flags the installer reads with ReadFlag: a number, not 0, is on.
const char* const kFlagKeys[] = {kCheckForNewDirectoryKey, kCheckForEmptyDirectoryKey, kInstallForAllUsersKey,
                                     kCreateStartMenuEntryKey, kCreateDesktopItemKey};

// The flag that a word means, written as a number: "1", "0", or "" for no such word.
std::string FlagWordAsNumber(const Text& value) {
  const std::string word = LowerAscii(TextToUtf8(value));
  for (const char* on : {"yes", "true", "on"}) {
    if (word == on) return "1";
  }
  for (const char* off : {"no", "false", "off"}) {
    if (word == off) return "0";
  }
  return std::string();
}

bool IsKnownKey(const std::string& key) {
  auto known = [&](const auto& table) {
    return std::find(std::begin(table), std::end(table), key) != std::end(table);
  };
  return known(kInstallerSettingKeys) || known(kBuilderSettingKeys) || known(kCarriedSettingKeys) ||
         StartMenuItemNumber(key) >= 0;
}

std::size_t TabFieldCount(const Text& value) {
  return 1 + static_cast<std::size_t>(std::count(value.begin(), value.end(), u'\t'));
}

class SettingsChecker {
 public:
  explicit SettingsChecker(const std::string& shown_name) : shown_name_(shown_name) {}

  void Check(const std::vector<Text>& lines) {
    std::vector<KeyLine> keys = ReadSection(lines);
    std::map<int, const KeyLine*> start_menu_items;
    bool has_executable = false;
    for (const KeyLine& line : keys) {
      if (!IsKnownKey(line.key)) WarnUnknown(line);
      CheckFlagWord(line);
      int number = StartMenuItemNumber(line.key);
      if (number >= 0 && !line.value.empty()) start_menu_items[number] = &line;
      if (line.key == kExecutableFileNameKey) has_executable = !line.value.empty();
    }
    if (!has_executable) {
      warnings_.push_back(shown_name_ + ": \"ExecutableFileName\" is missing or empty; the "
                          "installer then names its log \"_install_log.txt\" and its uninstaller "
                          "\"_uninstall.exe\", and \"start it now\" opens the installation folder "
                          "instead of the program: write \"ExecutableFileName = PROGRAM.exe\"");
    }
    int read_items = 0;
    while (start_menu_items.count(read_items) != 0) ++read_items;
    for (const auto& [number, line] : start_menu_items) {
      if (number >= read_items) {
        Warn(line->line_number, "\"" + line->key + "\" is never read: the installer stops at \"" +
                                    kStartMenuItem + std::to_string(read_items) +
                                    "\", which is missing or empty; number the items from 0 "
                                    "without gaps");
      } else {
        CheckShortcutRecord(*line);
      }
    }
    for (const KeyLine& line : keys) {
      if (line.key == kDesktopItemKey && !line.value.empty()) CheckShortcutRecord(line);
    }
  }

  SettingsFileCheck TakeResult() { return {std::move(warnings_), std::move(notes_)}; }

  // The key lines the installer loads, in order. A blank line ends the section
  // for the installer; key lines after it are reported, since they look like
  // settings but never take effect.
  std::vector<KeyLine> ReadSection(const std::vector<Text>& lines) {
    std::vector<KeyLine> keys;
    std::size_t i = 0;
    while (i < lines.size() && TrimSpaces(lines[i]) != u"[settings]") ++i;
    int blank_line = 0;
    for (++i; i < lines.size(); ++i) {
      const int line_number = static_cast<int>(i) + 1;
      Text key;
      Text value;
      if (!ParseKeyValueLine(lines[i], &key, &value)) {
        if (!TrimSpaces(lines[i]).empty()) break;  // the next section
        if (blank_line == 0) blank_line = line_number;
        continue;
      }
      if (key.empty()) continue;
      if (blank_line != 0) {
        Warn(line_number, "\"" + TextToUtf8(key) + "\" is never read: the blank line " +
                              std::to_string(blank_line) + " ends \"[settings]\" for the "
                              "installer; remove the blank line");
        continue;
      }
      keys.push_back({line_number, TextToUtf8(key), value});
    }
    return keys;
  }

 private:
  // A near miss of a known key is a likely mistake. A key far from every known
  // one is taken for the author's own note, which the guide invites: it is
  // said once, and --strict lets it pass.
  void WarnUnknown(const KeyLine& line) {
    const KeyAdvice advice = AdviseOnKey(line.key, CandidateKeys(line.key));
    if (advice.nearest.empty() && advice.invisible.empty()) {
      notes_.push_back(Where(line.line_number) + "\"" + line.key +
                       "\" is no key the installer reads; it is carried as a note of yours");
      return;
    }
    Warn(line.line_number, UnknownKeyText(line.key, advice, "the installer"));
  }

  // The installer reads a flag as a number, so a word reads as 0 (off).
  void CheckFlagWord(const KeyLine& line) {
    if (std::find_if(std::begin(kFlagKeys), std::end(kFlagKeys), [&](const char* flag) { return line.key == flag; }) ==
        std::end(kFlagKeys)) {
      return;
    }
    const std::string number = FlagWordAsNumber(line.value);
    if (number.empty()) return;
    Warn(line.line_number, "\"" + line.key + " = " + TextToUtf8(line.value) +
                               "\": the installer reads a flag as a number, so it sees 0 (off)" +
                               (number == "0" ? std::string(", as meant, but only by chance") : std::string()) +
                               ": write " + number);
  }

  void CheckShortcutRecord(const KeyLine& line) {
    std::size_t fields = TabFieldCount(line.value);
    if (fields != 4) {
      Warn(line.line_number, "\"" + line.key + "\" has " + std::to_string(fields) +
                                 " tab-separated field" + (fields == 1 ? "" : "s") +
                                 " instead of 4; write the name, the target, the icon file and "
                                 "the icon index with one tab character between each");
      return;
    }
    Text name = ParseShortcutSpec(line.value).name;
    if (name.find_first_of(u"\\/") != Text::npos) {
      Warn(line.line_number, "the shortcut name \"" + TextToUtf8(name) + "\" of \"" + line.key +
                                 "\" holds \"\\\" or \"/\"; it becomes the shortcut's file "
                                 "name, so name a folder with \"StartMenuFolderName\" instead");
    }
  }

  std::string Where(int line_number) const { return shown_name_ + ":" + std::to_string(line_number) + ": "; }
  void Warn(int line_number, const std::string& text) { warnings_.push_back(Where(line_number) + text); }

  std::string shown_name_;
  std::vector<std::string> warnings_;
  std::vector<std::string> notes_;
};

}  // namespace

std::map<std::string, int> SettingKeyLines(const std::vector<uint8_t>& bytes) {
  SettingsChecker checker("");
  std::map<std::string, int> lines;
  for (const KeyLine& line : checker.ReadSection(ReadNumberedLines(bytes))) {
    lines[line.key] = line.line_number;
  }
  return lines;
}

SettingsFileCheck CheckSettingsFile(const std::string& shown_name, const std::vector<uint8_t>& bytes) {
  SettingsChecker checker(shown_name);
  checker.Check(ReadNumberedLines(bytes));
  return checker.TakeResult();
}

}  // namespace rq
