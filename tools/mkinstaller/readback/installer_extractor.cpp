#include "tools/mkinstaller/readback/installer_extractor.h"

#include <algorithm>
#include <ctime>
#include <map>

#include "base/date.h"
#include "payload/pack_format.h"
#include "tools/mkinstaller/common/build_error.h"
#include "tools/mkinstaller/common/byte_io.h"
#include "tools/mkinstaller/common/host_files.h"
#include "tools/mkinstaller/readback/installer_check.h"

namespace rq {

namespace fs = std::filesystem;

namespace {

void SetModificationDate(const fs::path& path, int32_t date) {
  std::tm local = TmFromFields(FieldsFromDate(date));
  local.tm_isdst = -1;  // the date is the local wall clock, summer time or not
  std::time_t moment = std::mktime(&local);
  if (moment == static_cast<std::time_t>(-1)) return;
  host::SetModificationTime(path, moment);
}

void WriteInto(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::error_code ec;
  fs::create_directories(path.parent_path(), ec);
  if (ec) throw BuildError(Shown(path.parent_path()) + ": can't be created: " + ec.message());
  WriteFileBytes(path, bytes);
}

}  // namespace

void ExtractInstaller(const fs::path& installer, const fs::path& dir, std::ostream& out) {
  InstallerCheck check = CheckInstaller(ReadInstallerImage(installer));
  if (!check.problems.empty()) {
    std::string more = check.problems.size() > 1
                           ? " (and " + std::to_string(check.problems.size() - 1) +
                                 " more problems; see \"mkinstaller inspect\")"
                           : "";
    throw BuildError(Shown(installer) + ": " + check.problems.front() + more);
  }

  // Everything is checked before anything is written; the check above has
  // refused names that climb out or that Windows can't hold.
  std::map<std::string, std::size_t> seen;
  for (std::size_t i = 0; i < check.settings.files.size(); ++i) {
    const FilesLine& line = check.settings.files[i];
    std::string key = line.path;
    std::replace(key.begin(), key.end(), '\\', '/');
    key = fs::path(key).lexically_normal().string();
    // Two lines for one file extract fine when they carry the same bytes.
    auto earlier = seen.emplace(key, i);
    const std::vector<CheckedEntry>& files = check.blocks[pack::kFilesBlock];
    if (!earlier.second && files[earlier.first->second].content != files[i].content) {
      throw BuildError(Shown(installer) + ": settings.txt line " + std::to_string(line.line_number) +
                       ": \"" + line.path + "\" names a file that an earlier line names too, "
                       "with other contents");
    }
  }
  std::error_code ec;
  if (fs::exists(dir, ec) && !(fs::is_directory(dir, ec) && fs::is_empty(dir, ec))) {
    throw BuildError(Shown(dir) + ": exists and is not an empty folder");
  }
  const bool dir_existed = fs::exists(dir, ec);
  // The outermost folder that this call will create, if any.
  fs::path created = dir;
  while (!created.parent_path().empty() && created.parent_path() != created &&
         !fs::exists(created.parent_path(), ec)) {
    created = created.parent_path();
  }

  // What can't be written (a file where a folder must go, say "a" and "a\b")
  // shows only while writing; then everything this call wrote goes again, so
  // that a refusal leaves the folder (and the folders above it) as they were.
  try {
    WriteInto(dir / "settings.txt", check.blocks[pack::kSettingsBlock][0].content);
    for (std::size_t i = 0; i < check.settings.languages.size(); ++i) {
      WriteInto(dir / "lang" / host::PathFromUtf8(check.settings.languages[i] + ".lng"),
                check.blocks[pack::kLanguagesBlock][i].content);
    }
    fs::create_directories(dir / "files", ec);
    if (ec) throw BuildError(Shown(dir / "files") + ": can't be created: " + ec.message());
    for (std::size_t i = 0; i < check.settings.files.size(); ++i) {
      const FilesLine& line = check.settings.files[i];
      std::string posix = line.path;
      std::replace(posix.begin(), posix.end(), '\\', '/');
      fs::path target = (dir / "files" / host::PathFromUtf8(posix)).lexically_normal();
      WriteInto(target, check.blocks[pack::kFilesBlock][i].content);
      if (line.entry.date > 0) SetModificationDate(target, line.entry.date);
    }
    WriteInto(dir / "uninstaller.exe", check.blocks[pack::kUninstallerBlock][0].content);
  } catch (...) {
    std::error_code ignored;
    if (dir_existed) {
      for (const fs::directory_entry& entry : fs::directory_iterator(dir, ignored)) {
        fs::remove_all(entry.path(), ignored);
      }
    } else {
      fs::remove_all(created, ignored);
    }
    throw;
  }

  out << "extracted " << Shown(installer) << " into " << Shown(dir) << ": settings.txt, "
      << check.settings.languages.size() << " language files, " << check.settings.files.size()
      << " files, uninstaller.exe\n";
}

}  // namespace rq
