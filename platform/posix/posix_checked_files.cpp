// Removing, writing, renaming and making folders below a held root, the POSIX
// way: the path below the root is walked part by part from the root's
// descriptor, each folder opened with O_NOFOLLOW, and the last part acted on
// relative to the folder so reached. A symbolic link anywhere below the root is refused; a
// folder renamed away is not followed, whatever now has its name.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/utf8.h"
#include "platform/posix/posix_file_system.h"
#include "platform/posix/posix_path.h"

namespace rq {
namespace {

int Fd(FileSystem::Handle file) { return static_cast<int>(reinterpret_cast<intptr_t>(file)) - 1; }
FileSystem::Handle HandleOf(int fd) { return reinterpret_cast<FileSystem::Handle>(static_cast<intptr_t>(fd) + 1); }

bool IsReadOnly(const struct stat& st) { return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0; }

// The folder that holds the last part of `path`, reached from the root
// without following a link, and that part's name (empty for the root itself).
// -1 when a part is "." or "..", a link, no folder, or can't be opened.
class Walk {
 public:
  Walk(FileSystem::Handle root, const Text& root_path, const Text& path) {
    Text part;
    if (!PartBelow(root_path, path, &part)) return;
    std::vector<std::string> names;
    for (std::size_t at = 0; at <= part.size();) {
      std::size_t end = part.find(u'\\', at);
      if (end == Text::npos) end = part.size();
      if (end > at) names.push_back(TextToUtf8(part.substr(at, end - at)));
      at = end + 1;
    }
    for (const std::string& name : names) {
      if (name == "." || name == "..") return;
    }
    int folder = ::dup(Fd(root));
    for (std::size_t i = 0; i + 1 < names.size() && folder >= 0; ++i) {
      const int next = ::openat(folder, names[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      ::close(folder);
      folder = next;
    }
    folder_ = folder;
    if (!names.empty()) name_ = names.back();
  }
  ~Walk() {
    if (folder_ >= 0) ::close(folder_);
  }
  Walk(const Walk&) = delete;
  Walk& operator=(const Walk&) = delete;

  int folder() const { return folder_; }
  const std::string& name() const { return name_; }
  bool ok() const { return folder_ >= 0; }

 private:
  int folder_ = -1;
  std::string name_;
};

}  // namespace

FileSystem::Handle PosixFileSystem::HoldRoot(const Text& root) {
  if (root.empty()) return nullptr;
  const int fd = ::open(ToPosixPath(root).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  return fd < 0 ? nullptr : HandleOf(fd);
}

bool PosixFileSystem::RemoveBelow(Handle root, const Text& root_path, const Text& path, unsigned flags) {
  Walk walk(root, root_path, path);
  if (!walk.ok()) return false;
  struct stat st;
  const bool folder = (flags & kRemoveFolder) != 0;
  if (walk.name().empty()) {
    if (!folder) return false;
    // The root itself: it goes when its name still leads to the held folder,
    // itself no link.
    struct stat held;
    const std::string name = ToPosixPath(root_path);
    return fstat(Fd(root), &held) == 0 && lstat(name.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
           st.st_dev == held.st_dev && st.st_ino == held.st_ino && ::rmdir(name.c_str()) == 0;
  }
  const char* name = walk.name().c_str();
  if (fstatat(walk.folder(), name, &st, AT_SYMLINK_NOFOLLOW) != 0 || S_ISLNK(st.st_mode)) return false;
  if (S_ISDIR(st.st_mode) != folder) return false;
  if (folder) return unlinkat(walk.folder(), name, AT_REMOVEDIR) == 0;
  if (IsReadOnly(st)) {
    if ((flags & kRemoveReadOnly) == 0) return false;  // Windows refuses to delete it
    if (st.st_nlink > 1) return false;  // the attribute is the other names' too
    const int fd = ::openat(walk.folder(), name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    const bool writable = fd >= 0 && fchmod(fd, (st.st_mode & 07777) | S_IWUSR) == 0;
    if (fd >= 0) ::close(fd);
    if (!writable) return false;
  }
  return unlinkat(walk.folder(), name, 0) == 0;
}

FileSystem::Handle PosixFileSystem::OpenBelow(Handle root, const Text& root_path, const Text& path, unsigned access,
                                              unsigned /*share*/, Disposition disposition) {
  Walk walk(root, root_path, path);
  if (!walk.ok() || walk.name().empty()) return nullptr;
  const bool write = (access & kAccessWrite) != 0;
  int mode = write ? ((access & kAccessRead) ? O_RDWR : O_WRONLY) : O_RDONLY;
  if (disposition == Disposition::kCreateAlways || disposition == Disposition::kOpenAlways) mode |= O_CREAT;
  const int fd = ::openat(walk.folder(), walk.name().c_str(), mode | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return nullptr;
  // As on Windows: a file with another name (a hard link) is not written,
  // and it is cut to nothing only once that was looked at.
  const bool truncate = disposition == Disposition::kCreateAlways || disposition == Disposition::kTruncateExisting;
  struct stat st;
  if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode) || (write && st.st_nlink > 1) ||
      (truncate && ftruncate(fd, 0) != 0)) {
    ::close(fd);
    return nullptr;
  }
  return HandleOf(fd);
}

bool PosixFileSystem::MakeDirectoryBelow(Handle root, const Text& root_path, const Text& path) {
  Walk walk(root, root_path, path);
  return walk.ok() && !walk.name().empty() && mkdirat(walk.folder(), walk.name().c_str(), 0755) == 0;
}

// Renamed only while `from` still names the open file itself; as on Windows,
// neither a folder nor a read-only file is replaced.
bool PosixFileSystem::RenameBelow(Handle root, const Text& root_path, Handle file, const Text& from,
                                  const Text& to) {
  if (FoldAsciiCase(DirectoryPart(from)) != FoldAsciiCase(DirectoryPart(to))) return false;
  Walk source(root, root_path, from);
  Walk target(root, root_path, to);
  if (!source.ok() || !target.ok() || source.name().empty() || target.name().empty()) return false;
  struct stat open_file, named, replaced;
  if (fstat(Fd(file), &open_file) != 0 ||
      fstatat(source.folder(), source.name().c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
      named.st_dev != open_file.st_dev || named.st_ino != open_file.st_ino) {
    return false;
  }
  if (fstatat(target.folder(), target.name().c_str(), &replaced, AT_SYMLINK_NOFOLLOW) == 0 &&
      (S_ISDIR(replaced.st_mode) || IsReadOnly(replaced))) {
    return false;
  }
  return renameat(source.folder(), source.name().c_str(), target.folder(), target.name().c_str()) == 0;
}

}  // namespace rq
