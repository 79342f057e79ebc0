// The text-line rules as byte-array models, for the targets that predict what
// the readers built on lines make of a file: where a line ends, what it says,
// and how long a byte-order mark is that a section search steps over.
#pragma once

#include <cstddef>
#include <string>

#include "base/text.h"
#include "tests/fuzz/utf8_model.h"

namespace rq::fuzz {

// The line at `*pos` of `bytes` by the line-end rules; moves `*pos` past it.
inline Text ModelLine(const std::string& bytes, size_t* pos) {
  std::string line;
  while (*pos < bytes.size()) {
    unsigned char b = static_cast<unsigned char>(bytes[(*pos)++]);
    if (b == 0x00 || b == 0x0A) break;
    if (b == 0x0D) {
      if (*pos < bytes.size() && bytes[*pos] == '\n') ++*pos;
      break;
    }
    line.push_back(static_cast<char>(b));
  }
  return ModelUtf8ToText(line);
}

inline size_t ModelMarkLength(const std::string& bytes, size_t pos) {
  std::string head = bytes.substr(pos, 4);
  if (head.compare(0, 2, "\xFF\xFE") == 0) return 2;
  if (head.compare(0, 3, "\xEF\xBB\xBF") == 0) return 3;
  if (head.compare(0, 2, "\xFE\xFF") == 0) return 2;
  if (head == std::string("\0\0\xFF\xFE", 4)) return 4;
  return 0;
}

// Spaces (and only spaces) off both ends, or one end.
inline Text ModelTrimEnd(Text t) {
  while (!t.empty() && t.back() == u' ') t.pop_back();
  return t;
}
inline Text ModelTrimStart(const Text& t) {
  size_t at = 0;
  while (at < t.size() && t[at] == u' ') ++at;
  return t.substr(at);
}
inline Text ModelTrim(const Text& t) { return ModelTrimStart(ModelTrimEnd(t)); }

// A section search from `*pos` (after the mark when from the start): true
// with `*pos` after the header line, false with `*pos` at the end.
inline bool ModelFindSection(const std::string& bytes, size_t* pos, const Text& name, bool from_start) {
  if (from_start) *pos = ModelMarkLength(bytes, 0);
  while (*pos < bytes.size()) {
    if (ModelTrim(ModelLine(bytes, pos)) == u"[" + name + u"]") return true;
  }
  return false;
}

// A key/value line: false for an empty line or a section line; otherwise the
// key (empty for a comment or a line without "=") and the value.
inline bool ModelKeyValue(const Text& line, Text* key, Text* value) {
  const Text t = ModelTrim(line);
  if (t.empty() || t[0] == u'[') return false;
  if (t[0] == u';') {
    key->clear();
    value->clear();
    return true;
  }
  const size_t eq = t.find(u'=');
  *key = eq == Text::npos ? Text() : ModelTrimEnd(t.substr(0, eq));
  *value = eq == Text::npos ? t : ModelTrimStart(t.substr(eq + 1));
  return true;
}

// Every occurrence of `from`, left to right, never looking at replaced text.
inline Text ModelReplace(const Text& text, const Text& from, const Text& to) {
  Text out;
  size_t at = 0;
  for (;;) {
    const size_t hit = text.find(from, at);
    if (hit == Text::npos) break;
    out += text.substr(at, hit - at) + to;
    at = hit + from.size();
  }
  return out + text.substr(at);
}

}  // namespace rq::fuzz
