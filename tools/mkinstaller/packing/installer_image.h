// The layout of a finished installer read back: where the payload begins, its
// four blocks and the entries of each, with every structural fault noted where
// it lies. Nothing is decoded here.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "payload/certificate_table.h"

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
  CertificateTable signature;  // a signing tool's, appended behind the trailer
  uint64_t content_end = 0;    // where the signature begins, or the file's end
  uint64_t stub_size = 0;      // everything before the payload, padding included
  uint32_t trailer = 0;
  std::vector<ImageBlock> blocks;     // those that could be read, up to four
  // Each says where it is. A file that is plainly no installer (no program
  // with our stub's marker, or nothing behind the program) has one problem
  // only, beginning with "not an installer".
  std::vector<std::string> problems;
};

// Throws BuildError only when the file can't be read at all.
InstallerImage ReadInstallerImage(const std::filesystem::path& path);
// The same for bytes already in memory.
InstallerImage ParseInstallerImage(std::vector<uint8_t> bytes);

std::string OffsetText(uint64_t offset);

}  // namespace rq
