/*
 * Runs a language file's bytes through the config readers from memory, so that warnings and
 * display name follow from what those readers find. PrepareLanguageFile checks the sections and
 * reads the name from the bytes as given; only then, and only for valid UTF-8, may it put a
 * byte-order mark in front and read the name again.
 */
#include "tools/mkinstaller/checks/language_file_check.h"

#include "base/text.h"
#include "base/utf8.h"
#include "config/language.h"
#include "config/text_file.h"
#include "tools/mkinstaller/memory_files/memory_file_system.h"
#include "tools/mkinstaller/memory_files/text_bytes.h"

namespace rq {

namespace {

const Text kPath = u"project\\language.lng";

std::string DisplayName(const std::vector<uint8_t>& bytes) {
  MemoryFileSystem files;
  files.AddFile(kPath, bytes);
  return TextToUtf8(ReadLanguageName(files, kPath));
}

// False for an empty text, so a bare "[uninstall]" with nothing after it draws no warning.
bool HasOnlySpaces(const Text& text) {
  return !text.empty() && text.find_first_not_of(u' ') == Text::npos;
}

// The section lines as the installer's loader meets them.
void CheckSections(const std::string& shown_name, const std::vector<uint8_t>& bytes,
                   std::vector<std::string>* warnings) {
  MemoryFileSystem files;
  files.AddFile(kPath, bytes);
  TextFile file = TextFile::OpenFileForReading(files, kPath);
  if (!file.IsOpen()) return;
  file.SkipByteOrderMark();
  int install_line = 0;
  int uninstall_line = 0;
  LineCounter lines(bytes);
  while (!file.AtEndOfFile()) {
    // The position must be taken before ReadTextLine moves it past the line.
    int line_number = lines.LineAt(static_cast<std::size_t>(file.FilePosition()));
    Text line = file.ReadTextLine();
    Text trimmed = TrimSpaces(line);
    Text leading_trimmed = TrimLeadingSpaces(line);
    const Text uninstall = u"[uninstall]";
    // 0 means not seen yet, so a repeated section keeps its first line number.
    if (trimmed == u"[install]" && install_line == 0) install_line = line_number;
    if (trimmed == uninstall && uninstall_line == 0) uninstall_line = line_number;
    // The prefix match comes first: it ensures that the line is long enough for substr.
    if (leading_trimmed.compare(0, uninstall.size(), uninstall) == 0 &&
        HasOnlySpaces(leading_trimmed.substr(uninstall.size()))) {
      warnings->push_back(shown_name + ":" + std::to_string(line_number) +
                          ": \"[uninstall]\" has spaces after its bracket; the installer then "
                          "misses the section, and the uninstaller gets none of its texts");
    }
  }
  if (install_line == 0) {
    warnings->push_back(shown_name + ": no \"[install]\" section; the installer would show "
                        "empty texts in this language");
  } else if (uninstall_line != 0 && uninstall_line < install_line) {
    warnings->push_back(shown_name + ":" + std::to_string(uninstall_line) +
                        ": \"[uninstall]\" comes before \"[install]\" (line " +
                        std::to_string(install_line) +
                        "); the installer reads it only after \"[install]\", so the uninstaller "
                        "gets none of its texts");
  }
}

}  // namespace

PreparedLanguageFile PrepareLanguageFile(const std::string& shown_name, std::vector<uint8_t> bytes) {
  PreparedLanguageFile result;
  CheckSections(shown_name, bytes, &result.warnings);
  result.display_name = DisplayName(bytes);
  // Bytes that are not UTF-8 get no mark, which would declare them to be what they are not.
  if (!IsValidUtf8(std::string(bytes.begin(), bytes.end()))) {
    result.warnings.push_back(shown_name + ": not valid UTF-8; the installer reads its texts as "
                              "UTF-8, so they will show wrongly");
  } else if (!StartsWithUtf8Mark(bytes) && !IsPlainAscii(Utf8ToText(result.display_name))) {
    // Without a mark the header reader takes every byte for one Latin-1 character.
    bytes.insert(bytes.begin(), {0xEF, 0xBB, 0xBF});
    result.mark_added = true;
    // The first reading was made without the mark, so "ç" (C3 A7) came out as two characters; this
    // one replaces it.
    result.display_name = DisplayName(bytes);
  }
  result.bytes = std::move(bytes);
  return result;
}

}  // namespace rq
