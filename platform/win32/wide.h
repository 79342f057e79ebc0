// Our Text is UTF-16, as wchar_t is on Windows: the wide calls take it as it is.
#pragma once

#include <windows.h>

#include "base/text.h"

namespace rq {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows wide characters are UTF-16");

inline const wchar_t* Wide(const Text& text) { return reinterpret_cast<const wchar_t*>(text.c_str()); }
inline Text FromWide(const wchar_t* wide) { return Text(reinterpret_cast<const char16_t*>(wide)); }
inline Text FromWide(const wchar_t* wide, size_t length) {
  return Text(reinterpret_cast<const char16_t*>(wide), length);
}

}  // namespace rq
