#include "install/file_ops.h"

#include "base/path.h"

namespace rq {
namespace {

bool IsDriveOnly(const Text& path) {
  if (path.size() < 2 || path.size() > 3 || path[1] != u':') return false;
  return path.size() == 2 || IsPathSeparator(path[2]);
}

// "*" and "?" are in no file name, but a lookup would take them as wildcards and
// report whatever else matches.
bool HasWildcard(const Text& path) {
  std::size_t from = path.compare(0, 4, u"\\\\?\\") == 0 ? 4 : 0;  // the long-path prefix
  return path.find_first_of(u"*?", from) != Text::npos;
}

Text WithoutTrailing(Text path, const char16_t* characters) {
  using Traits = std::char_traits<char16_t>;
  while (!path.empty() && Traits::find(characters, Traits::length(characters), path.back()) != nullptr) {
    path.pop_back();
  }
  return path;
}

// How many leading characters of a network path ("\\server\share\...") name
// the server and the share, which exist or not but can never be created; 0 for
// any other path.
std::size_t NetworkRootLength(const Text& path) {
  if (path.size() < 2 || !IsPathSeparator(path[0]) || !IsPathSeparator(path[1])) return 0;
  std::size_t at = 2;
  for (int part = 0; part < 2; ++part) {
    while (at < path.size() && !IsPathSeparator(path[at])) ++at;
    if (part == 0 && at < path.size()) ++at;
  }
  return at;
}

}  // namespace

Text WithBackslashes(Text path) {
  for (char16_t& c : path) {
    if (c == u'/') c = u'\\';
  }
  return path;
}

int64_t QueryPathSize(FileSystem& files, const Text& whole_path) {
  const Text path = whole_path.substr(0, kMaxPath);
  if (path.empty()) return kPathMissing;
  if (IsDriveOnly(path)) {
    const Text root = path.substr(0, 2) + u"\\";
    return files.DriveType(root) > kDriveNoRootDir ? kPathIsDirectory : kPathMissing;
  }
  if (HasWildcard(path)) return kPathMissing;
  FoundEntry found;
  if (files.FindFirst(WithoutTrailing(path, u"\\"), &found)) {
    return found.is_directory ? kPathIsDirectory : found.size;
  }
  // The root of a network share is no entry that a lookup finds.
  if (path.size() >= 2 && path[0] == u'\\' && path[1] == u'\\') {
    const uint32_t attributes = files.Attributes(path);
    if (attributes != kAttributesInvalid && (attributes & kAttributeDirectory) != 0) return kPathIsDirectory;
  }
  return kPathMissing;
}

namespace {

// Makes every missing level before the last separator of `path`, topmost
// first: below `root` when given; see CreatePath and CreatePathBelow.
bool CreateLevels(FileSystem& files, const RootFolder* root, const Text& path, Text* deepest_created,
                  TopmostNew topmost) {
  if (deepest_created != nullptr) deepest_created->clear();
  // A path that begins with a separator has an empty first prefix: the root of
  // the current drive (or "/" on POSIX), which exists. In a network path the
  // server and share prefixes are passed over as well; the first directory below
  // the share is the first one that can be created.
  const std::size_t skip_until = NetworkRootLength(path);
  for (std::size_t at = 0; at < path.size(); ++at) {
    if (!IsPathSeparator(path[at])) continue;
    const Text prefix = path.substr(0, at);
    if (prefix.empty() || at <= skip_until) continue;
    if (QueryPathSize(files, prefix) == kPathIsDirectory) continue;
    const Text directory = WithoutTrailing(prefix, u" /\\");
    const bool protect = topmost == TopmostNew::kProtected;
    topmost = TopmostNew::kPlain;
    const bool made = root != nullptr ? root->MakeDirectory(directory)
                      : protect       ? files.MakeProtectedDirectory(directory)
                                      : files.MakeDirectory(directory);
    if (!made) return false;
    if (deepest_created != nullptr) *deepest_created = path.substr(0, at + 1);
  }
  return true;
}

}  // namespace

bool CreatePath(FileSystem& files, const Text& path, Text* deepest_created, TopmostNew topmost) {
  return CreateLevels(files, nullptr, path, deepest_created, topmost);
}

bool CreatePathBelow(const RootFolder& root, FileSystem& files, const Text& path, Text* deepest_created) {
  return CreateLevels(files, &root, path, deepest_created, TopmostNew::kPlain);
}

bool WriteWhole(FileSystem& files, FileSystem::Handle file, const void* data, uint32_t size) {
  uint32_t written = 0;
  return files.Write(file, data, size, &written) && written == size;
}

FileSystem::Handle CreateBelowForWriting(const RootFolder& root, const Text& path) {
  FileSystem::Handle file = root.Open(path, kAccessReadWrite, kShareRead, Disposition::kCreateAlways);
  return file != nullptr ? file : root.Open(path, kAccessWrite, kShareRead, Disposition::kTruncateExisting);
}

FileSystem::Handle OpenBelowForHolding(const RootFolder& root, const Text& path) {
  return root.Open(path, kAccessRead, kShareRead, Disposition::kOpenExisting);
}

DateValue GetFileModifiedDate(FileSystem& files, Environment& env, const Text& path) {
  FoundEntry found;
  if (HasWildcard(path) || !files.FindFirst(path, &found)) return 0;
  DateFields local;
  if (!env.FileTimeToLocalFields(found.last_write, &local)) return 0;
  return DateFromFields(local.year, local.month, local.day, local.hour, local.minute, local.second);
}

bool SetFileModifiedDate(FileSystem& files, Environment& env, const Text& path, DateValue date) {
  FileHandle file(files, files.Open(path, kAccessWrite, kShareRead | kShareWrite, Disposition::kOpenExisting,
                                    kFlagNone));
  return file.IsOpen() && SetFileModifiedDate(files, env, file.Get(), date);
}

bool SetFileModifiedDate(FileSystem& files, Environment& env, FileSystem::Handle file, DateValue date) {
  FileTime time = 0;
  return env.LocalFieldsToFileTime(FieldsFromDate(date), &time) && files.SetLastWriteTime(file, time);
}

}  // namespace rq
