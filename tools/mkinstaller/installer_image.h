// The layout of a finished installer read back: where the payload begins, its
// four blocks and the entries of each, with every structural fault noted where
// it lies. Nothing is decoded here.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace rq {

struct ImageEntry {
  uint64_t offset = 0;     // of the entry's 8-byte header in the file
  uint32_t unpacked = 0;   // U
  uint32_t packed = 0;     // P
  const uint8_t* data = nullptr;  // the P data bytes, inside InstallerImage::bytes
  bool stored() const { return unpacked == packed; }
};

struct ImageBlock {
  uint64_t offset = 0;     // of the block's length field
  uint32_t length = 0;
  std::vector<ImageEntry> entries;
};

struct InstallerImage {
  std::vector<uint8_t> bytes;
  uint64_t stub_size = 0;
  uint32_t trailer = 0;
  std::vector<ImageBlock> blocks;     // those that could be read, up to four
  std::vector<std::string> problems;  // each says where it is
};

// Throws BuildError only when the file can't be read at all.
InstallerImage ReadInstallerImage(const std::filesystem::path& path);
// The same for bytes already in memory.
InstallerImage ParseInstallerImage(std::vector<uint8_t> bytes);

std::string OffsetText(uint64_t offset);

}  // namespace rq
