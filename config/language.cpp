#include "config/language.h"

#include <algorithm>
#include <vector>

#include <string>

#include "base/utf8.h"
#include "config/install_log_lines.h"
#include "config/settings_keys.h"
#include "config/syntax.h"
#include "config/text_file.h"

namespace rq {
namespace {

// A language file's two sections, as FindSection takes their names. The
// "[uninstall]" texts become the head of the installation log, which is the
// same section there.
constexpr const char16_t* kInstallSection = u"install";
constexpr const char16_t* kUninstallSection = kLogSectionName;

// Aligned as its characters need (see config/installer_files.h).
alignas(2) const char16_t kApplicationTitlePlaceholder[] = u"{{ApplicationTitle}}";

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

// Whether the `length` characters at `a` are `b`, ASCII letters in either case.
bool EqualFoldingAscii(const char16_t* a, std::size_t length, const char16_t* b) {
  for (std::size_t i = 0; i < length; ++i) {
    if (b[i] == 0 || FoldAsciiLetter(a[i]) != FoldAsciiLetter(b[i])) return false;
  }
  return b[length] == 0;
}

// Where the characters from `begin` to `end` end without their trailing blanks.
std::size_t EndWithoutBlanks(const char16_t* s, std::size_t begin, std::size_t end) {
  while (end > begin && IsBlank(s[end - 1])) --end;
  return end;
}

// The header reader sees the whole file at once: UTF-8 after a leading mark,
// otherwise one character per byte. The bytes are widened as they come, and
// narrowed back for the decoder only when the mark is there.
bool ReadWholeFileAsText(TextFile& file, Text* text) {
  if (!file.IsOpen()) return false;
  text->clear();
  char chunk[16384];
  while (uint32_t got = file.ReadBytes(chunk, sizeof chunk)) {
    for (uint32_t i = 0; i < got; ++i) text->push_back(static_cast<unsigned char>(chunk[i]));
  }
  if (text->size() > 2 && (*text)[0] == 0xEF && (*text)[1] == 0xBB && (*text)[2] == 0xBF) {
    std::vector<uint8_t> bytes(text->size() - 3);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>((*text)[i + 3]);
    *text = Utf8ToText(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }
  return true;
}

// A store without the title key yields empty text, so the placeholder then simply disappears from
// the value.
Text ReplacePlaceholder(const Text& value, const SettingsStore& settings) {
  return ReplaceAll(value, kApplicationTitlePlaceholder, settings.Get(kApplicationTitleKey));
}

Text HeaderValue(TextFile& file, const char16_t* group, const char16_t* key, const Text& default_value) {
  Text text;
  if (!ReadWholeFileAsText(file, &text)) return default_value;
  // Scanned through the characters themselves: a line's parts are compared
  // where they stand, and only the value is copied out.
  const char16_t* s = text.data();
  const std::size_t size = text.size();
  bool in_group = false;
  std::size_t at = 0;
  while (at < size) {
    // Runs of CR and LF are one break, so empty lines never appear.
    while (at < size && (s[at] == u'\r' || s[at] == u'\n')) ++at;
    if (at == size) break;
    std::size_t end = at;
    while (end < size && s[end] != u'\r' && s[end] != u'\n') ++end;
    std::size_t begin = at;
    at = end;
    while (begin < end && IsBlank(s[begin])) ++begin;

    if (begin < end && s[begin] == u';') continue;
    if (begin < end && s[begin] == u'[') {
      if (in_group) return default_value;  // the wanted group ended without the key
      // Up to the first "]" of the line, or its end.
      std::size_t close = begin + 1;
      while (close < end && s[close] != u']') ++close;
      in_group = EqualFoldingAscii(s + begin + 1, close - begin - 1, group);
      continue;
    }
    if (!in_group) continue;
    std::size_t equals = begin;
    while (equals < end && s[equals] != u'=') ++equals;
    if (!EqualFoldingAscii(s + begin, EndWithoutBlanks(s, begin, equals) - begin, key)) continue;
    std::size_t value = equals < end ? equals + 1 : end;
    while (value < end && IsBlank(s[value])) ++value;
    return text.substr(value, EndWithoutBlanks(s, value, end) - value);
  }
  return default_value;
}

}  // namespace

Text ReadHeaderValue(FileSystem& files, const Text& path, const Text& group, const Text& key,
                     const Text& default_value) {
  TextFile file = TextFile::OpenFileForReading(files, path);
  return HeaderValue(file, group.c_str(), key.c_str(), default_value);
}

Text ReadLanguageName(FileSystem& files, const Text& path) {
  TextFile file = TextFile::OpenFileForReading(files, path);
  return ReadLanguageName(file);
}

Text ReadLanguageName(TextFile& file) { return HeaderValue(file, u"header", u"Language", Text()); }

void LoadLanguageFile(FileSystem& files, const Text& path, const SettingsStore& settings,
                      LanguageStrings& strings, Text& uninstall_text) {
  TextFile file = TextFile::OpenFileForReading(files, path);
  LoadLanguageFile(file, settings, strings, uninstall_text);
}

void LoadLanguageFile(TextFile& file, const SettingsStore& settings, LanguageStrings& strings,
                      Text& uninstall_text) {
  if (!file.IsOpen()) return;

  const Text uninstall_header = SectionHeader(kUninstallSection);
  Text line;
  Text key;
  Text value;
  if (FindSection(file, kInstallSection, true)) {
    while (ReadNonEmptyLine(file, &line)) {
      if (line == uninstall_header) {
        // Step back over the header and a CR LF, so the search below reads it
        // again. With a shorter line end this lands a little early, on the end
        // of the line before, which reads as an empty line.
        // (The header is ASCII: as many bytes in UTF-8 as characters.)
        int64_t back = file.FilePosition() - static_cast<int64_t>(uninstall_header.size() + 2);
        file.SeekFile(back > 0 ? back : 0);
        break;
      }
      if (!ParseKeyValueLine(line, &key, &value)) break;
      if (key.empty()) continue;
      if (key == u"InstallTitle") {
        value = ReplacePlaceholder(value, settings);
      } else {
        value = ReplaceAll(value, u"\\n", u"\r\n");
      }
      strings.Set(key, value);
    }
  }

  if (FindSection(file, kUninstallSection, false)) {
    while (ReadNonEmptyLine(file, &line)) {
      if (!ParseKeyValueLine(line, &key, &value)) break;
      if (key == u"UninstallTitle" || key == u"Message_UninstallConfirm") {
        value = ReplacePlaceholder(value, settings);
      }
      uninstall_text += key;
      uninstall_text += u" = ";
      uninstall_text += value;
      uninstall_text += u"\r\n";
    }
  }
  file.CloseFile();
}

}  // namespace rq
