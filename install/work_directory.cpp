#include "install/work_directory.h"

#include "base/path.h"
#include "config/syntax.h"
#include "install/file_ops.h"

namespace rq {
namespace {

// Deadlines are compared by the signed difference of two tick counts, which
// holds across the counter's wrap only for spans below 2^31 milliseconds.
constexpr uint32_t kLongestLimit = 0x7FFFFFFFu;

// Tries names formed from the tick count until one is free or the limit has
// passed. The loop does not pause: the tick counter advances every few
// milliseconds, and the same name is tested again until it does.
template <typename MakeName>
Text FirstFreeName(FileSystem& files, Environment& env, uint32_t limit_ms, MakeName make_name) {
  const uint32_t deadline = env.TickCount() + (limit_ms < kLongestLimit ? limit_ms : kLongestLimit);
  for (;;) {
    const uint32_t now = env.TickCount();
    if (static_cast<int32_t>(now - deadline) > 0) return Text();
    Text candidate = make_name(TickText(now));
    if (QueryPathSize(files, candidate) == kPathMissing) return candidate;
  }
}

}  // namespace

Text TickText(uint32_t ticks) { return IntegerToText(static_cast<int32_t>(ticks)); }

Text TempBaseDirectory(Environment& env) {
  Text path = env.TempPath();
  Text long_path;
  if (env.LongPathName(path, &long_path)) path = long_path;
  // A path that does not fit a Windows path buffer is not cut to a different
  // directory; it fails as the long-path call fails.
  if (path.size() > kMaxPath) return Text();
  if (!path.empty()) path.pop_back();  // the final "\"
  return path;
}

Text UniqueDirectoryName(FileSystem& files, Environment& env, const Text& base, const Text& prefix,
                         uint32_t limit_ms) {
  if (QueryPathSize(files, base) != kPathIsDirectory) return Text();
  return FirstFreeName(files, env, limit_ms,
                       [&](const Text& ticks) { return JoinPath(base, prefix + ticks); });
}

Text UniqueFileName(FileSystem& files, Environment& env, const Text& prefix, const Text& suffix,
                    const Text& middle, uint32_t limit_ms) {
  return FirstFreeName(files, env, limit_ms,
                       [&](const Text& ticks) {
                         Text name = prefix;
                         name += middle;
                         name += ticks;
                         name += suffix;
                         return name;
                       });
}

bool CreateOneDirectory(FileSystem& files, const Text& path) {
  Text name = path.substr(0, kMaxPath);
  while (!name.empty() && (name.back() == u' ' || IsPathSeparator(name.back()))) name.pop_back();
  return !name.empty() && files.MakePrivateDirectory(name);
}

// The directory is not listed: a listing would take whatever someone put in
// it, or in its place, for the run's own files.
bool DeleteWorkDirectory(const RootFolder& root, const Text& path, const std::vector<Text>& names) {
  Text directory = path;
  while (!directory.empty() && IsPathSeparator(directory.back())) directory.pop_back();
  if (directory.empty()) return false;
  // A read-only file stays, and so does anything else, which keeps the
  // directory itself in place.
  for (const Text& name : names) root.Remove(JoinPath(directory, name));
  return root.Remove(directory, kRemoveFolder);
}

}  // namespace rq
