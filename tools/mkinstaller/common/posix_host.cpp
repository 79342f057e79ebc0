#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "tools/mkinstaller/common/host_files.h"

namespace rq::host {

namespace fs = std::filesystem;

namespace {

bool Failed(std::string* error) {
  *error = std::strerror(errno);
  return false;
}

// Writes all of `bytes` to `fd`; false with errno set when a write fails.
bool WriteAll(int fd, const std::vector<uint8_t>& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t written = write(fd, bytes.data() + done, bytes.size() - done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      if (written == 0) errno = EIO;
      return false;
    }
    done += static_cast<std::size_t>(written);
  }
  return true;
}

// A new name beside `file`, never one that an existing file has.
fs::path NameBeside(const fs::path& file, int attempt) {
  fs::path name = file;
  name += ".part" + std::to_string(getpid()) + "-" + std::to_string(attempt);
  return name;
}

// Closes `fd`, removes `temporary` and keeps what failed first, and why.
bool Abandon(int fd, const fs::path& temporary, const char* stage, std::string* error) {
  *error = std::string(stage) + ": " + std::strerror(errno);
  if (fd >= 0) close(fd);
  if (!temporary.empty()) unlink(temporary.c_str());
  return false;
}

}  // namespace

std::optional<FileIdentity> IdentityOf(const fs::path& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return std::nullopt;
  return FileIdentity{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
}

bool ReadFileFacts(const fs::path& path, FileFacts* facts, std::string* error) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return Failed(error);
  facts->size = static_cast<uint64_t>(st.st_size);
  facts->modified = st.st_mtime;
  facts->stamp = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  return true;
}

bool CanOpenForReading(const fs::path& path, std::string* error) {
  // Non-blocking, so that a pipe put in the file's place can't stall the build.
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return Failed(error);
  close(fd);
  return true;
}

bool LocalTimeFields(std::time_t moment, std::tm* fields) { return localtime_r(&moment, fields) != nullptr; }

void SetModificationTime(const fs::path& path, std::time_t moment) {
  struct timespec times[2];
  times[0].tv_sec = 0;
  times[0].tv_nsec = UTIME_OMIT;
  times[1].tv_sec = moment;
  times[1].tv_nsec = 0;
  utimensat(AT_FDCWD, path.c_str(), times, 0);
}

OutputKind KindOfOutput(const fs::path& path, std::string* what) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return OutputKind::kFile;  // nothing there yet
  if (S_ISREG(st.st_mode)) return OutputKind::kFile;
  if (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode)) return OutputKind::kStream;
  *what = S_ISDIR(st.st_mode)   ? "a folder"
          : S_ISBLK(st.st_mode) ? "a block device"
          : S_ISSOCK(st.st_mode) ? "a socket"
                                 : "not a regular file";
  return OutputKind::kRefused;
}

bool OutputIsHeld(const fs::path&, std::string*) { return false; }

fs::path BuildTreeStub(const fs::path& own_folder) { return (own_folder / ".." / "windows" / "stub.exe").lexically_normal(); }

bool WriteByReplacing(const fs::path& file, const std::vector<uint8_t>& bytes, std::string* error) {
  fs::path folder = file.parent_path();
  if (folder.empty()) folder = ".";
  // First as a file without a name, which the system removes by itself when the
  // build is killed before it is whole (Ctrl-C, a kill, a crash): it gets a name
  // beside the target only once written, for the moment before it replaces it.
  int fd = open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  if (fd >= 0) {
    if (!WriteAll(fd, bytes)) return Abandon(fd, {}, "can't be written", error);
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
      const fs::path temporary = NameBeside(file, attempt);
      if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temporary.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        if (close(fd) != 0) return Abandon(-1, temporary, "can't be written", error);
        if (rename(temporary.c_str(), file.c_str()) != 0) return Abandon(-1, temporary, "can't be written", error);
        return true;
      }
      if (errno != EEXIST) break;
    }
    // No way to name it (no /proc): written again below under a name.
    close(fd);
  } else if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
    return Abandon(-1, {}, "can't be created", error);
  }

  fs::path temporary;
  fd = -1;
  for (int attempt = 0; fd < 0; ++attempt) {
    temporary = NameBeside(file, attempt);
    fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && (errno != EEXIST || attempt == 99)) return Abandon(-1, {}, "can't be created", error);
  }
  if (!WriteAll(fd, bytes)) return Abandon(fd, temporary, "can't be written", error);
  if (close(fd) != 0) return Abandon(-1, temporary, "can't be written", error);
  if (rename(temporary.c_str(), file.c_str()) != 0) return Abandon(-1, temporary, "can't be written", error);
  return true;
}

bool WriteIntoStream(const fs::path& path, const std::vector<uint8_t>& bytes, std::string* error) {
  int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return Abandon(-1, {}, "can't be opened", error);
  if (!WriteAll(fd, bytes)) return Abandon(fd, {}, "can't be written", error);
  if (close(fd) != 0) return Abandon(-1, {}, "can't be written", error);
  return true;
}

std::string OwnProgramPath(const std::string& argv0) {
  char own[4096];
  ssize_t length = readlink("/proc/self/exe", own, sizeof own - 1);
  return length > 0 ? std::string(own, static_cast<std::size_t>(length)) : argv0;
}

std::string EnvironmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? "" : value;
}

bool StandardErrorIsTerminal() { return isatty(STDERR_FILENO) == 1; }

void ConnectConsoleStreams() {}  // a terminal takes the UTF-8 bytes as they are

uint64_t PhysicalMemoryBytes() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long page_size = sysconf(_SC_PAGE_SIZE);
  return pages > 0 && page_size > 0 ? static_cast<uint64_t>(pages) * static_cast<uint64_t>(page_size) : 0;
}

}  // namespace rq::host
