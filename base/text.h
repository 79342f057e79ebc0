// Text in memory is UTF-16, as the Windows wide calls take it.
#pragma once

#include <cstdint>
#include <string>

#ifdef RQ_COMPACT_TEXT
#include "base/compact_text.h"
#endif

namespace rq {

// The Windows programs keep their texts in a class of their own, which calls
// where the library's string inlines (base/compact_text.h); the builder and the
// tests keep the library's string.
#ifdef RQ_COMPACT_TEXT
using Text = CompactText;
#else
using Text = std::u16string;
#endif

// Replaces every occurrence of `from` by `to`, left to right, never looking again
// at text that was put in.
Text ReplaceAll(const Text& text, const Text& from, const Text& to);

// Removes U+0020 at both ends; tabs and other white space stay.
Text TrimSpaces(const Text& text);
Text TrimLeadingSpaces(const Text& text);
Text TrimTrailingSpaces(const Text& text);

// Text of ASCII characters, from bytes: the programs keep their built-in
// English texts this way, in half the room of UTF-16.
Text AsciiText(const char* ascii);

// Everything up to and including the last "\" or "/"; empty when there is none.
Text DirectoryPart(const Text& path);

// ASCII capitals in lower case; every other character stays. Names, keys and
// switches that Windows or the installer take in any letter case are compared
// folded this way.
inline char16_t FoldAsciiLetter(char16_t c) {
  return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}
Text FoldAsciiCase(const Text& text);

}  // namespace rq
