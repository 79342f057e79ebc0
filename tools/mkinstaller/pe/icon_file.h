// An icon file (.ico) read into the resources a program carries for it: one
// icon resource per image, and an icon group that lists them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/mkinstaller/common/byte_io.h"

namespace rq {

struct IconImage {
  uint8_t entry[12];  // width, height, colours, reserved, planes, bits, size: as in the file
  Bytes data;         // the image itself (a bitmap or a PNG)
};

// The images of the file; a BuildError that says what is wrong (naming no
// file) when it is no icon file.
std::vector<IconImage> ReadIconFile(const Bytes& file);

// The icon group's bytes for the images, numbered from `first_id`.
Bytes MakeIconGroup(const std::vector<IconImage>& images, uint16_t first_id);

}  // namespace rq
