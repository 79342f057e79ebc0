#include "tools/mkinstaller/pe/icon_file.h"

#include "tools/mkinstaller/pe/pe_image.h"

namespace rq {

namespace {

constexpr std::size_t kHeaderSize = 6;
constexpr std::size_t kFileEntrySize = 16;

}  // namespace

bool ReadIconFile(const Bytes& file, std::vector<IconImage>* images, std::string* problem) {
  images->clear();
  if (file.size() < kHeaderSize || ReadLittle16(file.data()) != 0 || ReadLittle16(file.data() + 2) != 1) {
    *problem = "not an icon file (an .ico file begins with 0, 1 and the number of images)";
    return false;
  }
  const uint16_t count = ReadLittle16(file.data() + 4);
  if (count == 0) {
    *problem = "the icon file holds no image";
    return false;
  }
  if ((file.size() - kHeaderSize) / kFileEntrySize < count) {
    *problem = "the icon file's list of images is cut short";
    return false;
  }
  for (uint16_t i = 0; i < count; ++i) {
    const uint8_t* entry = file.data() + kHeaderSize + kFileEntrySize * i;
    const uint32_t size = ReadLittle32(entry + 8);
    const uint32_t offset = ReadLittle32(entry + 12);
    if (size == 0 || offset > file.size() || size > file.size() - offset) {
      *problem = "image " + std::to_string(i + 1) + " of the icon file lies outside the file";
      return false;
    }
    IconImage image;
    for (int k = 0; k < 12; ++k) image.entry[k] = entry[k];
    image.data.assign(file.data() + offset, file.data() + offset + size);
    images->push_back(std::move(image));
  }
  return true;
}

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
