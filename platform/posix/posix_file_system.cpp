/*
 * Maps the installer's Windows-shaped file calls onto POSIX system calls, with paths passing
 * through ToPosixPath on the way. Open and HoldDirectory turn a descriptor into an opaque handle,
 * which the calls on open files turn back, and which the caller must give to Close. FindFirst and
 * List describe what they find through the same conversion from stat data, file times included. No
 * state is kept between calls, so an open file's position lives in its descriptor alone.
 */
#include "platform/posix/posix_file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdint>

#include "base/utf8.h"
#include "platform/posix/posix_path.h"

namespace rq {
namespace {

// Seconds from 1601-01-01, where file times begin, to 1970-01-01: 134,774 days of 86,400 seconds.
constexpr int64_t kUnixEpochInFileTimeSeconds = 11644473600LL;

// A handle is the descriptor plus one, because descriptor 0 is valid but nullptr means no file: 0
// travels as 1, and nullptr comes back as -1, which system calls reject. The calls below a held
// root use the same encoding, so both must change together.
int Fd(FileSystem::Handle file) { return static_cast<int>(reinterpret_cast<intptr_t>(file)) - 1; }
FileSystem::Handle HandleOf(int fd) { return reinterpret_cast<FileSystem::Handle>(static_cast<intptr_t>(fd) + 1); }

FoundEntry EntryFromStat(const Text& name, const struct stat& st) {
  FoundEntry e;
  e.name = name;
  e.is_directory = S_ISDIR(st.st_mode);
  // A directory's st_size measures its own table, not its contents, so it is reported as 0.
  e.size = e.is_directory ? 0 : static_cast<int64_t>(st.st_size);
  e.last_write = FileTimeFromUnix(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
  return e;
}

Text LastComponent(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  return Utf8ToText(name);
}

}  // namespace

// Counts in 100 ns steps, dropping any remainder: 1 second and 250 ns after 1970 is 10,000,002
// steps past the epoch offset.
FileTime FileTimeFromUnix(int64_t seconds, long nanoseconds) {
  return static_cast<FileTime>((seconds + kUnixEpochInFileTimeSeconds) * 10000000LL + nanoseconds / 100);
}

// The cast to signed comes before the subtraction, so times before 1970 turn out negative instead
// of wrapping.
int64_t UnixSecondsFromFileTime(FileTime time) {
  return static_cast<int64_t>(time / 10000000ULL) - kUnixEpochInFileTimeSeconds;
}

FileSystem::Handle PosixFileSystem::Open(const Text& path, unsigned access, unsigned /*share*/,
                                         Disposition disposition, unsigned /*flags*/) {
  if (path.empty()) return nullptr;
  int mode = (access & kAccessWrite) ? ((access & kAccessRead) ? O_RDWR : O_WRONLY) : O_RDONLY;
  switch (disposition) {
    case Disposition::kCreateAlways: mode |= O_CREAT | O_TRUNC; break;
    case Disposition::kOpenAlways: mode |= O_CREAT; break;
    case Disposition::kTruncateExisting: mode |= O_TRUNC; break;
    case Disposition::kOpenExisting: break;
  }
  int fd = ::open(ToPosixPath(path).c_str(), mode | O_CLOEXEC, 0644);
  if (fd < 0) return nullptr;
  struct stat st;
  if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {  // Windows opens no directory as a file
    ::close(fd);
    return nullptr;
  }
  return HandleOf(fd);
}

bool PosixFileSystem::Read(Handle file, void* data, uint32_t size, uint32_t* done) {
  *done = 0;
  auto* out = static_cast<char*>(data);
  // One read may return less than asked, so it repeats until the buffer is full. End of file is no
  // error: the result is true with `done` below `size`.
  while (*done < size) {
    ssize_t got = ::read(Fd(file), out + *done, size - *done);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) break;
    *done += static_cast<uint32_t>(got);
  }
  return true;
}

bool PosixFileSystem::Write(Handle file, const void* data, uint32_t size, uint32_t* done) {
  *done = 0;
  const auto* in = static_cast<const char*>(data);
  while (*done < size) {
    ssize_t put = ::write(Fd(file), in + *done, size - *done);
    if (put < 0 && errno == EINTR) continue;
    // Zero counts as failure too, since retrying without progress could loop forever; `done` still
    // tells what was written before.
    if (put <= 0) return false;
    *done += static_cast<uint32_t>(put);
  }
  return true;
}

int64_t PosixFileSystem::Seek(Handle file, int64_t offset, SeekFrom from) {
  int whence = from == SeekFrom::kBegin ? SEEK_SET : from == SeekFrom::kCurrent ? SEEK_CUR : SEEK_END;
  off_t at = ::lseek(Fd(file), static_cast<off_t>(offset), whence);
  return at < 0 ? -1 : static_cast<int64_t>(at);
}

int64_t PosixFileSystem::Size(Handle file) {
  struct stat st;
  if (fstat(Fd(file), &st) != 0) return -1;
  return static_cast<int64_t>(st.st_size);
}

bool PosixFileSystem::SetLastWriteTime(Handle file, FileTime time) {
  struct timespec times[2];
  times[0].tv_sec = 0;
  times[0].tv_nsec = UTIME_OMIT;  // the last-access time stays
  times[1].tv_sec = static_cast<time_t>(UnixSecondsFromFileTime(time));
  // The remainder is taken from the unsigned 1601-based time, so it stays within 0 to 999,999,900
  // ns even for dates before 1970.
  times[1].tv_nsec = static_cast<long>((time % 10000000ULL) * 100);
  return futimens(Fd(file), times) == 0;
}

void PosixFileSystem::Close(Handle file) { ::close(Fd(file)); }

bool PosixFileSystem::MakeDirectory(const Text& path) {
  return !path.empty() && ::mkdir(ToPosixPath(path).c_str(), 0755) == 0;
}

// The mode is given to mkdir itself, so the folder is at no moment open to others.
bool PosixFileSystem::MakePrivateDirectory(const Text& path) {
  return !path.empty() && ::mkdir(ToPosixPath(path).c_str(), 0700) == 0;
}

FileSystem::Handle PosixFileSystem::HoldDirectory(const Text& path) {
  if (path.empty()) return nullptr;
  // Trailing separators are cut because "link/" would be resolved despite O_NOFOLLOW; a lone "/"
  // stays.
  std::string p = ToPosixPath(path);
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  const int fd = ::open(p.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  return fd < 0 ? nullptr : HandleOf(fd);
}

bool PosixFileSystem::FindFirst(const Text& path, FoundEntry* found) {
  if (path.empty()) return false;
  std::string p = ToPosixPath(path);
  struct stat st;
  // Follows a link, so the entry has the link's name but its target's size and time; a dangling
  // link is not found.
  if (stat(p.c_str(), &st) != 0) return false;
  *found = EntryFromStat(LastComponent(p), st);
  return true;
}

bool PosixFileSystem::List(const Text& pattern, std::vector<FoundEntry>* entries) {
  // The installer lists whole directories only ("*.*" or "*" after the last separator).
  std::string p = ToPosixPath(pattern);
  std::size_t slash = p.find_last_of('/');
  std::string dir = slash == std::string::npos ? "." : p.substr(0, slash);
  if (dir.empty()) dir = "/";
  DIR* d = ::opendir(dir.c_str());
  if (d == nullptr) return false;
  while (struct dirent* ent = ::readdir(d)) {
    struct stat st;
    std::string full = dir + "/" + ent->d_name;
    // A link is described as itself, never as a directory, so a caller descending into directories
    // does not pass through it. An entry gone since readdir is skipped.
    if (lstat(full.c_str(), &st) != 0) continue;
    entries->push_back(EntryFromStat(Utf8ToText(ent->d_name), st));
  }
  ::closedir(d);
  return true;
}

uint32_t PosixFileSystem::Attributes(const Text& path) {
  if (path.empty()) return kAttributesInvalid;
  struct stat st;
  // A dangling link counts as nonexistent here, which is why HasReparsePointBelow asks
  // IsReparsePoint first.
  if (stat(ToPosixPath(path).c_str(), &st) != 0) return kAttributesInvalid;
  uint32_t attributes = 0;
  if (S_ISDIR(st.st_mode)) attributes |= kAttributeDirectory;
  if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) attributes |= kAttributeReadOnly;
  return attributes == 0 ? 0x80u : attributes;  // FILE_ATTRIBUTE_NORMAL when nothing else
}

unsigned PosixFileSystem::DriveType(const Text& /*root*/) { return kDriveNoRootDir; }  // no drive letters here

bool PosixFileSystem::IsReparsePoint(const Text& path) {
  if (path.empty()) return false;
  std::string p = ToPosixPath(path);
  while (p.size() > 1 && p.back() == '/') p.pop_back();  // "link/" would follow the link
  struct stat st;
  return lstat(p.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool PosixFileSystem::IsFullPath(const Text& path) const {
  return !path.empty() && (path[0] == u'/' || path[0] == u'\\');
}

}  // namespace rq
