#include "uninstaller/path_rules.h"

#include "base/device_name.h"
#include "base/path.h"

namespace rq {
namespace {

bool IsDriveLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

bool IsNetworkPath(const Text& path) { return path.size() > 2 && IsPathSeparator(path[0]) && IsPathSeparator(path[1]); }

// The `length` characters at `a` and at `b`, ASCII letters in either case.
bool SameIgnoringCase(const char16_t* a, const char16_t* b, std::size_t length) {
  for (std::size_t i = 0; i < length; ++i) {
    if (FoldAsciiLetter(a[i]) != FoldAsciiLetter(b[i])) return false;
  }
  return true;
}

}  // namespace

bool CleanPath(const Text& path, Text* clean) {
  // "\\?\C:\..." and "\\?\UNC\server\share\..." name what the plain forms name
  // (without Windows' trimming, which the installer never relied on).
  Text rest;
  std::size_t from = 0;
  if (StartsWithIgnoringCase(path, u"\\\\?\\")) {
    from = 4;
    if (StartsWithIgnoringCase(path, u"UNC\\", 4)) {
      rest.append(2, u'\\');
      from = 8;
    }
  }
  rest.append(path, from, Text::npos);
  Text out;
  std::size_t parts_start;
  std::size_t root_parts = 0;  // parts that belong to the root: server and share
  if (rest.size() >= 3 && IsDriveLetter(rest[0]) && rest[1] == u':' && IsPathSeparator(rest[2])) {
    out.append(rest, 0, 2);
    parts_start = 3;
  } else if (IsNetworkPath(rest) && !IsPathSeparator(rest[2]) && rest[2] != u'?' && rest[2] != u'.') {
    out.push_back(u'\\');
    parts_start = 2;
    root_parts = 2;
  } else {
    return false;
  }
  // The parts between separators, each cleaned as it comes; empty parts
  // (doubled separators) dropped. A part is taken as Windows keeps it, its
  // trailing dots and spaces dropped (so "." and ".." are nothing); it must
  // then name a file: something left, no character Windows refuses or reads
  // as a stream or a wildcard, no device.
  std::size_t parts = 0;
  Text part;
  for (std::size_t begin = parts_start; begin <= rest.size();) {
    std::size_t end = begin;
    while (end < rest.size() && !IsPathSeparator(rest[end])) ++end;
    if (end > begin) {
      std::size_t kept = end;
      while (kept > begin && (rest[kept - 1] == u'.' || rest[kept - 1] == u' ')) --kept;
      if (kept == begin) return false;
      part.clear();
      part.append(rest, begin, kept - begin);
      for (char16_t c : part) {
        if (c < 0x20 || c == u':' || c == u'*' || c == u'?' || c == u'"' || c == u'<' || c == u'>' || c == u'|') {
          return false;
        }
      }
      if (IsDeviceName(part)) return false;
      out += u'\\';
      out += part;
      ++parts;
    }
    begin = end + 1;
  }
  if (parts < root_parts) return false;
  if (parts == 0) out += u'\\';  // the drive's root keeps its separator
  *clean = std::move(out);
  return true;
}

bool IsActionablePath(const Text& path) {
  Text clean;
  return CleanPath(path, &clean);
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

Text ComparableOfClean(const Text& clean) { return FoldAsciiCase(WithoutTrailingSeparators(clean)); }

Text ComparablePath(const Text& path) {
  Text clean;
  if (CleanPath(path, &clean)) return ComparableOfClean(clean);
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

bool IsBelow(const Text& path, const Text& folder) {
  return !folder.empty() && path.size() > folder.size() + 1 && path.compare(0, folder.size(), folder) == 0 &&
         path[folder.size()] == u'\\';
}

bool StartsWithIgnoringCase(const Text& text, const char16_t* prefix, std::size_t at) {
  const std::size_t length = std::char_traits<char16_t>::length(prefix);
  return text.size() >= at + length && SameIgnoringCase(text.data() + at, prefix, length);
}

bool EndsWithIgnoringCase(const Text& text, const char16_t* ending) {
  const std::size_t length = std::char_traits<char16_t>::length(ending);
  return text.size() >= length && SameIgnoringCase(text.data() + text.size() - length, ending, length);
}

bool SameIgnoringCase(const Text& a, const Text& b) {
  return a.size() == b.size() && SameIgnoringCase(a.data(), b.data(), a.size());
}

int PathDepth(const Text& path) {
  int depth = 0;
  for (char16_t c : ComparablePath(path)) {
    if (c == u'\\') ++depth;
  }
  return depth;
}

}  // namespace rq
