// Windows paths as the core handles them: "\" joins their parts, "/" is taken
// for it where a path is read, and a path buffer holds 260 characters.
#pragma once

#include <cstddef>

#include "base/text.h"

namespace rq {

// The length of a Windows path buffer; longer paths are cut or refused where
// the Windows calls the installer makes would cut or refuse them.
constexpr std::size_t kMaxPath = 260;

inline bool IsPathSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

// `name` inside `directory`, joined by one "\"; `directory` comes without its final one.
inline Text JoinPath(const Text& directory, const Text& name) { return directory + u"\\" + name; }

}  // namespace rq
