#include "install/shortcuts.h"

#include "base/path.h"
#include "config/language_keys.h"
#include "config/settings_keys.h"
#include "config/syntax.h"
#include "install/entry_writer.h"
#include "install/file_ops.h"

namespace rq {
namespace {

// The folder with its final "\", or empty when the shell has no such folder.
// Without a folder the link files would be named relative to whatever the
// current directory is, so the caller gives up instead.
Text FolderWithSeparator(Session& session, int current_user, int all_users) {
  const int folder = session.ChosenForAllUsers() ? all_users : current_user;
  Text path = session.platform.shell.FolderPath(folder);
  if (path.empty()) return Text();
  path.push_back(u'\\');
  return path;
}

// The link file of that name in the folder (which ends with its "\").
Text LinkFilePath(const Text& folder, const Text& name) {
  Text path = folder;
  path += name;
  path += u".lnk";
  return path;
}

bool CreateConfiguredShortcut(Session& session, const RootFolder& root, const Text& folder, const Text& record) {
  const ShortcutSpec shortcut = ParseShortcutSpec(record);
  const Text& install_directory = session.ChosenInstallDirectory();
  return CreateShortcut(session, root, JoinPath(install_directory, shortcut.target),
                        LinkFilePath(folder, shortcut.name), JoinPath(install_directory, shortcut.icon_file),
                        shortcut.icon_index);
}

}  // namespace

bool CreateShortcuts(Session& session) {
  bool failed = false;
  if (session.ChosenStartMenuEntry() && !CreateStartMenuShortcuts(session)) failed = true;
  // The desktop shortcut is attempted even after a failed Start-menu part.
  if (session.ChosenDesktopItem() && !CreateDesktopShortcut(session)) failed = true;
  return !failed;
}

bool CreateStartMenuShortcuts(Session& session) {
  Text folder = FolderWithSeparator(session, kFolderPrograms, kFolderCommonPrograms);
  if (folder.empty()) return false;
  const RootFolder root(session.files(), folder);

  const Text& subfolder = session.ChosenStartMenuFolder();
  if (!subfolder.empty()) {
    folder += subfolder;
    folder.push_back(u'\\');
    if (QueryPathSize(session.files(), folder) != kPathIsDirectory) {
      if (!CreateRecordedPath(session, root, folder)) return false;
    }
  }

  bool failed = false;
  const Text item_key_prefix = AsciiText(kStartMenuItemKeyPrefix);
  for (int64_t n = 0;; ++n) {
    const Text& spec_text = session.settings.Get(item_key_prefix + IntegerToText(n));
    if (spec_text.empty()) break;
    // A failed item does not stop the later ones.
    if (!CreateConfiguredShortcut(session, root, folder, spec_text)) failed = true;
  }

  const Text uninstall_link = LinkFilePath(folder, session.strings.Get(lang::kStartMenuTitleUninstall));
  if (!CreateShortcut(session, root, session.uninstaller_path, uninstall_link, Text(), 0)) failed = true;
  return !failed;
}

bool CreateDesktopShortcut(Session& session) {
  const Text folder = FolderWithSeparator(session, kFolderDesktopDirectory, kFolderCommonDesktopDirectory);
  if (folder.empty()) return false;
  const Text& spec_text = session.settings.Get(kDesktopItemKey);
  // Asked for but not configured: that is a failure, not a shortcut skipped.
  if (spec_text.empty()) return false;
  return CreateConfiguredShortcut(session, RootFolder(session.files(), folder), folder, spec_text);
}

bool CreateShortcut(Session& session, const RootFolder& root, const Text& target, const Text& link_file,
                    const Text& icon_file, int8_t icon_index) {
  FileSystem& files = session.files();
  // Nothing there, or a directory: the shortcut file will be a new one.
  const bool is_new = QueryPathSize(files, link_file) < 0;
  std::vector<uint8_t> bytes;
  if (!session.platform.shell.CreateShellLink(target, DirectoryPart(target), link_file, icon_file,
                                              static_cast<int>(icon_index), &bytes)) {
    return false;
  }
  FileHandle file(files, root.Open(link_file, kAccessWrite, kShareNone, Disposition::kCreateAlways));
  if (!file.IsOpen()) return false;
  if (is_new) LogCreated(session.install_log, CreatedKind::kFile, link_file);
  // A shortcut cut short is no shortcut: it counts as failed.
  return WriteWhole(files, file.Get(), bytes.data(), static_cast<uint32_t>(bytes.size()));
}

}  // namespace rq
