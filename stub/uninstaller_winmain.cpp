// The uninstaller's run (process_entry.cpp starts it): the Windows backend,
// its arguments, one run; the run's result is the exit code.
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include <vector>

#include "platform/win32/win32_desktop.h"
#include "platform/win32/win32_environment.h"
#include "platform/win32/win32_file_system.h"
#include "platform/win32/win32_processes.h"
#include "platform/win32/win32_shell.h"
#include "platform/win32/win32_windowing.h"
#include "stub/process_entry.h"
#include "platform/win32/wide.h"
#include "uninstaller/uninstaller_main.h"

// As when the removing copy ends without its result: some items may be left.
extern const unsigned kExitCodeOfARunThatCannotGoOn = rq::kUninstallNoLog;

int RunProgram() {
  InitCommonControls();  // the progress window's bar
  std::vector<rq::Text> arguments;
  int count = 0;
  if (wchar_t** words = CommandLineToArgvW(GetCommandLineW(), &count)) {
    for (int i = 1; i < count; ++i) {
      const rq::Text word = rq::FromWide(words[i]);
      arguments.push_back(word);  // a copy: see RemoveThroughCopy (uninstaller_main.cpp)
    }
    LocalFree(words);
  }

  // The backends' parts the uninstaller calls, no more (its program then
  // carries none of the installer's acts).
  rq::Win32RemovalFileSystem files;
  rq::Win32RemovalEnvironment env;
  rq::Win32MessageDesktop desktop;
  rq::Win32ShellFolders shell;
  rq::Win32Processes processes;
  rq::Win32ProgressWindowing windows;
  rq::Platform platform{files, env, desktop, shell, nullptr, &windows};
  return rq::UninstallerMain(platform, processes, arguments);
}
