#include "tools/mkinstaller/pe/icon_file.h"

#include <algorithm>

#include "tools/mkinstaller/common/build_error.h"
#include "tools/mkinstaller/pe/pe_image.h"

namespace rq {

namespace {

constexpr std::size_t kHeaderSize = 6;
constexpr std::size_t kFileEntrySize = 16;

uint32_t ReadBig32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 | p[3];
}

// What is wrong with one image of an icon, or "" when it is a bitmap of the
// size its entry declares (its height counts the image and its mask, so it is
// twice the icon's) or a PNG image of a size an icon can have. Windows shows
// the default icon for an image that is neither.
std::string ImageProblem(const uint8_t* entry, const uint8_t* data, std::size_t size) {
  static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  if (size >= 8 && std::equal(kPng, kPng + 8, data)) {
    // After the signature come 4 bytes of chunk length, 4 of chunk type, then width and height at
    // 16 and 20; 24 bytes cover both reads below.
    if (size < 24 || ReadBig32(data + 8) != 13 || !std::equal(data + 12, data + 16, "IHDR")) {
      return "a PNG image without its header";
    }
    const uint32_t width = ReadBig32(data + 16), height = ReadBig32(data + 20);
    if (width == 0 || height == 0 || width > 1024 || height > 1024) {
      return "a PNG image of " + std::to_string(width) + " by " + std::to_string(height) +
             " pixels, which no icon has";
    }
    return std::string();
  }
  // One byte can't hold 256, so an entry writes it as 0.
  const uint32_t declared_width = entry[0] == 0 ? 256 : entry[0];
  const uint32_t declared_height = entry[1] == 0 ? 256 : entry[1];
  const std::string declared = std::to_string(declared_width) + " by " + std::to_string(declared_height);
  const uint32_t header = size >= 4 ? ReadLittle32(data) : 0;
  // Data shorter than 4 bytes leave the length at 0 and fail here. Past this check the fields up
  // to byte 15 can be read.
  if (size < 40 || (header != 40 && header != 108 && header != 124) || header > size) {
    return "neither a PNG image nor a bitmap (its data begins with no bitmap header); it should be an image of " +
           declared + " pixels";
  }
  const int32_t width = static_cast<int32_t>(ReadLittle32(data + 4));
  const int32_t height = static_cast<int32_t>(ReadLittle32(data + 8));
  const uint16_t planes = ReadLittle16(data + 12), bits = ReadLittle16(data + 14);
  // A 32 by 32 icon needs a bitmap height of 64. A negative height never matches, so it is refused
  // too.
  if (width != static_cast<int32_t>(declared_width) || height != 2 * static_cast<int32_t>(declared_height)) {
    return "a bitmap of " + std::to_string(width) + " by " + std::to_string(height / 2) +
           " pixels, but its entry declares " + declared;
  }
  if (planes != 1 || (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)) {
    return "a bitmap with " + std::to_string(planes) + " planes of " + std::to_string(bits) +
           " bits, which no icon has";
  }
  return std::string();
}

}  // namespace

std::vector<IconImage> ReadIconFile(const Bytes& file) {
  std::vector<IconImage> images;
  if (file.size() < kHeaderSize || ReadLittle16(file.data()) != 0 || ReadLittle16(file.data() + 2) != 1) {
    throw BuildError("not an icon file (an .ico file begins with 0, 1 and the number of images)");
  }
  const uint16_t count = ReadLittle16(file.data() + 4);
  if (count == 0) {
    throw BuildError("the icon file holds no image");
  }
  if ((file.size() - kHeaderSize) / kFileEntrySize < count) {
    throw BuildError("the icon file's list of images is cut short");
  }
  for (uint16_t i = 0; i < count; ++i) {
    const uint8_t* entry = file.data() + kHeaderSize + kFileEntrySize * i;
    const uint32_t size = ReadLittle32(entry + 8);
    const uint32_t offset = ReadLittle32(entry + 12);
    if (size == 0 || offset > file.size() || size > file.size() - offset) {
      throw BuildError("image " + std::to_string(i + 1) + " of the icon file lies outside the file");
    }
    const std::string wrong = ImageProblem(entry, file.data() + offset, size);
    if (!wrong.empty()) {
      throw BuildError("image " + std::to_string(i + 1) + " of the icon file is " + wrong +
                 "; Windows would show its default icon instead: save the icon again with an icon editor");
    }
    IconImage image;
    for (int k = 0; k < 12; ++k) image.entry[k] = entry[k];
    image.data.assign(file.data() + offset, file.data() + offset + size);
    images.push_back(std::move(image));
  }
  return images;
}

// Three images from id 1 give 6 + 3 * 14 = 48 bytes naming 1, 2 and 3. Image i has to be stored as
// the icon resource first_id + i for the group to find it.
Bytes MakeIconGroup(const std::vector<IconImage>& images, uint16_t first_id) {
  Bytes group;
  AppendLittle16(group, 0);
  AppendLittle16(group, 1);
  AppendLittle16(group, static_cast<uint16_t>(images.size()));
  for (std::size_t i = 0; i < images.size(); ++i) {
    group.insert(group.end(), images[i].entry, images[i].entry + 12);  // size included
    AppendLittle16(group, static_cast<uint16_t>(first_id + i));
  }
  return group;
}

}  // namespace rq
