// The resources of a Windows program as a flat list, read from and written to
// the three-level tree (type, name, language) of a resource section.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/text.h"
#include "tools/mkinstaller/common/byte_io.h"

namespace rq {

// A type or a name: a number, or a text when `text` is not empty.
struct ResourceKey {
  uint16_t id = 0;
  Text text;
  bool operator==(const ResourceKey& other) const { return id == other.id && text == other.text; }
};

struct Resource {
  ResourceKey type;
  ResourceKey name;
  uint16_t language = 0;
  uint32_t code_page = 0;
  Bytes data;
};

constexpr uint16_t kIconResource = 3;
constexpr uint16_t kRawDataResource = 10;
constexpr uint16_t kIconGroupResource = 14;
constexpr uint16_t kVersionResource = 16;
constexpr uint16_t kManifestResource = 24;

// `section` holds the section's bytes as mapped from `section_address`; the tree
// begins at `tree_address`. Every data entry must lie inside the section.
// A damaged tree is a BuildError that says what is wrong, naming no file.
std::vector<Resource> ReadResources(const Bytes& section, uint32_t section_address, uint32_t tree_address);

// The tree and the data, for a section mapped at `section_address`. Entries of
// each level are put in the order the loader's search needs: texts first, by
// their letters regardless of case, then numbers ascending.
Bytes WriteResources(std::vector<Resource> resources, uint32_t section_address);

}  // namespace rq
