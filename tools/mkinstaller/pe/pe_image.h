// The headers of a Windows program (PE) in memory: its sections, its data
// directories, and where the fields lie that a rewrite of the program changes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "payload/pe_header.h"
#include "tools/mkinstaller/common/byte_io.h"

namespace rq {

struct PeSection {
  std::string name;
  std::size_t header_at = 0;  // of its 40-byte section header
  uint32_t virtual_size = 0;
  uint32_t virtual_address = 0;
  uint32_t raw_size = 0;
  uint32_t raw_offset = 0;
};

struct PeDirectory {
  uint32_t address = 0;  // an address, except for the certificate table: a file offset
  uint32_t size = 0;
};

constexpr uint32_t kResourceDirectory = 2;
constexpr uint32_t kRelocationDirectory = 5;

// Values of the headers' fields below (the optional header's formats, kMagicPe32
// and kMagicPe32Plus, and the certificate table's directory are in
// payload/pe_header.h, with the fixed header that the stub reads too).
constexpr uint16_t kMachineX8664 = 0x8664;
constexpr uint16_t kCharacteristicDll = 0x2000;
constexpr uint16_t kSubsystemWindowsGui = 2;
constexpr uint16_t kSubsystemConsole = 3;

struct PeLayout {
  uint16_t machine = 0;
  uint16_t characteristics = 0;  // of the file header
  uint16_t magic = 0;            // of the optional header: its format
  uint16_t subsystem = 0;
  uint32_t section_alignment = 0;
  uint32_t file_alignment = 0;
  std::size_t checksum_at = 0;
  std::size_t size_of_image_at = 0;
  std::size_t initialized_data_at = 0;
  std::size_t directories_at = 0;  // of data directory 0
  std::vector<PeDirectory> directories;
  std::vector<PeSection> sections;  // in header order
  uint64_t sections_end = 0;        // end of the last section's raw data in the file

  // The section holding `address`, or nullptr.
  const PeSection* SectionAt(uint32_t address) const;
  PeDirectory Directory(uint32_t index) const {
    return index < directories.size() ? directories[index] : PeDirectory{};
  }
};

// The layout of a Windows program; a BuildError that says what is wrong ("not a
// Windows program", ...) when the headers don't hold together. It names no
// file: a caller that reports the error puts the file's name before it.
PeLayout ReadPeLayout(const Bytes& file);

// The PE checksum of the whole file, its own field counted as zero.
uint32_t PeChecksum(const Bytes& file, std::size_t checksum_at);


inline uint32_t AlignUp(uint32_t value, uint32_t alignment) {
  return alignment == 0 ? value : (value + alignment - 1) / alignment * alignment;
}

}  // namespace rq
