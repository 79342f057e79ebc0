#include "tools/mkinstaller/pe/pe_image.h"

#include "tools/mkinstaller/common/build_error.h"

namespace rq {

namespace {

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

PeLayout ReadPeLayout(const Bytes& file) {
  PeLayout layout;
  const std::size_t size = file.size();
  const uint8_t* p = file.data();
  // The fixed header is read where the stub reads it (payload/pe_header.h);
  // a program the builder takes must also hold together beyond what the stub
  // looks at.
  MemoryBytes bytes(file);
  PeHeader header;
  const PeHeaderRead read = ReadPeHeader(bytes, static_cast<int64_t>(size), &header);
  if (read == PeHeaderRead::kNoMzHeader) {
    throw BuildError("not a Windows program (no \"MZ\" header)");
  }
  if (read == PeHeaderRead::kNoPeHeader) {
    throw BuildError("not a Windows program (no PE header)");
  }
  const std::size_t optional = static_cast<std::size_t>(header.optional_at);
  const uint16_t section_count = header.section_count;
  const uint16_t optional_size = header.optional_size;
  if (size - optional < optional_size || optional_size < 2) {
    throw BuildError("its PE header is cut short");
  }
  if (read == PeHeaderRead::kUnknownFormat) {
    throw BuildError("its PE header has an unknown optional-header format");
  }
  const uint16_t magic = header.magic;
  const std::size_t directories_count_at = header.directory_count_at;
  if (read == PeHeaderRead::kCutShort || optional_size < directories_count_at + 4) {
    throw BuildError("its PE header is cut short");
  }
  layout.machine = header.machine;
  layout.characteristics = header.characteristics;
  layout.magic = magic;
  layout.subsystem = ReadLittle16(p + optional + 68);
  layout.section_alignment = ReadLittle32(p + optional + 32);
  layout.file_alignment = ReadLittle32(p + optional + 36);
  layout.size_of_image_at = optional + 56;
  layout.checksum_at = optional + 64;
  layout.initialized_data_at = optional + 8;
  layout.directories_at = optional + directories_count_at + 4;
  const uint32_t count = header.directory_count;
  if (count > 16 || directories_count_at + 4 + 8ull * count > optional_size) {
    throw BuildError("its PE header names more data directories than it holds");
  }
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* entry = p + layout.directories_at + 8 * i;
    layout.directories.push_back({ReadLittle32(entry), ReadLittle32(entry + 4)});
  }

  const std::size_t headers = optional + optional_size;
  if ((size - headers) / kSectionHeaderSize < section_count) {
    throw BuildError("its section table is cut short");
  }
  for (uint16_t i = 0; i < section_count; ++i) {
    const std::size_t at = headers + kSectionHeaderSize * i;
    PeSection section;
    section.header_at = at;
    for (int c = 0; c < 8 && p[at + c] != 0; ++c) section.name.push_back(static_cast<char>(p[at + c]));
    section.virtual_size = ReadLittle32(p + at + 8);
    section.virtual_address = ReadLittle32(p + at + 12);
    section.raw_size = ReadLittle32(p + at + 16);
    section.raw_offset = ReadLittle32(p + at + 20);
    if (section.raw_size > 0) {
      const uint64_t end = static_cast<uint64_t>(section.raw_offset) + section.raw_size;
      if (end > size) {
        throw BuildError("its section " + section.name + " reaches past the file's end");
      }
      if (end > layout.sections_end) layout.sections_end = end;
    }
    layout.sections.push_back(section);
  }
  if (layout.sections_end == 0) layout.sections_end = headers + kSectionHeaderSize * section_count;
  return layout;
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
