#include "platform/win32/win32_shell.h"

#include "platform/win32/wide.h"

#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

namespace rq {

Text Win32Shell::FolderPath(int folder) {
  wchar_t path[MAX_PATH];
  path[0] = L'\0';
  // No create flag: a missing folder is not made here.
  if (FAILED(SHGetFolderPathW(nullptr, folder, nullptr, SHGFP_TYPE_CURRENT, path))) return Text();
  return FromWide(path);
}

bool Win32Shell::CreateShellLink(const Text& target, const Text& working_directory, const Text& link_file,
                                 const Text& icon_file, int icon_index) {
  // Each shortcut brackets its own COM use, leaving the thread's count as it was.
  CoInitialize(nullptr);
  bool saved = false;
  IShellLinkW* link = nullptr;
  if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                 reinterpret_cast<void**>(&link)))) {
    link->SetPath(Wide(target));
    link->SetArguments(L"");
    link->SetWorkingDirectory(Wide(working_directory));
    link->SetDescription(L"");
    link->SetShowCmd(SW_SHOWNORMAL);
    link->SetHotkey(0);
    link->SetIconLocation(Wide(icon_file), icon_index);
    IPersistFile* file = nullptr;
    if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
      // A shortcut that could not be saved is not there: it counts as failed.
      saved = SUCCEEDED(file->Save(Wide(link_file), TRUE));
      file->Release();
    }
    link->Release();
  }
  CoUninitialize();
  return saved;
}

}  // namespace rq
