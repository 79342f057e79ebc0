/*
 * Finds our own foreground window, and disables this thread's windows while a modal one is open.
 */
#include "platform/win32/modal_owner.h"

namespace rq {
namespace {

BOOL CALLBACK CollectEnabled(HWND window, LPARAM list) {
  if (IsWindowVisible(window) && IsWindowEnabled(window)) {
    reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
  }
  return TRUE;
}

}  // namespace

HWND ForegroundWindowOfOurs() {
  HWND foreground = GetForegroundWindow();
  DWORD process = 0;
  if (foreground != nullptr) GetWindowThreadProcessId(foreground, &process);
  // Without a foreground window `process` stays 0, which is not our id.
  return process == GetCurrentProcessId() ? foreground : nullptr;
}

OtherWindowsDisabled::OtherWindowsDisabled() {
  EnumThreadWindows(GetCurrentThreadId(), CollectEnabled, reinterpret_cast<LPARAM>(&disabled_));
  for (HWND window : disabled_) EnableWindow(window, FALSE);
}

OtherWindowsDisabled::~OtherWindowsDisabled() {
  // Windows that were already disabled are not in the list and stay disabled.
  for (HWND window : disabled_) EnableWindow(window, TRUE);
}

}  // namespace rq
