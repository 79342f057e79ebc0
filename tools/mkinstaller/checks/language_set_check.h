// Warnings about a project's language files taken together: a text that one
// language has and another lacks, and label texts too long for their controls.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace rq {

struct LanguageFileBytes {
  std::string shown_name;
  std::vector<uint8_t> bytes;
  // Lines the builder added to the file (texts it lacked, from `added_from`):
  // from `added_first_line` on, `added_line_count` of them. Warnings name the
  // file's own lines by their numbers in the file as written.
  int added_first_line = 0;
  int added_line_count = 0;
  std::string added_from;
};

std::vector<std::string> CheckLanguageSet(const std::vector<LanguageFileBytes>& languages);

// A generous estimate of the width in pixels of `text` in the dialogs' default
// font at the usual 96 dots per inch: rather too wide than too narrow.
int EstimatedTextWidth(const std::u16string& text);

}  // namespace rq
