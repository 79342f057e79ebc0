#include "platform/win32/win32_shell.h"

#include "platform/win32/wide.h"

#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

namespace rq {
namespace {

// What was written to the stream, from its start to where the writing ended.
bool CopyOut(IStream* stream, std::vector<uint8_t>* bytes) {
  LARGE_INTEGER none = {};
  ULARGE_INTEGER end = {};
  if (FAILED(stream->Seek(none, STREAM_SEEK_CUR, &end)) || end.QuadPart > 0x7FFFFFFF) return false;
  bytes->resize(static_cast<std::size_t>(end.QuadPart));
  ULONG got = 0;
  return SUCCEEDED(stream->Seek(none, STREAM_SEEK_SET, nullptr)) &&
         (bytes->empty() || SUCCEEDED(stream->Read(bytes->data(), static_cast<ULONG>(bytes->size()), &got))) &&
         got == bytes->size();
}

}  // namespace

Text Win32ShellFolders::FolderPath(int folder) {
  wchar_t path[MAX_PATH];
  path[0] = L'\0';
  // No create flag: a missing folder is not made here.
  if (FAILED(SHGetFolderPathW(nullptr, folder, nullptr, SHGFP_TYPE_CURRENT, path))) return Text();
  return FromWide(path);
}

// Saved into memory (IPersistStream), not to a file by name (IPersistFile):
// the caller writes the bytes through a handle it checked where it lies, so a
// folder swapped for a link meanwhile can't send an elevated save elsewhere.
// The bytes are those IPersistFile would write.
bool Win32Shell::CreateShellLink(const Text& target, const Text& working_directory, const Text& /*link_file*/,
                                 const Text& icon_file, int icon_index, std::vector<uint8_t>* bytes) {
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
    IPersistStream* persist = nullptr;
    IStream* stream = nullptr;
    if (SUCCEEDED(link->QueryInterface(IID_IPersistStream, reinterpret_cast<void**>(&persist)))) {
      if (SUCCEEDED(CreateStreamOnHGlobal(nullptr, TRUE, &stream))) {
        saved = SUCCEEDED(persist->Save(stream, TRUE)) && CopyOut(stream, bytes);
        stream->Release();
      }
      persist->Release();
    }
    link->Release();
  }
  CoUninitialize();
  return saved;
}

}  // namespace rq
