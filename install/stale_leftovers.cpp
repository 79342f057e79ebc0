#include "install/stale_leftovers.h"

#include <vector>

#include "base/text.h"
#include "config/installer_files.h"

namespace rq {
namespace {

// Windows compares file names without regard to case.
bool SameLetters(const Text& a, std::size_t at, const Text& b) {
  if (a.size() < at + b.size()) return false;
  for (std::size_t i = 0; i < b.size(); ++i) {
    if (FoldAsciiLetter(a[at + i]) != FoldAsciiLetter(b[i])) return false;
  }
  return true;
}

}  // namespace

bool IsPartialFileName(const Text& name, const Text& target_name) {
  const Text middle = kPartialFileMiddle, suffix = kPartialFileSuffix;
  if (!SameLetters(name, 0, target_name + middle)) return false;
  std::size_t at = target_name.size() + middle.size();
  if (name.size() < at + suffix.size() + 1) return false;
  const std::size_t digits_end = name.size() - suffix.size();
  if (!SameLetters(name, digits_end, suffix)) return false;
  // The tick count as a signed decimal number.
  if (name[at] == u'-') ++at;
  if (at == digits_end) return false;
  for (; at < digits_end; ++at) {
    if (name[at] < u'0' || name[at] > u'9') return false;
  }
  return true;
}

void RemoveStalePartialFiles(const RootFolder& root, FileSystem& files, const Text& target_path) {
  const std::size_t separator = target_path.find_last_of(u"/\\");
  if (separator == Text::npos) return;
  const Text directory = target_path.substr(0, separator + 1);
  const Text target_name = target_path.substr(separator + 1);
  if (target_name.empty()) return;
  // The pattern narrows the listing where the platform can; the names are
  // checked here all the same.
  std::vector<FoundEntry> entries;
  if (!files.List(target_path + kPartialFileMiddle + u"*" + kPartialFileSuffix, &entries)) return;
  for (const FoundEntry& entry : entries) {
    if (!entry.is_directory && IsPartialFileName(entry.name, target_name)) root.Remove(directory + entry.name);
  }
}

}  // namespace rq
