#include "platform/win32/dll_search.h"

#include <windows.h>

namespace rq {

// SetDefaultDllDirectories is looked up by name, so that the program still
// starts on a system without it; there SetDllDirectoryW(L"") at least takes
// the current folder out of the search.
//
// The common controls of version 6 load msimg32 on their own when they first
// draw, and that load was seen to look in the program's folder regardless
// (Wine's +loaddll trace). Loaded from the system folder here first, the later
// load by name finds it loaded; so are the two other DLLs seen looked for in
// the program's folder.
void LoadDllsFromTheSystemFolderOnly() {
  using SetDefaultDirectories = BOOL(WINAPI*)(DWORD);
  auto set_default = reinterpret_cast<SetDefaultDirectories>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "SetDefaultDllDirectories")));
  if (set_default == nullptr || !set_default(LOAD_LIBRARY_SEARCH_SYSTEM32)) {
    SetDllDirectoryW(L"");
    return;
  }
  // One after the other, each ended by a zero, the list by two: no table of
  // their addresses, which would need relocating.
  static const wchar_t kLoadedLater[] = L"msimg32.dll\0uxtheme.dll\0version.dll\0";
  for (const wchar_t* name = kLoadedLater; *name != 0;) {
    LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    while (*name++ != 0) {
    }
  }
}

}  // namespace rq
