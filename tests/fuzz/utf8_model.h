// UTF-8 to UTF-16 as the models of the text targets decode it, apart from the
// product's Utf8ToText (which the settings, language and text-line readers all
// use), so that a fault there shows as a difference instead of being shared:
// a sequence is the lead's count of leading 1 bits long; one that is cut
// short, overlong, a surrogate or above U+10FFFF is one U+FFFD, and a byte
// that can't lead is one U+FFFD by itself.
#pragma once

#include <cstddef>
#include <string>

#include "base/text.h"

namespace rq::fuzz {

inline Text ModelUtf8ToText(const std::string& bytes) {
  // The smallest code point each length may spell.
  static const char32_t kLeast[5] = {0, 0, 0x80, 0x800, 0x10000};
  Text out;
  size_t at = 0;
  while (at < bytes.size()) {
    const unsigned lead = static_cast<unsigned char>(bytes[at]);
    int length = 0;
    while (length < 8 && (lead & (0x80u >> length)) != 0) ++length;
    if (length == 0) {
      out += static_cast<char16_t>(lead);
      ++at;
      continue;
    }
    // A continuation byte, or a lead of five bytes or more, leads nothing;
    // C0, C1 and F5 to F7 lead only what is overlong or too large, but are
    // refused on their own.
    if (length == 1 || length > 4 || lead == 0xC0 || lead == 0xC1 || lead > 0xF4) {
      out += u'\uFFFD';
      ++at;
      continue;
    }
    char32_t value = lead & (0x7Fu >> length);
    int got = 1;
    while (got < length && at + got < bytes.size() &&
           (static_cast<unsigned char>(bytes[at + got]) >> 6) == 2) {
      value = value * 64 + (static_cast<unsigned char>(bytes[at + got]) & 0x3F);
      ++got;
    }
    at += got;
    const bool surrogate = value >= 0xD800 && value < 0xE000;
    if (got < length || value < kLeast[length] || value > 0x10FFFF || surrogate) {
      out += u'\uFFFD';
    } else if (value >= 0x10000) {
      out += static_cast<char16_t>(0xD800 + ((value - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((value - 0x10000) & 0x3FF));
    } else {
      out += static_cast<char16_t>(value);
    }
  }
  return out;
}

}  // namespace rq::fuzz
