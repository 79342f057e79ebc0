// The installer stub's run (process_entry.cpp starts it): platform start-up,
// one run, exit code 0.
#include <windows.h>
#include <commctrl.h>
#include <objbase.h>

#include "driver/installer_main.h"
#include "install/session.h"
#include "platform/win32/win32_desktop.h"
#include "platform/win32/win32_environment.h"
#include "platform/win32/win32_file_system.h"
#include "platform/win32/win32_shell.h"
#include "platform/win32/win32_windowing.h"
#include "stub/process_entry.h"

extern const unsigned kExitCodeOfARunThatCannotGoOn = 0;  // the installer's is always 0

int RunProgram() {
  InitCommonControls();
  HRESULT com = CoInitialize(nullptr);

  rq::Win32FileSystem files;
  rq::Win32Environment env;
  rq::Win32Desktop desktop;
  rq::Win32Shell shell;
  rq::Win32Windowing windows;
  rq::Platform platform{files, env, desktop, shell, &windows};
  {
    // The session's destructor closes the pack reader's archive and every file
    // still open before the program ends.
    rq::Session session(platform);
    rq::RunAndReport(session);
  }

  if (SUCCEEDED(com)) CoUninitialize();
  return 0;
}
