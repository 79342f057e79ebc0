// Verifies a finished installer entry by entry (each decodes to its size and
// matches its checksum) and checks that the blocks hold what settings.txt says:
// one entry per language and one per "[files]" line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "payload/pack_decoder.h"
#include "tools/mkinstaller/packing/installer_image.h"
#include "tools/mkinstaller/project/settings_view.h"

namespace rq {

struct CheckedEntry {
  ImageEntry where;
  std::string name;               // what the installer makes of it, e.g. "lang/en.lng"
  bool ok = false;
  bool has_checksum = false;      // compressed entries only
  std::string problem;            // when not ok
  std::vector<uint8_t> content;   // the U bytes, when ok
};

struct InstallerCheck {
  InstallerImage image;
  std::vector<std::vector<CheckedEntry>> blocks;
  bool settings_readable = false;
  SettingsView settings;
  std::vector<std::string> problems;  // the image's and the entries', each with its place
};

InstallerCheck CheckInstaller(InstallerImage image);

// Expands a stream into `content`, which holds the expected size already. True
// only when it decodes whole (end marker, size, checksum), as the installer
// takes it: a count of bytes can't tell a broken stream of nothing from a good one.
bool DecodesWhole(const uint8_t* stream, uint32_t length, std::vector<uint8_t>* content);
// The same, saying why it does not decode whole.
DecodeStatus DecodeWithStatus(const uint8_t* stream, uint32_t length, std::vector<uint8_t>* content);

// Decodes one entry into `content`; false with `problem` set when it can't.
bool DecodeEntry(const ImageEntry& entry, std::vector<uint8_t>* content, std::string* problem);

}  // namespace rq
