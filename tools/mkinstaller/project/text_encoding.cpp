/*
 * Brings a text file's bytes to UTF-8 or throws a BuildError that says where they go wrong.
 * ReadProjectText looks at the byte-order mark first: UTF-32 is refused, UTF-16 goes through
 * FromUtf16, and the rest must pass RefuseNonUtf8 and is then copied unchanged. Line numbers in
 * the errors follow the same line ends on both paths, CR, LF, CR LF as one, and a zero byte or
 * unit.
 */
#include "tools/mkinstaller/project/text_encoding.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>

#include "base/text.h"
#include "base/utf8.h"
#include "tools/mkinstaller/common/build_error.h"
#include "tools/mkinstaller/memory_files/text_bytes.h"

namespace rq {

namespace {

const char kSaveAsUtf8[] = ": save it as UTF-8";

std::string Hex(unsigned value, int digits) {
  char text[8];
  std::snprintf(text, sizeof text, "%0*X", digits, value);
  return text;
}

// The byte's character in the Windows code page 1252, which is what such a
// file most often is in; empty for the five bytes that code page leaves out.
std::string InWindows1252(uint8_t byte) {
  // Indexed by byte - 0x80, so the byte must be at least 0x80: 0x80 gives entry 0, the euro sign.
  // From 0xA0 on the code page agrees with Unicode, and 0xE9 is simply U+00E9. A zero marks 0x81,
  // 0x8D, 0x8F, 0x90 and 0x9D, which have no character.
  static const char16_t kHigh[32] = {
      0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
      0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
      0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
  const char16_t c = byte < 0xA0 ? kHigh[byte - 0x80] : static_cast<char16_t>(byte);
  return c == 0 ? std::string() : TextToUtf8(Text(1, c));
}

// Where the first byte that starts no well-formed UTF-8 sequence stands, or
// the size when there is none.
std::size_t FirstNonUtf8Byte(const std::vector<uint8_t>& bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    const uint8_t b = bytes[i];
    // The lead byte alone gives the length: 0xC3 promises 2 bytes, 0xE2 promises 3. A continuation
    // byte such as 0x80 can't lead and gives 0. IsValidUtf8 then judges the sequence as a whole,
    // once it is known to fit in the buffer.
    std::size_t length = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
    if (length == 0 || i + length > bytes.size() ||
        !IsValidUtf8(reinterpret_cast<const char*>(bytes.data() + i), length)) {
      return i;
    }
    i += length;
  }
  return i;
}

void RefuseNonUtf8(const std::string& shown_name, const std::vector<uint8_t>& bytes) {
  const std::size_t bad = FirstNonUtf8Byte(bytes);
  if (bad == bytes.size()) return;
  LineCounter lines(bytes);
  const int line = lines.LineAt(bad);
  // Walks back to the byte after the previous line end, to count the column in bytes from 1. For
  // "ab" followed by a bad 0xE9 at the start of a file, bad is 2 and line_start 0, which gives
  // column 3; an earlier two-byte character counts as two columns.
  std::size_t line_start = bad;
  while (line_start > 0 && bytes[line_start - 1] != '\n' && bytes[line_start - 1] != '\r' &&
         bytes[line_start - 1] != 0) {
    --line_start;
  }
  const uint8_t byte = bytes[bad];
  // InWindows1252 has no entry for bytes below 0x80, so the guard must stay in front of it.
  const std::string guess = byte >= 0x80 ? InWindows1252(byte) : std::string();
  throw BuildError(shown_name + ":" + std::to_string(line) + ": the byte " + Hex(byte, 2) + " (column " +
                   std::to_string(bad - line_start + 1) + ") is not UTF-8" +
                   (guess.empty() ? std::string() : ", but \"" + guess + "\" in the Windows code page 1252") +
                   "; the installer reads only UTF-8 and would show \"\xEF\xBF\xBD\"" + kSaveAsUtf8);
}

// UTF-16 after its two-byte mark, as UTF-8 without a mark.
std::vector<uint8_t> FromUtf16(const std::string& shown_name, const std::vector<uint8_t>& bytes, bool big_endian) {
  // An even size is what lets the loop below read bytes[i + 1] without a check of its own.
  if (bytes.size() % 2 != 0) {
    throw BuildError(shown_name + ": UTF-16 (it begins with its byte-order mark), but ends in half a character" +
                     std::string(kSaveAsUtf8));
  }
  Text text;
  text.reserve(bytes.size() / 2);
  int line = 1;
  for (std::size_t i = 2; i < bytes.size(); i += 2) {
    const char16_t unit = big_endian ? static_cast<char16_t>(bytes[i] << 8 | bytes[i + 1])
                                     : static_cast<char16_t>(bytes[i + 1] << 8 | bytes[i]);
    const bool high = unit >= 0xD800 && unit <= 0xDBFF;
    const bool low = unit >= 0xDC00 && unit <= 0xDFFF;
    // A high surrogate needs a low one right after it. The bounds test comes first, since the
    // lambda reads two bytes beyond the current unit.
    const bool paired = high && i + 3 < bytes.size() && [&] {
      const char16_t next = big_endian ? static_cast<char16_t>(bytes[i + 2] << 8 | bytes[i + 3])
                                       : static_cast<char16_t>(bytes[i + 3] << 8 | bytes[i + 2]);
      return next >= 0xDC00 && next <= 0xDFFF;
    }();
    if (low || (high && !paired)) {
      throw BuildError(shown_name + ":" + std::to_string(line) + ": UTF-16 holds half of a character (" +
                       Hex(unit, 4) + ") without its other half" + kSaveAsUtf8);
    }
    // Counted as the installer will count the UTF-8 lines.
    const bool ends_line = unit == u'\r' || unit == 0 || (unit == u'\n' && (text.empty() || text.back() != u'\r'));
    // For CR LF the CR has already counted the line, and text.back() keeps the LF from counting it
    // again. The error above uses the number before this step, so it names the line that the bad
    // unit stands on.
    if (ends_line) ++line;
    text.push_back(unit);
    if (paired) {
      text.push_back(big_endian ? static_cast<char16_t>(bytes[i + 2] << 8 | bytes[i + 3])
                                : static_cast<char16_t>(bytes[i + 3] << 8 | bytes[i + 2]));
      // The low half was appended together with its high half; without this skip the next round
      // would refuse it as a lone one.
      i += 2;
    }
  }
  const std::string utf8 = TextToUtf8(text);
  return std::vector<uint8_t>(utf8.begin(), utf8.end());
}

bool BeginsWith(const std::vector<uint8_t>& bytes, std::initializer_list<uint8_t> mark) {
  return bytes.size() >= mark.size() && std::equal(mark.begin(), mark.end(), bytes.begin());
}

}  // namespace

ProjectText ReadProjectText(const std::string& shown_name, const std::vector<uint8_t>& bytes) {
  ProjectText text;
  // Must come before the UTF-16 test: the little-endian UTF-32 mark FF FE 00 00 begins with the
  // UTF-16 mark FF FE.
  if (BeginsWith(bytes, {0xFF, 0xFE, 0x00, 0x00}) || BeginsWith(bytes, {0x00, 0x00, 0xFE, 0xFF})) {
    throw BuildError(shown_name + ": UTF-32 (it begins with its byte-order mark); the installer reads only UTF-8" +
                     std::string(kSaveAsUtf8));
  }
  if (BeginsWith(bytes, {0xFF, 0xFE}) || BeginsWith(bytes, {0xFE, 0xFF})) {
    const bool big_endian = bytes[0] == 0xFE;
    text.bytes = FromUtf16(shown_name, bytes, big_endian);
    text.converted_from = big_endian ? "UTF-16 big-endian" : "UTF-16 little-endian";
    return text;
  }
  RefuseNonUtf8(shown_name, bytes);
  text.bytes = bytes;
  return text;
}

}  // namespace rq
