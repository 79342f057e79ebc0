// The version resource that Explorer shows in a file's properties: product
// name, description, version and vendor.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "base/text.h"
#include "tools/mkinstaller/common/byte_io.h"

namespace rq {

// The longest product name or vendor the resource carries (UTF-16 units); the
// name is written twice, and the whole tree must stay below 64 KiB.
constexpr std::size_t kMaxVersionTextLength = 4096;

struct VersionInfo {
  Text product_name;      // also the file description
  Text version_text;      // as written in the settings; may be empty
  uint16_t version[4] = {0, 0, 0, 0};
  Text company_name;      // may be empty
};

// Reads "1", "1.2", "1.2.3" or "1.2.3.4" (numbers up to 65535) into `version`;
// false when the text is anything else.
bool ParseVersionNumbers(const std::string& text, uint16_t version[4]);

// The resource's bytes (a VS_VERSIONINFO tree, US English, UTF-16 texts).
Bytes MakeVersionResource(const VersionInfo& info);

}  // namespace rq
