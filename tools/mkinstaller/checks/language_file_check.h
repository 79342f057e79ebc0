// Prepares one language file for the payload: warns where the installer would
// load it wrongly, and gives a non-ASCII display name the byte-order mark the
// header reader needs to decode it as UTF-8.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace rq {

struct PreparedLanguageFile {
  std::vector<uint8_t> bytes;     // as they go into the payload
  std::string display_name;       // UTF-8, as the installer will show it
  bool mark_added = false;
  std::vector<std::string> warnings;
};

// `shown_name` names the file in warnings.
PreparedLanguageFile PrepareLanguageFile(const std::string& shown_name, std::vector<uint8_t> bytes);

}  // namespace rq
