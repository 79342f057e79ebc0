/*
 * Answers folder queries from environment variables, with defaults below the home folder, and
 * builds a shortcut as the text of a desktop entry. Folder paths are put together in UTF-8 and
 * turned into Text on return. No state is kept between calls, so a changed variable shows in the
 * next answer.
 */
#include "platform/posix/posix_shell.h"

#include <stdlib.h>

#include <string>

#include "base/utf8.h"
#include "platform/posix/posix_path.h"

namespace rq {
namespace {

// An empty variable counts as unset. With HOME at /home/u and XDG_DATA_HOME unset, the programs
// folder becomes /home/u/.local/share/applications.
std::string HomeOr(const char* variable, const std::string& below_home) {
  const char* value = getenv(variable);
  if (value != nullptr && *value != '\0') return value;
  const char* home = getenv("HOME");
  return std::string(home != nullptr ? home : "") + below_home;
}

// The shortcut's name as the user sees it: the link file's name without its
// folder and without ".lnk".
std::string ShortcutName(const Text& link_file) {
  std::string name = TextToUtf8(link_file);
  const std::size_t separator = name.find_last_of("/\\");
  if (separator != std::string::npos) name.erase(0, separator + 1);
  const std::string ending = ".lnk";
  // Strictly longer, so that a file named only ".lnk" keeps its name instead of ending up with
  // none; "Menu\Editor.lnk" gives "Editor".
  if (name.size() > ending.size() && name.compare(name.size() - ending.size(), ending.size(), ending) == 0) {
    name.erase(name.size() - ending.size());
  }
  return name;
}

}  // namespace

Text PosixShell::FolderPath(int folder) {
  switch (folder) {
    case kFolderPrograms: return Utf8ToText(HomeOr("XDG_DATA_HOME", "/.local/share") + "/applications");
    case kFolderDesktopDirectory: return Utf8ToText(HomeOr("XDG_DESKTOP_DIR", "/Desktop"));
    case kFolderCommonPrograms: return u"/usr/share/applications";
    default: return Text();  // no desktop shared by all users
  }
}

bool PosixShell::CreateShellLink(const Text& target, const Text& working_directory, const Text& link_file,
                                 const Text& icon_file, int /*icon_index*/, std::vector<uint8_t>* bytes) {
  const std::string entry = "[Desktop Entry]\nType=Application\nName=" + ShortcutName(link_file) +
                            "\nExec=\"" + ToPosixPath(target) + "\"\nPath=" + ToPosixPath(working_directory) +
                            "\nIcon=" + ToPosixPath(icon_file) + "\n";
  bytes->assign(entry.begin(), entry.end());
  return true;
}

}  // namespace rq
