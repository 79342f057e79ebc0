/*
 * Loads whole files into memory and writes them back out, reporting what goes wrong as a
 * BuildError that starts with the path as the caller gave it. CheckOutputPlace and WriteFileBytes
 * both resolve links with FileNamedBy and then ask host::KindOfOutput how the target is to be
 * treated. The write asks again rather than relying on an earlier check, since the target may have
 * changed in between.
 */
#include "tools/mkinstaller/common/byte_io.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>

#include "tools/mkinstaller/common/build_error.h"
#include "tools/mkinstaller/common/host_files.h"

namespace rq {

namespace fs = std::filesystem;

Bytes ReadFileBytes(const fs::path& path) {
  std::error_code ec;
  // The overloads that take `ec` don't throw filesystem_error, so a failed look still ends as a
  // BuildError.
  if (!fs::exists(path, ec)) throw BuildError(Shown(path) + ": missing");
  if (!fs::is_regular_file(path, ec)) throw BuildError(Shown(path) + ": not a regular file");
  std::ifstream in(path, std::ios::binary);
  if (!in) throw BuildError(Shown(path) + ": can't be read: " + std::strerror(errno));
  in.seekg(0, std::ios::end);
  std::streamoff length = in.tellg();
  in.seekg(0, std::ios::beg);
  // tellg gives -1 on failure; as a std::size_t that would be a huge allocation.
  if (length < 0) throw BuildError(Shown(path) + ": can't be read");
  Bytes bytes(static_cast<std::size_t>(length));
  // A file that shrank since it was measured fails here instead of leaving zeros at the end.
  if (length > 0 && !in.read(reinterpret_cast<char*>(bytes.data()), length)) {
    throw BuildError(Shown(path) + ": read error");
  }
  return bytes;
}

void CheckReadable(const fs::path& path) {
  std::string error;
  if (!host::CanOpenForReading(path, &error)) throw BuildError(Shown(path) + ": can't be read: " + error);
}

namespace {

// The file that `path` names: a link's target (followed link by link), so that
// writing through a link to the output replaces the file it points at and the
// link stays.
fs::path FileNamedBy(const fs::path& path) {
  fs::path file = path;
  std::error_code ec;
  // The limit ends a loop of links. A link whose target doesn't exist yet gives that target's
  // name.
  for (int hops = 0; hops < 40 && fs::is_symlink(file, ec); ++hops) {
    fs::path target = fs::read_symlink(file, ec);
    if (ec) break;
    // A relative target counts from the link's folder: out/a.exe linking to ../b.exe gives
    // out/../b.exe.
    file = target.is_absolute() ? target : file.parent_path() / target;
  }
  return file;
}

}  // namespace

void CheckOutputPlace(const fs::path& path) {
  const fs::path file = FileNamedBy(path);
  std::string error;
  switch (host::KindOfOutput(file, &error)) {
    case host::OutputKind::kStream:
      return;
    case host::OutputKind::kRefused:
      throw BuildError(Shown(path) + ": is " + error + ", which is never replaced: write the output to a file");
    case host::OutputKind::kFile:
      break;
  }
  // A bare name such as "setup.exe" has an empty parent, which stands for the current folder.
  const fs::path folder = file.parent_path().empty() ? fs::path(".") : file.parent_path();
  std::error_code ec;
  const fs::file_status status = fs::status(folder, ec);
  if (status.type() == fs::file_type::not_found) {
    throw BuildError(Shown(path) + ": the folder " + Shown(folder) + " does not exist: create it, or write the "
                     "output into another folder");
  }
  // When the folder can't be looked at, `ec` is set and the verdict is left to the write.
  if (!ec && !fs::is_directory(status)) throw BuildError(Shown(path) + ": " + Shown(folder) + " is not a folder");
  if (host::OutputIsHeld(file, &error)) throw BuildError(Shown(path) + ": " + error);
}

void WriteFileBytes(const fs::path& path, const Bytes& bytes) {
  const fs::path file = FileNamedBy(path);
  std::string error;
  switch (host::KindOfOutput(file, &error)) {
    case host::OutputKind::kFile:
      if (!host::WriteByReplacing(file, bytes, &error)) throw BuildError(Shown(path) + ": " + error);
      return;
    case host::OutputKind::kStream:
      // A pipe or a device takes the bytes as they come; replacing it by a
      // file would break whatever reads it (or, as root, /dev/null itself).
      if (!host::WriteIntoStream(file, bytes, &error)) throw BuildError(Shown(path) + ": " + error);
      return;
    case host::OutputKind::kRefused:
      throw BuildError(Shown(path) + ": is " + error + ", which is never replaced: write the output to a file");
  }
}

}  // namespace rq
