/*
 * Lists the files below a project's folder with their sizes and dates, and formats them as
 * "[files]" lines. ListProjectFiles walks the folders, has the path, readability and size of
 * regular files checked and their dates worked out, and sorts the result. A file that can't be
 * carried ends the build with an error, while entries left out and dates out of range add a
 * warning, so `warnings` must not be null. Dates come from local time or, when the DateRule holds
 * a moment, from UTC and no later than that moment.
 */
#include "tools/mkinstaller/project/files_section.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <tuple>

#include "base/date.h"
#include "payload/pack_format.h"
#include "tools/mkinstaller/common/build_error.h"
#include "tools/mkinstaller/common/byte_io.h"
#include "tools/mkinstaller/common/host_files.h"
#include "tools/mkinstaller/checks/relative_path_check.h"
#include "tools/mkinstaller/memory_files/text_bytes.h"

namespace rq {

namespace fs = std::filesystem;

// The range is tested on the local clock's fields, not on the moment itself: five hours west of
// UTC, moment 0 reads 1969-12-31 19:00 and is out of range.
int32_t LocalDateValue(std::time_t moment, bool* in_range) {
  std::tm local{};
  *in_range = false;
  if (!host::LocalTimeFields(moment, &local)) return 0;
  const DateFields fields = FieldsFromTm(local);
  auto ordered = [](const DateFields& f) {
    return std::make_tuple(f.year, f.month, f.day, f.hour, f.minute, f.second);
  };
  if (ordered(fields) < std::make_tuple(1970, 1, 1, 0, 0, 0) ||
      ordered(fields) > std::make_tuple(2038, 1, 19, 3, 14, 7)) {
    return 0;
  }
  *in_range = true;
  return DateFromFields(fields);
}

// With an epoch of 1700000000, a file from 1800000000 gets 1700000000 and one from 1600000000
// keeps its own time. The result 0 can also be a date in range, the first second of 1970, so
// *in_range tells the two apart.
int32_t FileDateValue(std::time_t moment, const DateRule& rule, bool* in_range) {
  if (!rule.source_date_epoch) return LocalDateValue(moment, in_range);
  // On the UTC wall clock the seconds since 1970 are the moment itself.
  const std::time_t clamped = std::min(moment, *rule.source_date_epoch);
  *in_range = clamped >= 0 && clamped <= INT32_MAX;
  return *in_range ? static_cast<int32_t>(clamped) : 0;
}

DateRule DateRuleFrom(const std::string& source_date_epoch) {
  DateRule rule;
  // Spaces around the number are let pass: cmd's "set X=1 && ..." keeps the
  // space before "&&" in the value.
  const std::size_t first = source_date_epoch.find_first_not_of(" \t\r\n");
  // A value of nothing but blanks counts as unset, like an empty one.
  if (first == std::string::npos) return rule;
  const std::string digits =
      source_date_epoch.substr(first, source_date_epoch.find_last_not_of(" \t\r\n") - first + 1);
  std::time_t seconds = 0;
  for (char c : digits) {
    // The limit is tested before the multiplication: a value of at most (INT64_MAX - 9) / 10 is
    // still within INT64_MAX after it is multiplied by ten and a digit is added. A minus sign or a
    // blank between digits is refused here too.
    if (c < '0' || c > '9' || seconds > (INT64_MAX - 9) / 10) {
      throw BuildError("SOURCE_DATE_EPOCH is \"" + source_date_epoch +
                       "\", not a count of seconds since 1970-01-01 00:00:00 UTC: set it to one "
                       "(such as the commit's time, git log -1 --format=%ct), or unset it");
    }
    seconds = seconds * 10 + (c - '0');
  }
  rule.source_date_epoch = seconds;
  return rule;
}

namespace {

// The "[files]" line's path of a file below `files_dir`: its names joined by "\".
std::string RelativePathOf(const fs::path& files_dir, const fs::path& source) {
  std::string relative;
  // From "files" to "files/bin/app.exe" the parts are "bin" and "app.exe", which give
  // "bin\app.exe".
  for (const fs::path& part : source.lexically_relative(files_dir)) {
    std::string name = part.u8string();
    if (name.find('\\') != std::string::npos) {
      throw BuildError(Shown(source) + ": a name holds \"\\\", which Windows reads as a "
                       "separator");
    }
    if (!IsValidUtf8(name)) throw BuildError(Shown(source) + ": the name is not valid UTF-8");
    if (!relative.empty()) relative += '\\';
    relative += name;
  }
  std::string problem = CheckRelativePath(relative);
  if (!problem.empty()) throw BuildError(Shown(source) + ": " + problem);
  return relative;
}

ProjectFile ReadProjectFile(const fs::path& files_dir, const fs::path& source, const DateRule& rule,
                            std::vector<std::string>* warnings) {
  ProjectFile file;
  file.relative_path = RelativePathOf(files_dir, source);
  host::FileFacts facts;
  std::string error;
  if (!host::ReadFileFacts(source, &facts, &error)) throw BuildError(Shown(source) + ": can't be read: " + error);
  // Found now rather than after the other files are packed.
  CheckReadable(source);
  if (facts.size > pack::kMaxEntrySize) {
    throw BuildError(Shown(source) + ": " + std::to_string(facts.size) +
                     " bytes; files must stay below 2 GiB");
  }
  file.source = source;
  file.size = facts.size;
  file.stamp = facts.stamp;
  bool in_range = false;
  file.date = FileDateValue(facts.modified, rule, &in_range);
  if (!in_range) {
    warnings->push_back(Shown(source) + ": modification time outside 1970 to 2038; written "
                        "with no date (0)");
  }
  return file;
}

}  // namespace

std::vector<ProjectFile> ListProjectFiles(const fs::path& files_dir, std::vector<std::string>* warnings,
                                          const DateRule& rule) {
  std::error_code ec;
  if (!fs::is_directory(files_dir, ec)) {
    throw BuildError(Shown(files_dir) + ": missing (settings.txt has no \"[files]\" section, so "
                     "the files are taken from this folder)");
  }
  std::vector<ProjectFile> files;
  // Folder by folder, so that a folder that can't be listed is named; leaving
  // it out would drop its files from the installer without a word.
  std::vector<fs::path> folders = {files_dir};
  // The folder found last is read next. The order has no effect on the result, which is sorted at
  // the end.
  while (!folders.empty()) {
    const fs::path folder = std::move(folders.back());
    folders.pop_back();
    std::error_code list_error;
    // An error ends this loop just as the last entry does, so `list_error` has to be looked at
    // after it.
    for (fs::directory_iterator it(folder, list_error), end; !list_error && it != end;
         it.increment(list_error)) {
      const fs::path source = it->path();
      std::error_code link_error, type_error;
      const bool link = it->is_symlink(link_error);
      // Follows links, unlike is_symlink, so a link to a regular file is listed as a file. A link
      // to nothing gives not_found and may set the error as well, so that case is tested before
      // the errors.
      const fs::file_status status = fs::status(source, type_error);
      if (link && status.type() == fs::file_type::not_found) {
        // It stands for a file the user meant to ship; leaving it out would
        // build an installer without it.
        throw BuildError(Shown(source) + ": can't be read: a link to nothing (" +
                         Shown(fs::read_symlink(source, link_error)) + ")");
      } else if (link_error || type_error) {
        throw BuildError(Shown(source) + ": can't be read: " +
                         (link_error ? link_error : type_error).message());
      } else if (fs::is_directory(status)) {
        // Links to folders are not followed; say so rather than drop them quietly.
        if (link) {
          // Not following these also keeps a link to a parent folder from making the walk endless.
          warnings->push_back(Shown(source) + ": a link to a folder; left out");
        } else {
          folders.push_back(source);
        }
      } else if (!fs::is_regular_file(status)) {
        warnings->push_back(Shown(source) + ": not a regular file; left out");
      } else {
        files.push_back(ReadProjectFile(files_dir, source, rule, warnings));
      }
    }
    if (list_error) throw BuildError(Shown(folder) + ": can't be listed: " + list_error.message());
  }
  // Compares bytes, so "bin.txt" comes before "bin\app.exe": "." is 0x2E and "\" is 0x5C. This
  // makes the list independent of the order in which the system returns a folder's entries.
  std::sort(files.begin(), files.end(), [](const ProjectFile& a, const ProjectFile& b) {
    return a.relative_path < b.relative_path;
  });
  return files;
}

// The line end is left to the caller. A file of 2048 bytes with no date ends in a tab, 2048, a tab
// and 0.
std::string FilesSectionLine(const ProjectFile& file) {
  return file.relative_path + "\t" + std::to_string(file.size) + "\t" + std::to_string(file.date);
}

}  // namespace rq
