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
};

std::vector<std::string> CheckLanguageSet(const std::vector<LanguageFileBytes>& languages);

// A generous estimate of the width in pixels of `text` in the dialogs' default
// font at the usual 96 dots per inch: rather too wide than too narrow.
int EstimatedTextWidth(const std::u16string& text);

}  // namespace rq
