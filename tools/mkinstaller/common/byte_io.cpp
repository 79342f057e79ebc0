#include "tools/mkinstaller/common/byte_io.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>

#include "tools/mkinstaller/common/build_error.h"

namespace rq {

namespace fs = std::filesystem;

Bytes ReadFileBytes(const fs::path& path) {
  std::error_code ec;
  if (!fs::exists(path, ec)) throw BuildError(Shown(path) + ": missing");
  if (!fs::is_regular_file(path, ec)) throw BuildError(Shown(path) + ": not a regular file");
  std::ifstream in(path, std::ios::binary);
  if (!in) throw BuildError(Shown(path) + ": can't be read: " + std::strerror(errno));
  in.seekg(0, std::ios::end);
  std::streamoff length = in.tellg();
  in.seekg(0, std::ios::beg);
  if (length < 0) throw BuildError(Shown(path) + ": can't be read");
  Bytes bytes(static_cast<std::size_t>(length));
  if (length > 0 && !in.read(reinterpret_cast<char*>(bytes.data()), length)) {
    throw BuildError(Shown(path) + ": read error");
  }
  return bytes;
}

void CheckReadable(const fs::path& path) {
  // Non-blocking, so that a pipe put in the file's place can't stall the build.
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) throw BuildError(Shown(path) + ": can't be read: " + std::strerror(errno));
  close(fd);
}

namespace {

// The file that `path` names: a link's target (followed link by link), so that
// writing through a link to the output replaces the file it points at and the
// link stays.
fs::path FileNamedBy(const fs::path& path) {
  fs::path file = path;
  std::error_code ec;
  for (int hops = 0; hops < 40 && fs::is_symlink(file, ec); ++hops) {
    fs::path target = fs::read_symlink(file, ec);
    if (ec) break;
    file = target.is_absolute() ? target : file.parent_path() / target;
  }
  return file;
}

// Writes all of `bytes` to `fd`; false with errno set when a write fails.
bool WriteAll(int fd, const Bytes& bytes) {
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

}  // namespace

void WriteFileBytes(const fs::path& path, const Bytes& bytes) {
  const fs::path file = FileNamedBy(path);
  fs::path folder = file.parent_path();
  if (folder.empty()) folder = ".";
  auto fail = [&](const char* what, int fd, const fs::path& temporary) {
    std::string reason = std::strerror(errno);
    if (fd >= 0) close(fd);
    if (!temporary.empty()) unlink(temporary.c_str());
    throw BuildError(Shown(path) + ": " + what + ": " + reason);
  };

  // First as a file without a name, which the system removes by itself when the
  // build is killed before it is whole (Ctrl-C, a kill, a crash): it gets a name
  // beside the target only once written, for the moment before it replaces it.
  int fd = open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  if (fd >= 0) {
    if (!WriteAll(fd, bytes)) fail("can't be written", fd, {});
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
      const fs::path temporary = NameBeside(file, attempt);
      if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temporary.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        if (close(fd) != 0) fail("can't be written", -1, temporary);
        if (rename(temporary.c_str(), file.c_str()) != 0) fail("can't be written", -1, temporary);
        return;
      }
      if (errno != EEXIST) break;
    }
    // No way to name it (no /proc): written again below under a name.
    close(fd);
  } else if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
    fail("can't be created", -1, {});
  }

  fs::path temporary;
  fd = -1;
  for (int attempt = 0; fd < 0; ++attempt) {
    temporary = NameBeside(file, attempt);
    fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && (errno != EEXIST || attempt == 99)) fail("can't be created", -1, {});
  }
  if (!WriteAll(fd, bytes)) fail("can't be written", fd, temporary);
  int closed = close(fd);
  if (closed != 0) fail("can't be written", -1, temporary);
  if (rename(temporary.c_str(), file.c_str()) != 0) fail("can't be written", -1, temporary);
}

}  // namespace rq
