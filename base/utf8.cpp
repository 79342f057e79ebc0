/*
 * Converts between UTF-8 bytes and UTF-16 text one code point at a time. Decoding and validation
 * share NextUtf8CodePoint, so IsValidUtf8 rejects just the input in which Utf8ToText would have to
 * replace something. Encoding and measuring share NextCodePoint and EncodedLength, so Utf8Length
 * equals the size of what Utf8Bytes returns.
 */
#include "base/utf8.h"

namespace rq {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

void AppendCodePoint(Text* out, char32_t cp) {
  if (cp < 0x10000) {
    out->push_back(static_cast<char16_t>(cp));
  } else {
    // The 20 bits left after the subtraction are split into two halves of ten: U+1F600 leaves
    // 0xF600, which gives 0xD83D and 0xDE00.
    cp -= 0x10000;
    out->push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
    out->push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
  }
}

// Reads the code point of the UTF-16 text at `i` and advances `i`; an unpaired
// surrogate reads as the replacement character.
char32_t NextCodePoint(const Text& text, std::size_t* i) {
  char32_t unit = text[(*i)++];
  if (unit >= 0xD800 && unit <= 0xDBFF) {
    if (*i < text.size() && text[*i] >= 0xDC00 && text[*i] <= 0xDFFF) {
      char32_t low = text[(*i)++];
      return 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
    }
    // Only the high surrogate is consumed here; the unit after it is read in its own right by the
    // next call.
    return kReplacement;
  }
  if (unit >= 0xDC00 && unit <= 0xDFFF) return kReplacement;
  return unit;
}

std::size_t EncodedLength(char32_t cp) {
  if (cp < 0x80) return 1;
  if (cp < 0x800) return 2;
  if (cp < 0x10000) return 3;
  return 4;
}

// Decodes the sequence at `*i` and advances `*i`; false for a malformed one
// (cut short, overlong, a surrogate, beyond U+10FFFF), which then ends where
// the byte that broke it starts anew.
bool NextUtf8CodePoint(const unsigned char* p, std::size_t length, std::size_t* i, char32_t* code_point) {
  const unsigned char lead = p[*i];
  if (lead < 0x80) {
    *code_point = lead;
    ++*i;
    return true;
  }
  std::size_t need;
  char32_t cp;
  // The smallest code point that needs this many bytes. Anything below it is an overlong form: E0
  // 80 80 decodes to 0, under 0x800.
  char32_t least;
  if (lead >= 0xC2 && lead <= 0xDF) {
    need = 1, cp = lead & 0x1F, least = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    need = 2, cp = lead & 0x0F, least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    need = 3, cp = lead & 0x07, least = 0x10000;
  } else {
    // C0 and C1 could only start overlong forms, F5 and above would pass U+10FFFF, and 80 to BF
    // only continue a sequence. One byte is skipped, so the caller's loop still moves on.
    ++*i;
    return false;
  }
  std::size_t taken = 0;
  // The bounds test stands before the read, so the input needs no terminator. E2 82 41 takes one
  // continuation byte, fails, and leaves 41 to decode as "A".
  while (taken < need && *i + 1 + taken < length && (p[*i + 1 + taken] & 0xC0) == 0x80) {
    cp = (cp << 6) | (p[*i + 1 + taken] & 0x3F);
    ++taken;
  }
  *i += 1 + taken;
  *code_point = cp;
  return taken == need && cp >= least && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
}

}  // namespace

Text Utf8ToText(const char* bytes, std::size_t length) {
  Text out;
  // Enough for any input: a byte yields at most one UTF-16 unit, as even a surrogate pair comes
  // from four bytes.
  out.reserve(length);
  const auto* p = reinterpret_cast<const unsigned char*>(bytes);
  std::size_t i = 0;
  while (i < length) {
    // A sequence cut short is one replacement character, and the byte that
    // broke it starts anew.
    char32_t cp;
    AppendCodePoint(&out, NextUtf8CodePoint(p, length, &i, &cp) ? cp : kReplacement);
  }
  return out;
}

bool IsValidUtf8(const char* bytes, std::size_t length) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes);
  std::size_t i = 0;
  char32_t cp;
  while (i < length) {
    if (!NextUtf8CodePoint(p, length, &i, &cp)) return false;
  }
  return true;
}

namespace {

void EncodeUtf8(const Text& text, std::vector<char>* out) {
  out->reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    char32_t cp = NextCodePoint(text, &i);
    switch (EncodedLength(cp)) {
      case 1:
        out->push_back(static_cast<char>(cp));
        break;
      case 2:
        out->push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        break;
      case 3:
        // For example, U+20AC becomes E2 82 AC.
        out->push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        break;
      default:
        out->push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out->push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
}

}  // namespace

std::vector<char> Utf8Bytes(const Text& text) {
  std::vector<char> out;
  EncodeUtf8(text, &out);
  return out;
}

std::size_t Utf8Length(const Text& text) {
  std::size_t total = 0;
  std::size_t i = 0;
  while (i < text.size()) total += EncodedLength(NextCodePoint(text, &i));
  return total;
}

}  // namespace rq
