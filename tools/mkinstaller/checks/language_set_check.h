// Warnings about a project's language files taken together: a text that one
// language has and another lacks, and label texts too long for their controls.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace rq {

// Lines the builder added to a file: from `first_line` on (from 1), `line_count` of them.
struct AddedLines {
  int first_line = 0;
  int line_count = 0;
};

struct LanguageFileBytes {
  std::string shown_name;
  std::vector<uint8_t> bytes;
  // Blocks of lines the builder added to the file (texts it lacked, from
  // `added_from`), in the order they stand, numbered as in `bytes`. Warnings
  // name the file's own lines by their numbers in the file as written.
  std::vector<AddedLines> added;
  std::string added_from;
};

std::vector<std::string> CheckLanguageSet(const std::vector<LanguageFileBytes>& languages);

// A generous estimate of the width in pixels of `text` in the dialogs' default
// font at the usual 96 dots per inch: rather too wide than too narrow.
int EstimatedTextWidth(const std::u16string& text);

}  // namespace rq
