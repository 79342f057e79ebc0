// Our own UTF-8 conversion, so that every build decodes alike. Malformed input
// becomes U+FFFD; unpaired surrogates are written as the UTF-8 of U+FFFD.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "base/text.h"

namespace rq {

Text Utf8ToText(const char* bytes, std::size_t length);
inline Text Utf8ToText(const std::string& bytes) { return Utf8ToText(bytes.data(), bytes.size()); }
// Whether every byte belongs to a well-formed sequence: no overlong form, no
// surrogate, nothing beyond U+10FFFF, nothing cut short.
bool IsValidUtf8(const char* bytes, std::size_t length);
std::string TextToUtf8(const Text& text);
// The same bytes in a vector: the stub keeps clear of std::string, whose
// library instantiation would drag the exception runtime into it.
std::vector<char> Utf8Bytes(const Text& text);
std::size_t Utf8Length(const Text& text);

}  // namespace rq
