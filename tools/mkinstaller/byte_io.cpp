#include "tools/mkinstaller/byte_io.h"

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
  if (length > 0 && !in.read(reinterpret_cast<char*>(bytes.data()), length)) {
    throw BuildError(Shown(path) + ": read error");
  }
  return bytes;
}

void WriteFileBytes(const fs::path& path, const Bytes& bytes) {
  fs::path temporary = path;
  temporary += ".part" + std::to_string(getpid());
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) throw BuildError(Shown(path) + ": can't be created: " + std::strerror(errno));
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
      std::error_code ignored;
      fs::remove(temporary, ignored);
      throw BuildError(Shown(path) + ": write error");
    }
  }
  std::error_code ec;
  fs::rename(temporary, path, ec);
  if (ec) {
    std::error_code ignored;
    fs::remove(temporary, ignored);
    throw BuildError(Shown(path) + ": can't be written: " + ec.message());
  }
}

}  // namespace rq
