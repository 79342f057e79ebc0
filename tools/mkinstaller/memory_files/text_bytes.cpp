/*
 * Adapts and inspects raw text bytes: line ends, line numbers, UTF-8 validity and ASCII case. Only
 * LineCounter keeps state between calls; it refers to the caller's bytes, which must outlive it
 * and stay unchanged.
 */
#include "tools/mkinstaller/memory_files/text_bytes.h"

namespace rq {

std::vector<uint8_t> ToCrLf(const std::vector<uint8_t>& bytes) {
  std::vector<uint8_t> out;
  // Enough without regrowth as long as at most one byte in sixteen is an LF that needs a CR.
  out.reserve(bytes.size() + bytes.size() / 16);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r')) out.push_back('\r');
    out.push_back(bytes[i]);
  }
  return out;
}

int LineCounter::LineAt(std::size_t position) {
  if (position > bytes_.size()) position = bytes_.size();
  if (position < counted_to_) {  // asked for an earlier line: count again from the start
    counted_to_ = 0;
    line_ = 1;
  }
  // Each byte either ends a line or not; an LF ends none after a CR, whose line
  // end it completes.
  for (std::size_t i = counted_to_; i < position; ++i) {
    uint8_t b = bytes_[i];
    if (b == '\r' || b == 0 || (b == '\n' && (i == 0 || bytes_[i - 1] != '\r'))) ++line_;
  }
  counted_to_ = position;
  return line_;
}

bool IsValidUtf8(const std::string& bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    auto b = static_cast<unsigned char>(bytes[i]);
    std::size_t extra;
    uint32_t cp;
    if (b < 0x80) {
      ++i;
      continue;
    } else if ((b & 0xE0) == 0xC0) {
      extra = 1;
      cp = b & 0x1F;
    } else if ((b & 0xF0) == 0xE0) {
      extra = 2;
      cp = b & 0x0F;
    } else if ((b & 0xF8) == 0xF0) {
      extra = 3;
      cp = b & 0x07;
    } else {
      return false;
    }
    // The last continuation byte is at i + extra, so a sequence cut off by the end is refused
    // before it is read.
    if (i + extra >= bytes.size()) return false;
    for (std::size_t k = 1; k <= extra; ++k) {
      auto c = static_cast<unsigned char>(bytes[i + k]);
      if ((c & 0xC0) != 0x80) return false;
      cp = cp << 6 | (c & 0x3F);
    }
    // Indexed by the number of continuation bytes: the smallest code point that needs that many.
    // C0 80 decodes to 0, below 0x80, and is refused as overlong, as are surrogates and values
    // above 0x10FFFF.
    static const uint32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
    if (cp < kSmallest[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += extra + 1;
  }
  return true;
}

std::string LowerAscii(std::string text) {
  for (char& c : text) {
    // A plain range test, independent of the locale, that leaves the bytes of multi-byte UTF-8
    // characters alone.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

bool IsPlainAscii(const std::u16string& text) {
  for (char16_t c : text) {
    if (c > 0x7F) return false;
  }
  return true;
}

bool StartsWithUtf8Mark(const std::vector<uint8_t>& bytes) {
  return bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF;
}

}  // namespace rq
