#include "config/syntax.h"

namespace rq {
namespace {

// Field `number` (from 1) of a tab-separated text; empty past the last field.
Text TabField(const Text& text, int number) {
  std::size_t start = 0;
  for (int i = 1; i < number; ++i) {
    std::size_t tab = text.find(u'\t', start);
    if (tab == Text::npos) return Text();
    start = tab + 1;
  }
  std::size_t end = text.find(u'\t', start);
  return text.substr(start, end == Text::npos ? Text::npos : end - start);
}

int DigitValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  // Above every base in use, so ParseInteger stops at such a character.
  return 99;
}

// Two's-complement reading of 64 bits, without relying on a narrowing conversion.
int64_t ToSigned(uint64_t bits) {
  if (bits <= static_cast<uint64_t>(INT64_MAX)) return static_cast<int64_t>(bits);
  // All bits set inverts to 0 and gives -1; the top bit alone inverts to INT64_MAX and gives
  // INT64_MIN without overflow.
  return -static_cast<int64_t>(~bits) - 1;
}

}  // namespace

Text SectionHeader(const char16_t* name) {
  Text header = u"[";
  header += name;
  header += u']';
  return header;
}

bool FindSection(TextFile& file, const char16_t* name, bool from_start) {
  if (!file.IsOpen()) return false;
  if (from_start) {
    file.SeekFile(0);
    file.SkipByteOrderMark();
  }
  const Text header = SectionHeader(name);
  Text line;  // an empty line is never the header
  while (ReadNonEmptyLine(file, &line)) {
    if (line == header) return true;
  }
  return false;
}

// False means a blank line or a header. A comment gives true with both outputs empty, and a line
// without "=" gives an empty key with the line as value. Only the first "=" splits: "a = b=c"
// gives "a" and "b=c".
bool ParseKeyValueLine(const Text& line, Text* key, Text* value) {
  Text t = TrimSpaces(line);
  if (t.empty()) return false;
  if (t[0] == u';') {
    key->clear();
    value->clear();
    return true;
  }
  if (t[0] == u'[') return false;
  std::size_t equals = t.find(u'=');
  if (equals == Text::npos) {
    key->clear();
    *value = t;
  } else {
    *key = TrimTrailingSpaces(t.substr(0, equals));
    *value = TrimLeadingSpaces(t.substr(equals + 1));
  }
  return true;
}

// Each record is made from its fields in place (a braced list is evaluated
// in order), not made empty first and assigned.
FileEntry ParseFileEntry(const Text& line) {
  return FileEntry{TabField(line, 1), static_cast<int32_t>(static_cast<uint32_t>(ParseInteger(TabField(line, 2)))),
                   static_cast<int32_t>(static_cast<uint32_t>(ParseInteger(TabField(line, 3)))), TabField(line, 4)};
}

bool ReadNonEmptyLine(TextFile& file, Text* line) {
  while (!file.AtEndOfFile()) {
    *line = TrimSpaces(file.ReadTextLine());
    if (!line->empty()) return true;
  }
  return false;
}

bool ReadFilesEntry(TextFile& file, FileEntry* entry) {
  Text line;
  if (!ReadNonEmptyLine(file, &line) || line[0] == u'[') return false;
  *entry = ParseFileEntry(line);
  return true;
}

ShortcutSpec ParseShortcutSpec(const Text& text) {
  return ShortcutSpec{TabField(text, 1), TabField(text, 2), TabField(text, 3),
                      static_cast<int8_t>(static_cast<uint8_t>(ParseInteger(TabField(text, 4))))};
}

// Appends to `pieces` without clearing it. Runs of separators make no empty pieces: "a,,b" split
// at "," adds "a" and "b".
void SplitText(const Text& text, const Text& separators, std::vector<Text>* pieces) {
  if (text.empty() || separators.empty()) return;
  Text piece;
  for (char16_t c : text) {
    if (separators.find(c) == Text::npos) {
      piece.push_back(c);
    } else if (!piece.empty()) {
      pieces->push_back(piece);
      piece.clear();
    }
  }
  if (!piece.empty()) pieces->push_back(piece);
}

int64_t ParseInteger(const Text& whole) {
  const char16_t* text = whole.data();
  const std::size_t size = whole.size();
  std::size_t i = 0;
  while (i < size && (text[i] == u' ' || text[i] == u'\t')) ++i;
  bool negative = false;
  if (i < size && (text[i] == u'-' || text[i] == u'+')) {
    negative = text[i] == u'-';
    ++i;
  }
  uint64_t base = 10;
  if (i < size && text[i] == u'$') {
    base = 16;
    ++i;
  } else if (i < size && text[i] == u'%') {
    base = 2;
    ++i;
  }
  uint64_t value = 0;  // unsigned, so that a long number wraps instead of overflowing
  for (; i < size; ++i) {
    int digit = DigitValue(text[i]);
    if (static_cast<uint64_t>(digit) >= base) break;
    value = value * base + static_cast<uint64_t>(digit);
  }
  if (negative) value = 0 - value;
  return ToSigned(value);
}

Text IntegerToText(int64_t value) {
  // The magnitude in unsigned arithmetic also covers the smallest value.
  uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  // The largest magnitude, 9223372036854775808, has 19 digits. They are stored lowest first and
  // copied out backwards.
  char16_t digits[20];
  int count = 0;
  do {
    digits[count++] = static_cast<char16_t>(u'0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  Text out;
  if (value < 0) out.push_back(u'-');
  while (count > 0) out.push_back(digits[--count]);
  return out;
}

}  // namespace rq
