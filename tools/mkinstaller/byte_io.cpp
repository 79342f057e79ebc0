/*
 * Reads and writes whole files, turning failures into a BuildError that names the path. Reading
 * sizes the buffer from the end position, then fills it in one read. Writing fills a new sibling
 * file, closes it and only then renames it onto the target, an order that keeps partial data from
 * the final name.
 */
#include "tools/mkinstaller/byte_io.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>

#include "tools/mkinstaller/build_error.h"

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
  // An empty file skips the read and gives an empty vector.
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

void WriteFileBytes(const fs::path& path, const Bytes& bytes) {
  // A new name beside the target, never one that an existing file has.
  fs::path temporary;
  int fd = -1;
  // O_EXCL refuses a name already in use with EEXIST, and the next number is tried, from 0 to 99;
  // another error ends the loop at once.
  for (int attempt = 0; fd < 0; ++attempt) {
    temporary = path;
    temporary += ".part" + std::to_string(getpid()) + "-" + std::to_string(attempt);
    fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && (errno != EEXIST || attempt == 99)) {
      throw BuildError(Shown(path) + ": can't be created: " + std::strerror(errno));
    }
  }
  auto fail = [&](const char* what) {
    // Copied first, since close and unlink can overwrite errno.
    std::string reason = std::strerror(errno);
    if (fd >= 0) close(fd);
    unlink(temporary.c_str());
    throw BuildError(Shown(path) + ": " + what + ": " + reason);
  };
  std::size_t done = 0;
  // One write may take fewer bytes than asked, so the rest is offered again from done.
  while (done < bytes.size()) {
    ssize_t written = write(fd, bytes.data() + done, bytes.size() - done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) fail("can't be written");
    done += static_cast<std::size_t>(written);
  }
  int closed = close(fd);
  // Keeps fail from closing the descriptor a second time.
  fd = -1;
  if (closed != 0) fail("can't be written");
  if (rename(temporary.c_str(), path.c_str()) != 0) fail("can't be written");
}

}  // namespace rq
