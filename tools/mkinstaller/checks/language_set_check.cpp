#include "tools/mkinstaller/checks/language_set_check.h"

#include <algorithm>
#include <map>

#include "base/utf8.h"
#include "config/language_keys.h"
#include "config/syntax.h"
#include "tools/mkinstaller/checks/key_advice.h"
#include "tools/mkinstaller/memory_files/numbered_lines.h"
#include "ui/control_widths.h"
#include "uninstaller/uninstall_texts.h"

namespace rq {

namespace {

struct KeyPlace {
  int line_number = 0;
  Text value;
  bool added = false;  // a line the builder added, not one of the file's own
};

// Section name ("install", "uninstall") → key → where the file defines it.
using LanguageKeys = std::map<std::string, std::map<std::string, KeyPlace>>;

LanguageKeys ReadLanguageKeys(const LanguageFileBytes& language) {
  LanguageKeys keys;
  std::string section;
  std::vector<Text> lines = ReadNumberedLines(language.bytes);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    Text line = TrimSpaces(lines[i]);
    if (line == u"[install]" || line == u"[uninstall]") {
      section = TextToUtf8(line.substr(1, line.size() - 2));
      continue;
    }
    if (!line.empty() && line[0] == u'[') section.clear();
    Text key;
    Text value;
    if (section.empty() || !ParseKeyValueLine(line, &key, &value) || key.empty()) continue;
    KeyPlace place{static_cast<int>(i) + 1, value};
    // Back to the number the line has in the file as written: less the lines
    // added before it.
    const int packed_number = place.line_number;
    for (const AddedLines& block : language.added) {
      const int block_end = block.first_line + block.line_count;
      if (packed_number >= block_end) place.line_number -= block.line_count;
      place.added = place.added || (packed_number >= block.first_line && packed_number < block_end);
    }
    keys[section].emplace(TextToUtf8(key), place);
  }
  return keys;
}

// The texts shown on one line in a control of fixed width, with the room the
// control leaves for its text (its width less the glyph of a radio button or
// check box, or a button's margins).
struct FixedWidthText {
  const char* key;
  int room;
  const char* control;
};

const FixedWidthText kFixedWidthTexts[] = {
    {"Label_ChooseLanguage", kLanguageLabelWidth, "label"},
    {"Text_Button_Ok", TextRoomOfButton(kButtonWidth), "button"},
    {"Text_Button_Cancel", TextRoomOfButton(kButtonWidth), "button"},
    {"Label_Input_InstallDirectory", kOptionsLabelWidth, "label"},
    {"Heading_ShortcutsMode", kOptionsLabelWidth, "label"},
    {"Label_Option_CurrentUser", TextRoomOfGlyphControl(kRadioButtonWidth), "radio button"},
    {"Label_Option_AllUsers", TextRoomOfGlyphControl(kRadioButtonWidth), "radio button"},
    {"Label_Checkbox_StartMenuEntry", TextRoomOfGlyphControl(kCheckBoxWidth), "check box"},
    {"Label_Input_StartMenuFolder", kOptionsLabelWidth, "label"},
    {"Label_Checkbox_DesktopShortcut", TextRoomOfGlyphControl(kCheckBoxWidth), "check box"},
};

std::vector<std::string> InstallKeys() {
  std::vector<std::string> keys;
  for (const char* key : kInstallTextKeys) keys.push_back(key);
  return keys;
}

// With the keys whose text the installer has built in, which no language
// needs to give but every language may.
std::vector<std::string> KnownInstallKeys() {
  std::vector<std::string> keys = InstallKeys();
  for (const char* key : kInstallTextKeysWithBuiltInText) keys.push_back(key);
  return keys;
}

std::vector<std::string> UninstallKeys() {
  std::vector<std::string> keys;
  // Every text of the built-in uninstaller, up to its last.
  for (int text = 0; text <= static_cast<int>(UninstallText::kNoResult); ++text) {
    keys.push_back(TextToUtf8(UninstallTextKey(static_cast<UninstallText>(text))));
  }
  return keys;
}

void WarnAboutMissingKeys(const std::vector<LanguageFileBytes>& languages,
                          const std::vector<LanguageKeys>& keys, std::vector<std::string>* warnings) {
  // Every key of every section, with the first file that defines it.
  std::map<std::pair<std::string, std::string>, std::size_t> first_owner;
  for (std::size_t owner = 0; owner < keys.size(); ++owner) {
    for (const auto& [section, section_keys] : keys[owner]) {
      for (const auto& entry : section_keys) first_owner.emplace(std::make_pair(section, entry.first), owner);
    }
  }
  const std::vector<std::string> install_keys = InstallKeys();
  for (const auto& [section_and_key, owner] : first_owner) {
    const auto& [section, key] = section_and_key;
    // An "[install]" key the installer does not read is warned of as such.
    if (section == "install" && std::find(install_keys.begin(), install_keys.end(), key) == install_keys.end()) {
      continue;
    }
    // A language without the removal's progress line shows the built-in one.
    if (section == "uninstall" && key == TextToUtf8(UninstallTextKey(UninstallText::kProgressLine))) continue;
    const KeyPlace& place = keys[owner].at(section).at(key);
    for (std::size_t other = 0; other < keys.size(); ++other) {
      const auto found = keys[other].find(section);
      if (found != keys[other].end() && found->second.count(key) != 0) continue;
      const std::string owner_place = place.added ? languages[owner].shown_name + " (from " + languages[owner].added_from + ")"
                                                  : languages[owner].shown_name + ":" + std::to_string(place.line_number);
      warnings->push_back(languages[other].shown_name + ": \"[" + section + "]\" lacks \"" + key +
                          "\", which " + owner_place + " has; in this language the text would be missing or left from "
                          "another language: add it");
    }
  }
}

// What the user meets, beyond an empty text, when no language gives `key`.
std::string WithoutText(const std::string& key) {
  if (key == "StartMenuTitle_Uninstall") return "the uninstaller's Start-menu shortcut would be named \".lnk\"";
  if (key == "Text_Button_Ok") return "the OK button would be blank";
  if (key == "Text_Button_Cancel") return "the Cancel button would be blank";
  if (key == "InstallTitle") return "the windows and message boxes would have no title";
  return std::string();
}

// An "[install]" key the installer does not read is a misspelling: the text
// meant for it is then missing.
void WarnAboutUnknownKeys(const LanguageFileBytes& language, const LanguageKeys& keys,
                          std::vector<std::string>* warnings) {
  const auto install = keys.find("install");
  if (install == keys.end()) return;
  const std::vector<std::string> known = KnownInstallKeys();
  for (const auto& [key, place] : install->second) {
    if (std::find(known.begin(), known.end(), key) != known.end()) continue;
    warnings->push_back(language.shown_name + ":" + std::to_string(place.line_number) + ": " +
                        UnknownKeyText(key, AdviseOnKey(key, known), "the installer") + " (in \"[install]\")");
  }
}

// A text that no language gives at all is missing in every language: one
// warning per section, naming each such key.
void WarnAboutKeysNoLanguageHas(const std::vector<LanguageFileBytes>& languages,
                                const std::vector<LanguageKeys>& keys, std::vector<std::string>* warnings) {
  if (languages.empty()) return;
  std::string files;
  for (const LanguageFileBytes& language : languages) files += (files.empty() ? "" : ", ") + language.shown_name;
  for (const auto& [section, known] : {std::make_pair(std::string("install"), InstallKeys()),
                                       std::make_pair(std::string("uninstall"), UninstallKeys())}) {
    std::string missing;
    std::string effects;
    for (const std::string& key : known) {
      bool given = false;
      for (const LanguageKeys& language_keys : keys) {
        const auto found = language_keys.find(section);
        given = given || (found != language_keys.end() && found->second.count(key) != 0);
      }
      if (given) continue;
      missing += (missing.empty() ? "\"" : ", \"") + key + "\"";
      const std::string effect = WithoutText(key);
      if (!effect.empty()) effects += "; " + effect;
    }
    if (missing.empty()) continue;
    const std::string shown = section == "install" ? "the installer would show an empty text for each"
                                                   : "the built-in uninstaller would show its English text instead";
    warnings->push_back(files + ": no language gives " + missing + " in \"[" + section + "]\"; " + shown + effects +
                        ": add them");
  }
}

void WarnAboutLongLabels(const LanguageFileBytes& language, const LanguageKeys& keys,
                         std::vector<std::string>* warnings) {
  const auto install = keys.find("install");
  if (install == keys.end()) return;
  for (const FixedWidthText& fixed : kFixedWidthTexts) {
    const auto found = install->second.find(fixed.key);
    if (found == install->second.end()) continue;
    int width = EstimatedTextWidth(found->second.value);
    if (width <= fixed.room) continue;
    warnings->push_back(language.shown_name + ":" + std::to_string(found->second.line_number) +
                        ": \"" + TextToUtf8(found->second.value) + "\" (" + fixed.key +
                        ") needs about " + std::to_string(width) + " pixels, but its " +
                        fixed.control + " has room for about " + std::to_string(fixed.room) +
                        "; the dialog would cut it off: write a shorter text");
  }
}

}  // namespace

int EstimatedTextWidth(const std::u16string& text) {
  // Measured against the dialogs under the usual 8-point interface font: narrow
  // letters about 4 pixels, most 7, capitals 8, the widest 10 to 11, East Asian
  // characters a full 12.
  const std::u16string narrow = u" !'()*,-./:;I[]`fijlrt|";
  const std::u16string wide = u"mwMW@%";
  int width = 0;
  for (char16_t c : text) {
    if (narrow.find(c) != std::u16string::npos) {
      width += 4;
    } else if (wide.find(c) != std::u16string::npos) {
      width += 11;
    } else if (c >= u'A' && c <= u'Z') {
      width += 8;
    } else if (c >= 0x1100) {
      width += 12;
    } else {
      width += 7;
    }
  }
  return width;
}

std::vector<std::string> CheckLanguageSet(const std::vector<LanguageFileBytes>& languages) {
  std::vector<LanguageKeys> keys;
  for (const LanguageFileBytes& language : languages) keys.push_back(ReadLanguageKeys(language));
  std::vector<std::string> warnings;
  WarnAboutMissingKeys(languages, keys, &warnings);
  WarnAboutKeysNoLanguageHas(languages, keys, &warnings);
  for (std::size_t i = 0; i < languages.size(); ++i) WarnAboutUnknownKeys(languages[i], keys[i], &warnings);
  for (std::size_t i = 0; i < languages.size(); ++i) WarnAboutLongLabels(languages[i], keys[i], &warnings);
  return warnings;
}

}  // namespace rq
