// What the uninstaller accepts as a path from the log, and the small path
// operations of the removal. Windows paths compare without regard to letter
// case; here only ASCII letters are folded, which covers every name the
// installer builds from its own settings and the shell's folders.
#pragma once

#include "base/text.h"

namespace rq {

// A drive-letter path ("C:\...") or a network path ("\\server\share\...") with
// no "." or ".." part: the only kind the uninstaller acts on.
bool IsActionablePath(const Text& path);

// The path without its trailing "\" or "/" characters.
Text WithoutTrailingSeparators(const Text& path);
// The directory that holds `path` (a trailing separator of `path` is ignored),
// without its own trailing separator; empty when there is none.
Text ParentDirectory(const Text& path);
// A drive ("C:", "C:\") or the root of a network share ("\\server\share").
bool IsDriveOrShareRoot(const Text& path);

// Folded, with one "\" for every run of "\" and "/" (but the two of a network
// path) and no trailing separator: equal for the same path.
Text ComparablePath(const Text& path);
// Equal once made comparable: apart from letter case, doubled and trailing separators.
bool SamePath(const Text& a, const Text& b);
bool EndsWithIgnoringCase(const Text& text, const Text& ending);

// The number of parts of a path: a deeper directory has more.
int PathDepth(const Text& path);

}  // namespace rq
