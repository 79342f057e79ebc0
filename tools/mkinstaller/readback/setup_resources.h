// What Explorer shows of a setup file, read back from its resources: the
// sizes of its icon and the fields of its version resource. inspect reports
// them, so that no other tool is needed to check them on any system.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tools/mkinstaller/common/byte_io.h"

namespace rq {

struct IconSize {
  unsigned width = 0;   // 256 where the group entry says 0
  unsigned height = 0;
  unsigned bits = 0;    // per pixel, as the group entry gives it
  uint32_t bytes = 0;   // of the image
};

struct SetupVersion {
  std::string file_version;     // the fixed numbers, "3.1.4.0"
  std::string product_version;
  // The texts in the order they stand, such as {"ProductName", "My Tool"}.
  std::vector<std::pair<std::string, std::string>> texts;
};

struct SetupResources {
  bool readable = false;
  std::string problem;            // when not readable
  bool has_icon = false;
  uint16_t icon_group = 0;        // the group read: 1 when there is one, as the builder writes it
  std::vector<IconSize> icons;    // in the group's order
  bool has_version = false;
  SetupVersion version;
};

// Never throws: a program whose resources can't be read says why in `problem`.
SetupResources ReadSetupResources(const Bytes& program);

// "16x16 (32-bit), 32x32 (32-bit)"
std::string IconSizesText(const std::vector<IconSize>& icons);

}  // namespace rq
