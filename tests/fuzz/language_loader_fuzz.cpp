// Arbitrary bytes as a language file through the header reader and the loader
// of the install texts and uninstall lines. Models of both readers go over the
// same bytes: the header reader's own decoding and group/key matching, and the
// loader's line-by-line reading with its step back before "[uninstall]". Every
// text, every install string and the uninstall lines must be as they predict.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "config/language.h"
#include "platform/posix/posix_file_system.h"
#include "tests/fuzz/fuzz_input_file.h"
#include "tests/fuzz/line_model.h"

namespace {

using rq::Text;
using namespace rq::fuzz;

const Text kTitle = u"{{ApplicationTitle}}\\n";

Text StripEndBlanks(Text t) {
  while (!t.empty() && (t.back() == u' ' || t.back() == u'\t')) t.pop_back();
  return t;
}

Text Folded(Text t) {
  for (char16_t& c : t) c = c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
  return t;
}

// The header reader: its own decoding (UTF-8 only after a mark, else one
// character per byte), lines split at runs of CR and LF, groups and keys
// matched with ASCII case folded.
Text ModelHeaderValue(const std::string& bytes, const Text& group, const Text& key, const Text& fallback) {
  Text text;
  if (bytes.size() > 2 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) {
    text = ModelUtf8ToText(bytes.substr(3));
  } else {
    for (unsigned char b : bytes) text.push_back(b);
  }
  std::vector<Text> lines(1);
  for (char16_t c : text) {
    if (c == u'\r' || c == u'\n') {
      if (!lines.back().empty()) lines.emplace_back();
    } else {
      lines.back().push_back(c);
    }
  }
  bool in_group = false;
  for (const Text& raw : lines) {
    size_t at = 0;
    while (at < raw.size() && (raw[at] == u' ' || raw[at] == u'\t')) ++at;
    const Text line = raw.substr(at);
    if (line.empty() && raw.empty()) continue;
    if (!line.empty() && line[0] == u';') continue;
    if (!line.empty() && line[0] == u'[') {
      if (in_group) return fallback;
      const size_t close = line.find(u']');
      const Text name = line.substr(1, close == Text::npos ? Text::npos : close - 1);
      in_group = Folded(name) == Folded(group);
      continue;
    }
    if (!in_group) continue;
    const size_t eq = line.find(u'=');
    const Text line_key = StripEndBlanks(line.substr(0, eq));
    if (Folded(line_key) != Folded(key)) continue;
    if (eq == Text::npos) return Text();
    size_t v = eq + 1;
    while (v < line.size() && (line[v] == u' ' || line[v] == u'\t')) ++v;
    return StripEndBlanks(line.substr(v));
  }
  return fallback;
}

// One load: the install strings stored and the uninstall lines appended.
void ModelLoad(const std::string& bytes, const Text& title, std::map<Text, Text>* strings, Text* uninstall) {
  size_t pos = 0;
  if (ModelFindSection(bytes, &pos, u"install", true)) {
    while (pos < bytes.size()) {
      const Text line = ModelTrim(ModelLine(bytes, &pos));
      if (line.empty()) continue;
      if (line == u"[uninstall]") {
        pos = pos >= 13 ? pos - 13 : 0;  // the length of "[uninstall]" and CR LF
        break;
      }
      Text key, value;
      if (!ModelKeyValue(line, &key, &value)) break;
      if (key.empty()) continue;
      (*strings)[key] = key == u"InstallTitle" ? ModelReplace(value, u"{{ApplicationTitle}}", title)
                                              : ModelReplace(value, u"\\n", u"\r\n");
    }
  }
  if (!ModelFindSection(bytes, &pos, u"uninstall", false)) return;
  while (pos < bytes.size()) {
    const Text line = ModelTrim(ModelLine(bytes, &pos));
    if (line.empty()) continue;
    Text key, value;
    if (!ModelKeyValue(line, &key, &value)) break;
    if (key == u"UninstallTitle" || key == u"Message_UninstallConfirm") {
      value = ModelReplace(value, u"{{ApplicationTitle}}", title);
    }
    *uninstall += key + u" = " + value + u"\r\n";
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static rq::fuzz::InputFile input("xx.lng");
  input.Write(data, size);
  const std::string bytes(reinterpret_cast<const char*>(data), size);

  rq::PosixFileSystem fs;
  const Text path = input.TextPath();
  if (rq::ReadLanguageName(fs, path) != ModelHeaderValue(bytes, u"header", u"Language", u"")) abort();
  if (rq::ReadHeaderValue(fs, path, u"install", u"InstallTitle", u"default") !=
      ModelHeaderValue(bytes, u"install", u"InstallTitle", u"default")) {
    abort();
  }

  rq::SettingsStore settings;
  settings.Set(u"ApplicationTitle", kTitle);
  rq::LanguageStrings strings;
  Text uninstall;
  rq::LoadLanguageFile(fs, path, settings, strings, uninstall);
  std::map<Text, Text> want;
  Text want_uninstall;
  ModelLoad(bytes, kTitle, &want, &want_uninstall);
  if (uninstall != want_uninstall) abort();
  for (const auto& [key, value] : want) {
    if (strings.Get(key) != value) abort();
  }
  // Keys seen anywhere else in the file were not stored.
  for (size_t at = 0; at < bytes.size();) {
    Text key, value;
    if (!ModelKeyValue(ModelLine(bytes, &at), &key, &value) || key.empty()) continue;
    if (want.count(key) == 0 && !strings.Get(key).empty()) abort();
  }

  // Loading the same file again gives the same texts and the same lines once more.
  const Text first = uninstall;
  const Text title = strings.Get(u"InstallTitle");
  rq::LoadLanguageFile(fs, path, settings, strings, uninstall);
  if (uninstall != first + first) abort();
  if (strings.Get(u"InstallTitle") != title) abort();
  return 0;
}
