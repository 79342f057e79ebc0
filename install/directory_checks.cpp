#include "install/directory_checks.h"

#include <cstdint>
#include <vector>

#include "base/text.h"
#include "config/language_keys.h"
#include "config/settings_keys.h"
#include "install/file_ops.h"
#include "install/installer_message.h"
#include "install/path_lengths.h"
#include "install/work_directory.h"

namespace rq {
namespace {

constexpr uint32_t kFreeNameLimitMs = 1000;

bool Refused(Session& session, const char* key) {
  return ShowInstallerMessage(session.platform.desktop, session.strings, key, MessageButtons::kYesNo) ==
         MessageAnswer::kNo;
}

// Shows the error and refuses the directory.
bool RefuseWith(Session& session, const char* key, const char* built_in = nullptr) {
  ShowInstallerMessage(session.platform.desktop, session.strings, key, MessageButtons::kOk, built_in);
  return false;
}

}  // namespace

bool CheckInstallDirectory(Session& session, const Text& directory) {
  if (directory.empty()) return false;
  FileSystem& files = session.files();
  // A relative directory would be taken below whatever the installer's current
  // directory is, and recorded and linked to as relative paths. Only a full
  // path is accepted; any other is refused like one that can't be created.
  if (!files.IsFullPath(directory)) return RefuseWith(session, lang::kMessageErrorCreateDirectory);
  // Refused before anything is made, so that no file of the installation
  // meets a path that Windows can't take.
  if (!InstalledPathsFit(session, directory)) return RefuseWith(session, kPathTooLongKey, kBuiltInPathTooLong);

  if (QueryPathSize(files, directory) != kPathIsDirectory) {
    if (session.settings.ReadFlag(kCheckForNewDirectoryKey) && Refused(session, lang::kMessageNewDirectory)) {
      return false;
    }
    // The final separator makes every missing level, the last one included.
    // The topmost new one is protected (when elevated), and the rest inherit:
    // an existing folder keeps the permissions it has.
    if (!CreatePath(files, directory + u"\\", nullptr, TopmostNew::kProtected)) {
      return RefuseWith(session, lang::kMessageErrorCreateDirectory);
    }
  } else if (session.settings.ReadFlag(kCheckForEmptyDirectoryKey) && !IsDirectoryEmpty(files, directory) &&
             Refused(session, lang::kMessageDirectoryNotEmpty)) {
    // A directory just created is empty, so only an existing one is asked about.
    return false;
  }

  if (!TestDirectoryWritable(files, session.env(), directory)) return RefuseWith(session, lang::kMessageErrorCreateFile);
  return true;
}

bool IsDirectoryEmpty(FileSystem& files, const Text& directory) {
  Text pattern = directory;
  if (pattern.empty() || pattern.back() != u'\\') pattern.push_back(u'\\');
  pattern += u"*.*";
  std::vector<FoundEntry> entries;
  // A pattern that matched nothing lists as empty. A listing that can't be
  // started tells nothing about the contents: it counts as not empty, so that
  // the user is asked rather than assumed to agree.
  if (!files.List(pattern, &entries)) return false;
  for (const FoundEntry& entry : entries) {
    if (!entry.is_directory) return false;
    if (entry.name != u"." && entry.name != u"..") return false;
  }
  return true;
}

bool TestDirectoryWritable(FileSystem& files, Environment& env, const Text& directory) {
  const Text name = UniqueFileName(files, env, directory, u".txt", u"\\", kFreeNameLimitMs);
  if (name.empty()) return false;
  // Written and removed only in the directory itself, never through a link.
  const RootFolder root(files, directory);
  FileSystem::Handle file = CreateBelowForWriting(root, name);
  if (file == nullptr) return false;
  const uint8_t byte = 1;
  const bool wrote = WriteWhole(files, file, &byte, 1);
  files.Close(file);
  root.Remove(name);
  return wrote;
}

}  // namespace rq
