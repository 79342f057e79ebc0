// Makes the installer's shortcuts through the real Windows backends, so that the
// scenario can read the .lnk files back. Prints "LINK path" for each shortcut
// file written and exits 0 when every shortcut was made, 1 otherwise.
//
// Usage: shell_checks.exe LOG_NAME
// The shortcuts of a Start-menu folder "RQ Shell Check\Nested" and the desktop
// point into C:\rq_shell_check\app; LOG_NAME is the installation log there.
#include <windows.h>
#include <objbase.h>

#include <cstdio>
#include <cstring>

#include "base/utf8.h"
#include "config/text_file.h"
#include "install/file_ops.h"
#include "install/session.h"
#include "install/shortcuts.h"
#include "platform/win32/win32_desktop.h"
#include "platform/win32/win32_environment.h"
#include "platform/win32/win32_file_system.h"
#include "platform/win32/win32_shell.h"

namespace {

using rq::Text;

const char16_t kAppDirectory[] = u"C:\\rq_shell_check\\app";

// The real shell, printing every shortcut file that it made.
class PrintingShell : public rq::Shell {
 public:
  Text FolderPath(int folder) override { return real_.FolderPath(folder); }
  bool CreateShellLink(const Text& target, const Text& working_directory, const Text& link_file,
                       const Text& icon_file, int icon_index, std::vector<uint8_t>* bytes) override {
    const bool made = real_.CreateShellLink(target, working_directory, link_file, icon_file, icon_index, bytes);
    std::printf("%s %s\n", made ? "LINK" : "FAILED", rq::TextToUtf8(link_file).c_str());
    std::fflush(stdout);
    return made;
  }

 private:
  rq::Win32Shell real_;
};

bool PutFile(rq::FileSystem& files, const Text& path, const char* bytes) {
  rq::FileSystem::Handle file =
      files.Open(path, rq::kAccessWrite, rq::kShareNone, rq::Disposition::kCreateAlways, rq::kFlagNone);
  if (file == nullptr) return false;
  uint32_t written = 0;
  const uint32_t size = static_cast<uint32_t>(std::strlen(bytes));
  const bool ok = files.Write(file, bytes, size, &written) && written == size;
  files.Close(file);
  return ok;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: shell_checks.exe LOG_NAME\n");
    return 2;
  }
  // As the installer does at start; each shortcut brackets its own COM use too.
  CoInitialize(nullptr);

  rq::Win32FileSystem files;
  rq::Win32Environment env;
  rq::Win32Desktop desktop;
  PrintingShell shell;
  rq::Platform platform{files, env, desktop, shell};
  rq::Session session(platform);

  const Text app = kAppDirectory;
  if (!rq::CreatePath(files, app + u"\\bin\\") || !PutFile(files, app + u"\\bin\\tool.exe", "MZ") ||
      !PutFile(files, app + u"\\readme.txt", "read me") || !PutFile(files, app + u"\\app_uninstall.exe", "MZ")) {
    std::fprintf(stderr, "could not prepare %s\n", rq::TextToUtf8(app).c_str());
    return 1;
  }

  session.settings.Set(u"InstallDirectoryName", app);
  session.settings.Set(u"CreateStartMenuEntry", u"1");
  session.settings.Set(u"CreateDesktopItem", u"1");
  session.settings.Set(u"StartMenuFolderName", u"RQ Shell Check\\Nested");
  session.settings.Set(u"StartMenuItem_0", u"Tool\tbin\\tool.exe\tbin\\tool.exe\t3");
  session.settings.Set(u"StartMenuItem_1", u"Readme\treadme.txt\tbin\\tool.exe");
  session.settings.Set(u"DesktopItem", u"RQ Shell Check\tbin\\tool.exe\tbin\\tool.exe\t200");
  session.strings.Set(u"StartMenuTitle_Uninstall", u"Uninstall");
  session.uninstaller_path = app + u"\\app_uninstall.exe";

  const Text log_path = app + u"\\" + Text(reinterpret_cast<const char16_t*>(argv[1]));
  session.install_log =
      rq::TextFile::Open(files, log_path, rq::kAccessReadWrite, rq::kShareRead, rq::Disposition::kCreateAlways);
  if (!session.install_log.IsOpen()) {
    std::fprintf(stderr, "could not open %s\n", rq::TextToUtf8(log_path).c_str());
    return 1;
  }
  const bool made = rq::CreateShortcuts(session);
  session.install_log.CloseFile();
  CoUninitialize();
  return made ? 0 : 1;
}
