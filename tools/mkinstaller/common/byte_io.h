// Whole files in and out of memory; the little-endian numbers of byte buffers
// (base/little_endian.h) come with it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "base/little_endian.h"

namespace rq {

using Bytes = std::vector<uint8_t>;

// Throws BuildError naming the file when it can't be read.
Bytes ReadFileBytes(const std::filesystem::path& path);
// Throws BuildError naming the file when it can't be opened for reading.
void CheckReadable(const std::filesystem::path& path);
// Writes through a temporary file beside the target and renames it into place,
// so that a failed or killed write never leaves a half-written file under the
// final name. A target that is a link is replaced in the file it points at. A
// pipe or a character device is written into as it is; any other kind of
// target that is not a regular file (a folder, a block device) is refused.
void WriteFileBytes(const std::filesystem::path& path, const Bytes& bytes);

// Throws BuildError when WriteFileBytes could not write `path` now: its
// folder is missing or no folder, it is something never replaced, or a program
// holds it (a setup still running). Called before long work, so that such an
// output is named at once rather than after it.
void CheckOutputPlace(const std::filesystem::path& path);

// A path for messages: as the user wrote it, without quoting, in UTF-8.
inline std::string Shown(const std::filesystem::path& path) { return path.u8string(); }

}  // namespace rq
