/*
 * Reads the headers of a Windows program into a PeLayout and computes the program's checksum.
 * ReadPeLayout follows the chain from the MZ header to the PE header, the optional header, the
 * data directories and the section table, testing each length against the file before reading what
 * it covers. It records values as well as file offsets of fields, so that a rewrite can patch them
 * in place. SectionAt then maps an address to one of the sections found.
 */
#include "tools/mkinstaller/pe/pe_image.h"

namespace rq {

namespace {

constexpr std::size_t kFileHeaderSize = 20;
constexpr std::size_t kSectionHeaderSize = 40;

}  // namespace

const PeSection* PeLayout::SectionAt(uint32_t address) const {
  for (const PeSection& section : sections) {
    // Either size may be the larger, since raw data are padded in the file and zeros are added in
    // memory. The greater one counts, and its end is exclusive.
    const uint32_t extent = section.virtual_size > section.raw_size ? section.virtual_size
                                                                    : section.raw_size;
    if (address >= section.virtual_address && address - section.virtual_address < extent) {
      return &section;
    }
  }
  return nullptr;
}

bool ReadPeLayout(const Bytes& file, PeLayout* layout, std::string* problem) {
  *layout = PeLayout{};
  const std::size_t size = file.size();
  const uint8_t* p = file.data();
  if (size < 64 || p[0] != 'M' || p[1] != 'Z') {
    *problem = "not a Windows program (no \"MZ\" header)";
    return false;
  }
  const std::size_t pe_at = ReadLittle32(p + 0x3C);
  // Testing pe_at against the size first keeps the subtraction from wrapping.
  if (pe_at > size || size - pe_at < 4 + kFileHeaderSize || ReadLittle32(p + pe_at) != 0x00004550) {
    *problem = "not a Windows program (no PE header)";
    return false;
  }
  const std::size_t file_header = pe_at + 4;
  const uint16_t section_count = ReadLittle16(p + file_header + 2);
  const uint16_t optional_size = ReadLittle16(p + file_header + 16);
  const std::size_t optional = file_header + kFileHeaderSize;
  if (size - optional < optional_size || optional_size < 2) {
    *problem = "its PE header is cut short";
    return false;
  }
  const uint16_t magic = ReadLittle16(p + optional);
  // Offsets in the optional header of PE32 and of PE32+ (64-bit) programs.
  std::size_t directories_count_at = 0;
  if (magic == kMagicPe32) {
    directories_count_at = 92;
  } else if (magic == kMagicPe32Plus) {
    directories_count_at = 108;
  } else {
    *problem = "its PE header has an unknown optional-header format";
    return false;
  }
  // PE32 needs 96 bytes here and PE32+ 112, which also covers the fixed fields read below, the
  // last of them at 68.
  if (optional_size < directories_count_at + 4) {
    *problem = "its PE header is cut short";
    return false;
  }
  layout->machine = ReadLittle16(p + file_header);
  layout->characteristics = ReadLittle16(p + file_header + 18);
  layout->magic = magic;
  layout->subsystem = ReadLittle16(p + optional + 68);
  layout->section_alignment = ReadLittle32(p + optional + 32);
  layout->file_alignment = ReadLittle32(p + optional + 36);
  layout->size_of_image_at = optional + 56;
  layout->checksum_at = optional + 64;
  layout->initialized_data_at = optional + 8;
  layout->directories_at = optional + directories_count_at + 4;
  const uint32_t count = ReadLittle32(p + optional + directories_count_at);
  // The product is taken in 64 bits so that it can't overflow. A PE32+ header with 16 directories
  // needs 108 + 4 + 8 * 16 = 240 bytes.
  if (count > 16 || directories_count_at + 4 + 8ull * count > optional_size) {
    *problem = "its PE header names more data directories than it holds";
    return false;
  }
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* entry = p + layout->directories_at + 8 * i;
    layout->directories.push_back({ReadLittle32(entry), ReadLittle32(entry + 4)});
  }

  // The section table starts where the declared optional header ends, not after the last
  // directory.
  const std::size_t headers = optional + optional_size;
  if ((size - headers) / kSectionHeaderSize < section_count) {
    *problem = "its section table is cut short";
    return false;
  }
  for (uint16_t i = 0; i < section_count; ++i) {
    const std::size_t at = headers + kSectionHeaderSize * i;
    PeSection section;
    section.header_at = at;
    // A name of 8 characters fills its field and has no zero behind it.
    for (int c = 0; c < 8 && p[at + c] != 0; ++c) section.name.push_back(static_cast<char>(p[at + c]));
    section.virtual_size = ReadLittle32(p + at + 8);
    section.virtual_address = ReadLittle32(p + at + 12);
    section.raw_size = ReadLittle32(p + at + 16);
    section.raw_offset = ReadLittle32(p + at + 20);
    if (section.raw_size > 0) {
      // Summed in 64 bits, as two large 32-bit values would wrap and seem to lie inside the file.
      const uint64_t end = static_cast<uint64_t>(section.raw_offset) + section.raw_size;
      if (end > size) {
        *problem = "its section " + section.name + " reaches past the file's end";
        return false;
      }
      if (end > layout->sections_end) layout->sections_end = end;
    }
    layout->sections.push_back(section);
  }
  // With no raw data in any section, the file's contents end with the section table.
  if (layout->sections_end == 0) layout->sections_end = headers + kSectionHeaderSize * section_count;
  return true;
}

uint32_t PeChecksum(const Bytes& file, std::size_t checksum_at) {
  uint64_t sum = 0;
  const std::size_t size = file.size();
  for (std::size_t i = 0; i + 1 < size; i += 2) {
    if (i >= checksum_at && i < checksum_at + 4) continue;
    sum += ReadLittle16(file.data() + i);
    // Folds the carry back in, which keeps the sum within 16 bits: 0xFFFF + 2 = 0x10001 becomes
    // 0x0001 + 1 = 2.
    sum = (sum & 0xFFFF) + (sum >> 16);
  }
  // A last odd byte counts as the low half of a word whose high half is zero.
  if (size % 2 != 0) {
    sum += file[size - 1];
    sum = (sum & 0xFFFF) + (sum >> 16);
  }
  sum = (sum & 0xFFFF) + (sum >> 16);
  // The file's length is added after the folding, so the result can be wider than 16 bits.
  return static_cast<uint32_t>(sum + size);
}

}  // namespace rq
