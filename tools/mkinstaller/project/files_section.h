// The "[files]" section made from a project's files/ folder when settings.txt has
// none: one line per file, "path<TAB>size<TAB>date", sorted by path.
#pragma once

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace rq {

struct ProjectFile {
  std::string relative_path;  // UTF-8, "\" between the parts
  std::filesystem::path source;
  uint64_t size = 0;
  int32_t date = 0;           // DateValue of the modification time, 0 for none
  int64_t stamp = 0;          // the modification time as listed, at the system's precision
};

// How the files listed are dated. With a SOURCE_DATE_EPOCH (the
// reproducible-builds convention: the commit's time) no date is later than it,
// and times are broken into fields in UTC, so that two checkouts of one commit,
// stamped "now" by the checkout and built in any time zone, give one installer.
struct DateRule {
  std::optional<std::time_t> source_date_epoch;
};

// The rule that the value of SOURCE_DATE_EPOCH gives: none for an empty one;
// throws BuildError for anything but a count of seconds since 1970 (with
// spaces around it, if any).
DateRule DateRuleFrom(const std::string& source_date_epoch);

// The local wall-clock DateValue of a moment, or 0 (with *in_range false) for a
// moment outside 1970-01-01 00:00:00 to 2038-01-19 03:14:07 local time.
int32_t LocalDateValue(std::time_t moment, bool* in_range);

// The DateValue a file of that modification time gets under `rule`: local
// time, or with a SOURCE_DATE_EPOCH no later than it and in UTC; 0 with
// *in_range false outside the range.
int32_t FileDateValue(std::time_t moment, const DateRule& rule, bool* in_range);

// Every regular file below `files_dir`, sorted by relative path in byte order,
// dated by `rule`. Throws BuildError for a file the installer could not carry;
// a file with a date out of range gets date 0 and a warning.
std::vector<ProjectFile> ListProjectFiles(const std::filesystem::path& files_dir,
                                          std::vector<std::string>* warnings, const DateRule& rule = {});

std::string FilesSectionLine(const ProjectFile& file);

}  // namespace rq
