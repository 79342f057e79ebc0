/*
 * Builds a version resource as nested blocks of bytes and parses dotted version numbers.
 * MakeVersionResource works from the inside out: the leaves come first, and each call of Node
 * copies finished children into their parent, because a node's length is known only when its
 * contents are complete. Lengths are 16-bit fields, so the texts have to keep to
 * kMaxVersionTextLength.
 */
#include "tools/mkinstaller/pe/version_resource.h"

#include <vector>

namespace rq {

namespace {

constexpr uint16_t kBinaryValue = 0;
constexpr uint16_t kTextValue = 1;

// Counts from the start of this buffer. The alignment also holds in the whole tree, because Node
// inserts a child only at a multiple of 4.
void Pad4(Bytes& out) {
  while (out.size() % 4 != 0) out.push_back(0);
}

Bytes TextBytes(const Text& text) {
  Bytes out;
  for (char16_t c : text) AppendLittle16(out, static_cast<uint16_t>(c));
  AppendLittle16(out, 0);
  return out;
}

Bytes KeyBytes(const char* ascii) {
  Bytes out;
  for (; *ascii != '\0'; ++ascii) AppendLittle16(out, static_cast<uint8_t>(*ascii));
  AppendLittle16(out, 0);
  return out;
}

// One node of the tree: its length, its value's length (in characters for a
// text, in bytes otherwise), its kind, its key, the value and the children,
// each of these starting on a 4-byte boundary.
Bytes Node(const char* key, uint16_t kind, const Bytes& value, uint16_t value_length,
           const std::vector<Bytes>& children) {
  // Room for the three 16-bit header fields, filled in at the end. For "Translation": 6 bytes, 24
  // of key with its zero, 2 of padding, 4 of value, so a length of 36.
  Bytes out(6, 0);
  Bytes key_bytes = KeyBytes(key);
  out.insert(out.end(), key_bytes.begin(), key_bytes.end());
  Pad4(out);
  out.insert(out.end(), value.begin(), value.end());
  for (const Bytes& child : children) {
    Pad4(out);
    out.insert(out.end(), child.begin(), child.end());
  }
  // The length includes the padding between children but none after the last; the parent adds that
  // before the next sibling.
  WriteLittle16(out.data(), static_cast<uint16_t>(out.size()));
  WriteLittle16(out.data() + 2, value_length);
  WriteLittle16(out.data() + 4, kind);
  return out;
}

Bytes StringNode(const char* key, const Text& value) {
  // The value's length counts characters with the closing zero: "Acme" gives 5, though it takes 10
  // bytes.
  return Node(key, kTextValue, TextBytes(value), static_cast<uint16_t>(value.size() + 1), {});
}

}  // namespace

bool ParseVersionNumbers(const std::string& text, uint16_t version[4]) {
  uint16_t parts[4] = {0, 0, 0, 0};
  int count = 0;
  std::size_t i = 0;
  while (true) {
    // Each round must begin with a digit, which rejects an empty text, "1..2" and the trailing dot
    // of "1."; a fifth number fails on `count`.
    if (count == 4 || i >= text.size() || text[i] < '0' || text[i] > '9') return false;
    uint32_t value = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
      value = value * 10 + static_cast<uint32_t>(text[i++] - '0');
      // Tested after each digit, so `value` never exceeds 655359 and can't overflow however long
      // the text is.
      if (value > 0xFFFF) return false;
    }
    parts[count++] = static_cast<uint16_t>(value);
    if (i == text.size()) break;
    if (text[i++] != '.') return false;
  }
  // Written only after the whole text has parsed, so a false result leaves the caller's array as
  // it was. Parts not given are 0: "1.2" becomes 1, 2, 0, 0.
  for (int k = 0; k < 4; ++k) version[k] = parts[k];
  return true;
}

Bytes MakeVersionResource(const VersionInfo& info) {
  const uint32_t high = static_cast<uint32_t>(info.version[0]) << 16 | info.version[1];
  const uint32_t low = static_cast<uint32_t>(info.version[2]) << 16 | info.version[3];
  Bytes fixed;
  for (uint32_t field : {0xFEEF04BDu,  // signature
                         0x00010000u,  // structure version
                         high, low,    // file version
                         high, low,    // product version
                         0x3Fu, 0u,    // flags mask, flags
                         0x00040004u,  // for Windows NT
                         1u, 0u,       // an application, no subtype
                         0u, 0u}) {    // no date
    AppendLittle32(fixed, field);
  }

  std::vector<Bytes> strings = {StringNode("ProductName", info.product_name),
                                StringNode("FileDescription", info.product_name)};
  if (!info.company_name.empty()) strings.push_back(StringNode("CompanyName", info.company_name));
  if (!info.version_text.empty()) {
    strings.push_back(StringNode("FileVersion", info.version_text));
    strings.push_back(StringNode("ProductVersion", info.version_text));
  }
  // US English (0x0409) in UTF-16 (code page 1200 = 0x04B0).
  Bytes table = Node("040904B0", kTextValue, {}, 0, strings);
  Bytes string_info = Node("StringFileInfo", kTextValue, {}, 0, {table});
  Bytes translation;
  // The same language and code page as in the string table's key "040904B0"; readers build that
  // key from this pair to find the texts, so change both together.
  AppendLittle16(translation, 0x0409);
  AppendLittle16(translation, 0x04B0);
  Bytes var = Node("Translation", kBinaryValue, translation, 4, {});
  Bytes var_info = Node("VarFileInfo", kTextValue, {}, 0, {var});
  return Node("VS_VERSION_INFO", kBinaryValue, fixed, static_cast<uint16_t>(fixed.size()),
              {string_info, var_info});
}

}  // namespace rq
