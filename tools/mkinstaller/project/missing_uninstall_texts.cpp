#include "tools/mkinstaller/project/missing_uninstall_texts.h"

#include <algorithm>
#include <cstddef>

#include "base/utf8.h"
#include "config/language_keys.h"
#include "uninstaller/uninstall_texts.h"

namespace rq {

namespace {

struct Line {
  std::size_t start = 0;
  std::size_t end = 0;   // where its line end begins
  std::string trimmed;   // without spaces at either end
};

// Lines as the installer splits them: at CR LF, CR, LF and a zero byte.
std::vector<Line> SplitLines(const std::string& text) {
  std::vector<Line> lines;
  std::size_t start = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  for (std::size_t i = start; i <= text.size(); ++i) {
    if (i < text.size() && text[i] != '\r' && text[i] != '\n' && text[i] != '\0') continue;
    if (i == text.size() && i == start) break;  // nothing after the last line end
    Line line{start, i, {}};
    const std::size_t first = text.find_first_not_of(' ', start);
    if (first != std::string::npos && first < i) {
      const std::size_t last = text.find_last_not_of(' ', i - 1);
      line.trimmed = text.substr(first, last - first + 1);
    }
    lines.push_back(line);
    if (i < text.size() && text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  return lines;
}

std::string KeyOf(const std::string& trimmed) {
  const std::size_t equals = trimmed.find('=');
  if (trimmed.empty() || trimmed[0] == ';' || trimmed[0] == '[' || equals == std::string::npos) return "";
  const std::size_t last = trimmed.find_last_not_of(' ', equals == 0 ? 0 : equals - 1);
  return equals == 0 || last == std::string::npos ? "" : trimmed.substr(0, last + 1);
}

// A section as the installer reads it: the line of its header (lines.size()
// for none) and the line that ends it.
struct Section {
  std::size_t header;
  std::size_t end;
};

// Nothing when the file's sections would be misread.
bool FindSection(const std::vector<Line>& lines, const std::string& text, const std::string& name, Section* section) {
  std::size_t install = lines.size();
  std::size_t uninstall_header = lines.size();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const bool uninstall = lines[i].trimmed == "[uninstall]";
    if (uninstall && text.compare(lines[i].end - 11, 11, "[uninstall]") != 0) return false;  // spaces after it
    if (lines[i].trimmed == "[install]" && install == lines.size()) install = i;
    if (uninstall && install == lines.size()) return false;  // before "[install]"
    if (uninstall && uninstall_header == lines.size()) uninstall_header = i;
  }
  if (install == lines.size()) return false;
  section->header = name == "install" ? install : uninstall_header;
  section->end = lines.size();
  for (std::size_t i = section->header + 1; i < lines.size(); ++i) {
    if (!lines[i].trimmed.empty() && lines[i].trimmed[0] == '[') {
      section->end = i;
      break;
    }
  }
  return true;
}

// Every text the section's program reads, those with a built-in English one too.
std::vector<std::string> WantedKeys(const std::string& section) {
  std::vector<std::string> wanted;
  if (section == "install") {
    for (const char* key : kInstallTextKeys) wanted.push_back(key);
    for (const char* key : kInstallTextKeysWithBuiltInText) wanted.push_back(key);
    return wanted;
  }
  for (int text = 0; text <= static_cast<int>(UninstallText::kProgressLine); ++text) {
    wanted.push_back(TextToUtf8(UninstallTextKey(static_cast<UninstallText>(text))));
  }
  return wanted;
}

}  // namespace

AddedSectionTexts AddMissingSectionTexts(const std::string& own, const std::string& ready, const std::string& section) {
  AddedSectionTexts added;
  added.text = own;
  const std::vector<Line> own_lines = SplitLines(own);
  Section own_section{own_lines.size(), own_lines.size()};
  if (!FindSection(own_lines, own, section, &own_section)) return added;
  const std::vector<Line> ready_lines = SplitLines(ready);
  Section ready_section{ready_lines.size(), ready_lines.size()};
  if (!FindSection(ready_lines, ready, section, &ready_section) || ready_section.header == ready_lines.size()) {
    return added;
  }

  std::vector<std::string> own_keys;
  for (std::size_t i = own_section.header + 1; i < own_section.end; ++i) own_keys.push_back(KeyOf(own_lines[i].trimmed));
  const std::vector<std::string> wanted = WantedKeys(section);
  std::string lines;
  for (std::size_t i = ready_section.header + 1; i < ready_section.end; ++i) {
    const std::string key = KeyOf(ready_lines[i].trimmed);
    if (key.empty() || std::find(wanted.begin(), wanted.end(), key) == wanted.end() ||
        std::find(own_keys.begin(), own_keys.end(), key) != own_keys.end() ||
        std::find(added.keys.begin(), added.keys.end(), key) != added.keys.end()) {
      continue;
    }
    added.keys.push_back(key);
    lines += ready_lines[i].trimmed + "\r\n";
  }
  if (added.keys.empty()) return added;
  added.lines.line_count = static_cast<int>(added.keys.size());

  // At the end of the section: after its last line that is not empty, so that
  // the lines stand with the others and a blank line before the next section stays.
  std::size_t after = own_section.header;
  for (std::size_t i = own_section.header + 1; i < own_section.end; ++i) {
    if (!own_lines[i].trimmed.empty()) after = i;
  }
  if (own_section.header == own_lines.size()) {
    // No section: a new one at the end of the file.
    std::string head = own.empty() || own.back() == '\n' || own.back() == '\r' ? "" : "\r\n";
    head += "\r\n[uninstall]\r\n";
    added.lines.first_line = static_cast<int>(own_lines.size()) + 3;
    added.text = own + head + lines;
    return added;
  }
  const Line& last = own_lines[after];
  // The byte after that line's end, which the new lines follow; a last line
  // without a line end gets one.
  std::size_t insert_at = last.end;
  std::string before;
  if (insert_at == own.size()) {
    before = "\r\n";
  } else {
    insert_at += own[insert_at] == '\r' && insert_at + 1 < own.size() && own[insert_at + 1] == '\n' ? 2 : 1;
  }
  added.lines.first_line = static_cast<int>(after) + 2;
  added.text = own.substr(0, insert_at) + before + lines + own.substr(insert_at);
  return added;
}

}  // namespace rq
