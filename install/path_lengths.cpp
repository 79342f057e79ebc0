#include "install/path_lengths.h"

#include "base/path.h"
#include "config/installer_files.h"
#include "config/settings_keys.h"
#include "config/syntax.h"
#include "install/work_files.h"
#include "payload/pack_reader.h"

namespace rq {
namespace {

// A large file is written beside its target as TARGET.rqTICKS.part first.
constexpr std::size_t kPartialNameLength = 3 + 10 + 5;

bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

// `relative` below `directory`, and each folder on its way there.
bool Fits(const Text& directory, const Text& relative, std::size_t extra) {
  const Text path = JoinPath(directory, relative);
  if (path.size() + extra > kLongestPath) return false;
  const std::size_t start = path.size() - relative.size();
  for (std::size_t i = start; i < path.size(); ++i) {
    if (IsSeparator(path[i]) && i > start && i > kLongestFolderPath) return false;
  }
  return true;
}

}  // namespace

bool InstalledPathsFit(Session& session, const Text& directory) {
  if (directory.size() > kLongestFolderPath) return false;
  // Of the installer's own files the log's name is the longest: BASE_install_log.txt
  // against BASE_uninstall.exe, "temp.pack" and the write test's TICKS.txt.
  if (!Fits(directory, InstallLogName(session.settings.Get(kExecutableFileNameKey)), 0)) return false;
  TextFile settings = ReadWorkFile(session, kSettingsFileName);
  // Without the settings there are no files to count; the installation
  // fails on its own then.
  if (!settings.IsOpen() || !FindSection(settings, u"files", true)) return true;
  FileEntry entry;
  while (ReadFilesEntry(settings, &entry)) {
    const bool large = entry.size < 0 || static_cast<uint32_t>(entry.size) > PackReader::kWholeEntryLimit;
    if (!Fits(directory, entry.relative_path, large ? kPartialNameLength : 0)) return false;
  }
  return true;
}

}  // namespace rq
