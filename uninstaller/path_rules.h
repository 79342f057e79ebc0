// What the uninstaller accepts as a path from the log, and the small path
// operations of the removal. Windows paths compare without regard to letter
// case; here only ASCII letters are folded, which covers every name the
// installer builds from its own settings and the shell's folders (two
// spellings that differ in another letter's case count as two places, so such
// a path is left alone rather than taken for one inside the installation).
#pragma once

#include "base/text.h"

namespace rq {

// The path as Windows takes it, in the one spelling the uninstaller acts on
// and compares: "C:\dir\name" or "\\server\share\dir\name", "\" between the
// parts and none at the end, without a "\\?\" prefix and without the dots and
// spaces Windows drops from the end of each part. False for anything else: a
// relative path, a "." or ".." part, a device name (NUL, COM1, ...) as a part,
// a stream (":" in a part) or a wildcard.
bool CleanPath(const Text& path, Text* clean);
// Whether CleanPath takes it: the only kind of path the uninstaller acts on.
bool IsActionablePath(const Text& path);

// The path without its trailing "\" or "/" characters.
Text WithoutTrailingSeparators(const Text& path);
// The directory that holds `path` (a trailing separator of `path` is ignored),
// without its own trailing separator; empty when there is none.
Text ParentDirectory(const Text& path);
// A drive ("C:", "C:\") or the root of a network share ("\\server\share").
bool IsDriveOrShareRoot(const Text& path);

// The comparable form of a path CleanPath gave: its folded spelling without
// the drive root's separator.
Text ComparableOfClean(const Text& clean);
// Clean and folded (for a path CleanPath refuses: folded, with one "\" for
// every run of "\" and "/" but the two of a network path, and no trailing
// separator): equal for the same path.
Text ComparablePath(const Text& path);
// Equal once made comparable.
bool SamePath(const Text& a, const Text& b);
// Whether comparable `path` lies below comparable `folder` (not the folder itself).
bool IsBelow(const Text& path, const Text& folder);
// ASCII letters compared in either case.
bool StartsWithIgnoringCase(const Text& text, const char16_t* prefix, std::size_t at = 0);  // `prefix` at `at`
bool EndsWithIgnoringCase(const Text& text, const char16_t* ending);
bool SameIgnoringCase(const Text& a, const Text& b);

// The number of parts of a path: a deeper directory has more.
int PathDepth(const Text& path);

}  // namespace rq
