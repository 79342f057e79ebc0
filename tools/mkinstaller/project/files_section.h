// The "[files]" section made from a project's files/ folder when settings.txt has
// none: one line per file, "path<TAB>size<TAB>date", sorted by path.
#pragma once

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

namespace rq {

struct ProjectFile {
  std::string relative_path;  // UTF-8, "\" between the parts
  std::filesystem::path source;
  uint64_t size = 0;
  int32_t date = 0;           // DateValue of the modification time, 0 for none
};

// The local wall-clock DateValue of a moment, or 0 (with *in_range false) for a
// moment outside 1970-01-01 00:00:00 to 2038-01-19 03:14:07 local time.
int32_t LocalDateValue(std::time_t moment, bool* in_range);

// Every regular file below `files_dir`, sorted by relative path in byte order.
// Throws BuildError for a file the installer could not carry; a file with a date
// out of range gets date 0 and a warning.
std::vector<ProjectFile> ListProjectFiles(const std::filesystem::path& files_dir,
                                          std::vector<std::string>* warnings);

std::string FilesSectionLine(const ProjectFile& file);

}  // namespace rq
