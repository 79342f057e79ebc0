/*
 * Reads the icon sizes and version fields out of a program's resources. ReadSetupResources picks
 * one icon group and the first version resource, then hands their raw bytes to ReadIconGroup and
 * ReadVersionNode. Those two check offsets against the data's end and stop quietly at a truncated
 * or inconsistent spot, keeping what they have read so far. Only a failure to read the resources
 * as a whole is reported as a problem.
 */
#include "tools/mkinstaller/readback/setup_resources.h"

#include <algorithm>

#include "base/little_endian.h"
#include "base/text.h"
#include "base/utf8.h"
#include "tools/mkinstaller/common/build_error.h"
#include "tools/mkinstaller/pe/resource_section.h"

namespace rq {

namespace {

constexpr std::size_t kGroupHeaderSize = 6;  // reserved, type, count
constexpr std::size_t kGroupEntrySize = 14;
constexpr uint32_t kFixedInfoSignature = 0xFEEF04BD;
constexpr std::size_t kFixedInfoSize = 52;
constexpr std::size_t kNodeHeaderSize = 6;  // length, value length, kind
constexpr int kMaxNodeDepth = 4;            // the tree, its string and variable parts, a table, a text

std::vector<IconSize> ReadIconGroup(const Bytes& group) {
  std::vector<IconSize> icons;
  if (group.size() < kGroupHeaderSize) return icons;
  const std::size_t count = ReadLittle16(group.data() + 4);
  for (std::size_t i = 0; i < count; ++i) {
    // The second entry, for instance, starts at 6 + 14 = 20. The count is only a claim, so a group
    // that ends early gives the entries that fit whole.
    const std::size_t at = kGroupHeaderSize + i * kGroupEntrySize;
    if (at + kGroupEntrySize > group.size()) break;
    IconSize icon;
    // The size field is one byte and can't hold 256, so 0 stands for it.
    icon.width = group[at] == 0 ? 256 : group[at];
    icon.height = group[at + 1] == 0 ? 256 : group[at + 1];
    icon.bits = ReadLittle16(group.data() + at + 6);
    icon.bytes = ReadLittle32(group.data() + at + 8);
    icons.push_back(icon);
  }
  return icons;
}

std::string VersionNumbers(uint32_t high, uint32_t low) {
  return std::to_string(high >> 16) + "." + std::to_string(high & 0xFFFF) + "." + std::to_string(low >> 16) +
         "." + std::to_string(low & 0xFFFF);
}

// The UTF-16 text at `at`, up to its terminating zero or `end`, in UTF-8; `at`
// moves past the zero.
std::string ReadText(const Bytes& data, std::size_t& at, std::size_t end) {
  Text text;
  // Needs two whole bytes for each unit, so an odd last byte is left unread.
  while (at + 2 <= end) {
    const char16_t unit = static_cast<char16_t>(ReadLittle16(data.data() + at));
    at += 2;
    if (unit == 0) break;
    text.push_back(unit);
  }
  return TextToUtf8(text);
}

// Rounds up to a multiple of 4: 5 becomes 8, and 8 stays 8.
std::size_t Align4(std::size_t at) { return (at + 3) & ~std::size_t{3}; }

// One node of the version tree at `at` (its length, value length, kind, key,
// value and children, each on a 4-byte boundary), and the nodes inside it.
// Only the fixed numbers and the texts under "StringFileInfo" are kept.
void ReadVersionNode(const Bytes& data, std::size_t at, std::size_t end, int depth, bool in_strings,
                     SetupVersion* version) {
  // The depth limit bounds the recursion, whatever the nesting in the data.
  if (depth > kMaxNodeDepth || at + kNodeHeaderSize > end) return;
  const std::size_t length = ReadLittle16(data.data() + at);
  const std::size_t value_length = ReadLittle16(data.data() + at + 2);
  const bool is_text = ReadLittle16(data.data() + at + 4) == 1;
  // Lengths include the node's own header. Everything below is held to node_end, so a child can't
  // read beyond its parent.
  if (length < kNodeHeaderSize || at + length > end) return;
  const std::size_t node_end = at + length;
  std::size_t cursor = at + kNodeHeaderSize;
  const std::string key = ReadText(data, cursor, node_end);
  cursor = Align4(cursor);
  // Text nodes count their value in 16-bit units, others in bytes: a text of length 5 takes 10
  // bytes.
  const std::size_t value_bytes = is_text ? value_length * 2 : value_length;
  // Only the root carries the fixed numbers, and the signature confirms them before the fields at
  // 8 to 23 are read.
  if (depth == 0 && value_bytes >= kFixedInfoSize && cursor + kFixedInfoSize <= node_end &&
      ReadLittle32(data.data() + cursor) == kFixedInfoSignature) {
    version->file_version = VersionNumbers(ReadLittle32(data.data() + cursor + 8), ReadLittle32(data.data() + cursor + 12));
    version->product_version =
        VersionNumbers(ReadLittle32(data.data() + cursor + 16), ReadLittle32(data.data() + cursor + 20));
  }
  // Depth 0 is the root, 1 "StringFileInfo", 2 a table and 3 a text, whose key is the field's name
  // and whose value is its content.
  if (depth == 3 && in_strings) {
    std::size_t value_at = cursor;
    const std::size_t value_end = std::min(node_end, cursor + value_bytes);
    version->texts.emplace_back(key, ReadText(data, value_at, value_end));
    return;
  }
  cursor = Align4(cursor + std::min(value_bytes, node_end - cursor));
  const bool strings = in_strings || (depth == 1 && key == "StringFileInfo");
  while (cursor + kNodeHeaderSize <= node_end) {
    const std::size_t child_length = ReadLittle16(data.data() + cursor);
    // A length under the header size would leave the cursor where it is or nearly so; 0 would loop
    // forever.
    if (child_length < kNodeHeaderSize) break;
    ReadVersionNode(data, cursor, node_end, depth + 1, strings, version);
    // Padding between children is not part of their length: a child at 40 with length 30 ends at
    // 70, and the next starts at 72.
    cursor = Align4(cursor + child_length);
  }
}

}  // namespace

SetupResources ReadSetupResources(const Bytes& program) {
  SetupResources read;
  ProgramResources resources;
  try {
    resources = ReadProgramResources(program, "the stub");
  } catch (const BuildError& error) {
    read.problem = error.what();
    return read;
  }
  // Set even when the program has neither icon nor version; has_icon and has_version tell those
  // cases apart.
  read.readable = true;
  const Resource* group = nullptr;
  for (const Resource& resource : resources.resources) {
    if (resource.type.text.empty() && resource.type.id == kIconGroupResource) {
      const bool first_group = resource.name.text.empty() && resource.name.id == 1;
      // Group 1 wins wherever it stands; without it the first group found is kept. The pointer
      // stays valid because `resources` is not changed afterwards.
      if (group == nullptr || first_group) group = &resource;
      if (first_group) break;
    }
  }
  if (group != nullptr) {
    read.has_icon = true;
    // A group named by text has no number to give, so 0 is reported.
    read.icon_group = group->name.text.empty() ? group->name.id : 0;
    read.icons = ReadIconGroup(group->data);
  }
  for (const Resource& resource : resources.resources) {
    if (!resource.type.text.empty() || resource.type.id != kVersionResource) continue;
    read.has_version = true;
    ReadVersionNode(resource.data, 0, resource.data.size(), 0, false, &read.version);
    break;
  }
  return read;
}

std::string IconSizesText(const std::vector<IconSize>& icons) {
  std::string text;
  for (const IconSize& icon : icons) {
    if (!text.empty()) text += ", ";
    text += std::to_string(icon.width) + "x" + std::to_string(icon.height) + " (" + std::to_string(icon.bits) +
            "-bit)";
  }
  return text.empty() ? "no images" : text;
}

}  // namespace rq
