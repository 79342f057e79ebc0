/*
 * Turns the bytes of a settings.txt into a SettingsView by running the readers over a memory file
 * system that holds this one file. The bytes are read twice: LoadSettings fills the settings,
 * whose languages value is then split, and a second opening walks the lines after the "[files]"
 * header.
 */
#include "tools/mkinstaller/project/settings_view.h"

#include "base/utf8.h"
#include "config/settings.h"
#include "config/settings_keys.h"
#include "config/text_file.h"
#include "tools/mkinstaller/memory_files/memory_file_system.h"
#include "tools/mkinstaller/memory_files/text_bytes.h"

namespace rq {

SettingsView ReadSettingsView(const std::vector<uint8_t>& bytes) {
  const Text path = u"project\\settings.txt";
  MemoryFileSystem files;
  files.AddFile(path, bytes);

  SettingsView view;
  view.has_settings_section = LoadSettings(files, path, view.settings);
  std::vector<Text> identifiers;
  SplitText(view.settings.Get(kLanguagesKey), u" ", &identifiers);
  for (const Text& id : identifiers) view.languages.push_back(TextToUtf8(id));

  TextFile file = TextFile::OpenFileForReading(files, path);
  view.has_files_section = file.IsOpen() && FindSection(file, u"files", true);
  if (!view.has_files_section) return view;
  LineCounter lines(bytes);
  while (!file.AtEndOfFile()) {
    // Taken before ReadTextLine moves on, so that LineAt gets the offset where this line begins,
    // not the next one's.
    int64_t start = file.FilePosition();
    Text line = TrimSpaces(file.ReadTextLine());
    if (line.empty()) continue;
    if (line[0] == u'[') break;
    FilesLine files_line;
    files_line.line_number = lines.LineAt(static_cast<std::size_t>(start));
    files_line.entry = ParseFileEntry(line);
    files_line.path = TextToUtf8(files_line.entry.relative_path);
    view.files.push_back(std::move(files_line));
  }
  return view;
}

}  // namespace rq
