#include "platform/win32/win32_desktop.h"

#include "platform/win32/modal_owner.h"
#include "platform/win32/wide.h"

#include <shellapi.h>


namespace rq {
namespace {

const wchar_t* OrNull(const Text& text) { return text.empty() ? nullptr : Wide(text); }

}  // namespace

MessageAnswer Win32MessageDesktop::ShowMessage(const Text* caption, const Text& text, MessageButtons buttons) {
  HWND owner = ForegroundWindowOfOurs();
  int answer = 0;
  {
    OtherWindowsDisabled modal;
    UINT type = buttons == MessageButtons::kYesNo ? MB_YESNO : MB_OK;
    answer = MessageBoxW(owner, Wide(text), caption != nullptr ? Wide(*caption) : nullptr, type);
  }
  if (buttons == MessageButtons::kOk) return MessageAnswer::kOk;
  return answer == IDYES ? MessageAnswer::kYes : MessageAnswer::kNo;
}

bool Win32Desktop::StartProcess(const Text& command_line, const Text& working_directory) {
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_SHOWNORMAL;
  PROCESS_INFORMATION process = {};
  Text writable = command_line;  // CreateProcessW may write into its command line
  if (!CreateProcessW(nullptr, reinterpret_cast<wchar_t*>(&writable[0]), nullptr, nullptr, FALSE,
                      NORMAL_PRIORITY_CLASS, nullptr, OrNull(working_directory), &startup, &process)) {
    return false;
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return true;
}

bool Win32Desktop::OpenWithShell(const Text& file, const Text& parameters, const Text& working_directory) {
  SHELLEXECUTEINFOW info = {};
  info.cbSize = sizeof info;
  // No box of the shell's own when the file can't be opened: the installer
  // says nothing when a program can't be started, and the roll-back's failure
  // is already reported.
  info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
  info.lpVerb = nullptr;  // the file's default action
  info.lpFile = Wide(file);
  info.lpParameters = OrNull(parameters);
  info.lpDirectory = OrNull(working_directory);
  info.nShow = SW_SHOWNORMAL;
  if (!ShellExecuteExW(&info)) return false;
  if (info.hProcess != nullptr) CloseHandle(info.hProcess);
  return true;
}

}  // namespace rq
