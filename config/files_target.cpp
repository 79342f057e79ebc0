#include "config/files_target.h"

#include "base/device_name.h"
#include "base/path.h"

namespace rq {
namespace {

// Windows drops trailing dots and spaces from the parts of a path, so "..."
// and ". ." may reach the file system as "." or ".."; a part that is only dots
// and spaces is refused whatever its length.
bool IsDotsAndSpaces(const Text& part) { return part.find_first_not_of(u". ") == Text::npos; }

}  // namespace

FilesTargetFault CheckFilesTarget(const Text& path) {
  if (path.empty()) return FilesTargetFault::kEmpty;
  if (IsPathSeparator(path[0])) return FilesTargetFault::kRooted;
  if (path.size() >= 2 && path[1] == u':') return FilesTargetFault::kDrive;
  if (path.find(u':') != Text::npos) return FilesTargetFault::kStreamColon;
  std::size_t start = 0;
  for (;;) {
    std::size_t end = start;
    while (end < path.size() && !IsPathSeparator(path[end])) ++end;
    const Text part = path.substr(start, end - start);
    if (part.empty()) return FilesTargetFault::kEmptyPart;
    if (part == u".") return FilesTargetFault::kCurrentPart;
    if (part == u"..") return FilesTargetFault::kParentPart;
    if (IsDotsAndSpaces(part)) return FilesTargetFault::kDotsPart;
    if (IsDeviceName(part)) return FilesTargetFault::kDeviceName;
    if (end == path.size()) return FilesTargetFault::kNone;
    start = end + 1;
  }
}

}  // namespace rq
