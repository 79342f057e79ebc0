// The line syntax shared by the settings file and the language files: sections,
// key/value lines, tab-separated records, lists and integers.
#pragma once

#include <cstdint>
#include <vector>

#include "base/text.h"
#include "config/text_file.h"

namespace rq {

struct FileEntry {
  Text relative_path;
  int32_t size = 0;
  int32_t date = 0;
  Text fourth_field;
};

struct ShortcutSpec {
  Text name;
  Text target;
  Text icon_file;
  int8_t icon_index = 0;
};

// "[" + name + "]", a section's header line.
Text SectionHeader(const char16_t* name);
// `name` is a literal or a constant: no text is built for it at each call.
bool FindSection(TextFile& file, const char16_t* name, bool from_start);
bool ParseKeyValueLine(const Text& line, Text* key, Text* value);
FileEntry ParseFileEntry(const Text& line);
// The next line of `file` that is not empty once its spaces are trimmed,
// trimmed; false at the end of the file.
bool ReadNonEmptyLine(TextFile& file, Text* line);
// The next line of a "[files]" section read from `file`, parsed; empty lines
// (which pair with no entry) are passed over. False at the end of the
// section, the next one's header, or the end of the file.
bool ReadFilesEntry(TextFile& file, FileEntry* entry);
ShortcutSpec ParseShortcutSpec(const Text& text);
void SplitText(const Text& text, const Text& separators, std::vector<Text>* pieces);
int64_t ParseInteger(const Text& text);
Text IntegerToText(int64_t value);

}  // namespace rq
