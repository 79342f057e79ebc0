#include "install/stale_leftovers.h"

#include <vector>

#include "base/text.h"
#include "config/installer_files.h"

namespace rq {
namespace {

// Windows compares file names without regard to case. `b` is `length`
// characters: a name's or one of the constant parts'.
bool SameLetters(const Text& a, std::size_t at, const char16_t* b, std::size_t length) {
  if (a.size() < at + length) return false;
  for (std::size_t i = 0; i < length; ++i) {
    if (FoldAsciiLetter(a[at + i]) != FoldAsciiLetter(b[i])) return false;
  }
  return true;
}

constexpr std::size_t kMiddleLength = sizeof kPartialFileMiddle / sizeof kPartialFileMiddle[0] - 1;
constexpr std::size_t kSuffixLength = sizeof kPartialFileSuffix / sizeof kPartialFileSuffix[0] - 1;

}  // namespace

bool IsPartialFileName(const Text& name, const Text& target_name) {
  if (!SameLetters(name, 0, target_name.data(), target_name.size()) ||
      !SameLetters(name, target_name.size(), kPartialFileMiddle, kMiddleLength)) {
    return false;
  }
  std::size_t at = target_name.size() + kMiddleLength;
  if (name.size() < at + kSuffixLength + 1) return false;
  const std::size_t digits_end = name.size() - kSuffixLength;
  if (!SameLetters(name, digits_end, kPartialFileSuffix, kSuffixLength)) return false;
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
  Text pattern = target_path;
  pattern += kPartialFileMiddle;
  pattern += u'*';
  pattern += kPartialFileSuffix;
  if (!files.List(pattern, &entries)) return;
  for (const FoundEntry& entry : entries) {
    if (!entry.is_directory && IsPartialFileName(entry.name, target_name)) root.Remove(directory + entry.name);
  }
}

}  // namespace rq
