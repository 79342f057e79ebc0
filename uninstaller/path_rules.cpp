#include "uninstaller/path_rules.h"

#include "base/path.h"

namespace rq {
namespace {

bool IsDriveLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

bool IsNetworkPath(const Text& path) { return path.size() > 2 && IsPathSeparator(path[0]) && IsPathSeparator(path[1]); }

}  // namespace

bool IsActionablePath(const Text& path) {
  std::size_t parts_start;
  if (path.size() >= 3 && IsDriveLetter(path[0]) && path[1] == u':' && IsPathSeparator(path[2])) {
    parts_start = 3;
  } else if (IsNetworkPath(path)) {
    parts_start = 2;
  } else {
    return false;
  }
  std::size_t begin = parts_start;
  while (begin <= path.size()) {
    std::size_t end = begin;
    while (end < path.size() && !IsPathSeparator(path[end])) ++end;
    const Text part = path.substr(begin, end - begin);
    if (part == u"." || part == u"..") return false;
    begin = end + 1;
  }
  return true;
}

Text WithoutTrailingSeparators(const Text& path) {
  std::size_t end = path.size();
  while (end > 0 && IsPathSeparator(path[end - 1])) --end;
  return path.substr(0, end);
}

Text ParentDirectory(const Text& path) {
  const Text trimmed = WithoutTrailingSeparators(path);
  const std::size_t separator = trimmed.find_last_of(u"\\/");
  if (separator == Text::npos) return Text();
  return WithoutTrailingSeparators(trimmed.substr(0, separator + 1));
}

bool IsDriveOrShareRoot(const Text& path) {
  const Text trimmed = WithoutTrailingSeparators(path);
  if (trimmed.size() == 2 && IsDriveLetter(trimmed[0]) && trimmed[1] == u':') return true;
  if (trimmed.size() <= 2) return true;  // nothing, or no more than a drive's letter
  if (!IsNetworkPath(trimmed)) return false;
  // "\\server\share": exactly one separator after the server's name.
  int separators = 0;
  for (std::size_t i = 2; i < trimmed.size(); ++i) {
    if (IsPathSeparator(trimmed[i])) ++separators;
  }
  return separators <= 1;
}

Text ComparablePath(const Text& path) {
  // A run of separators counts as one, as Windows takes it: installed into a
  // drive root, or into a directory given with a trailing separator, the log
  // records E:\\app.exe, while the program started from there is E:\app.exe.
  // Only the two that begin a network path stay.
  const Text trimmed = FoldAsciiCase(WithoutTrailingSeparators(path));
  Text out;
  for (std::size_t i = 0; i < trimmed.size(); ++i) {
    const bool separator = IsPathSeparator(trimmed[i]);
    if (separator && i >= 2 && IsPathSeparator(trimmed[i - 1])) continue;
    out.push_back(separator ? u'\\' : trimmed[i]);
  }
  return out;
}

bool SamePath(const Text& a, const Text& b) {
  return ComparablePath(a) == ComparablePath(b);
}

bool EndsWithIgnoringCase(const Text& text, const Text& ending) {
  return text.size() >= ending.size() && FoldAsciiCase(text.substr(text.size() - ending.size())) == FoldAsciiCase(ending);
}

int PathDepth(const Text& path) {
  int depth = 0;
  for (char16_t c : ComparablePath(path)) {
    if (c == u'\\') ++depth;
  }
  return depth;
}

}  // namespace rq
