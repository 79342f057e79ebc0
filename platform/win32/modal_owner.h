// What every modal window of the installer (message box, folder chooser) does
// around itself: it is owned by our foreground window, if any, and while it is
// open every other visible, enabled window of the program is disabled, so that
// no dialog of ours reacts behind it.
#pragma once

#include <windows.h>

#include <vector>

namespace rq {

// The foreground window when it belongs to this process, else none.
HWND ForegroundWindowOfOurs();

// Disables the program's visible, enabled windows for its lifetime.
class OtherWindowsDisabled {
 public:
  OtherWindowsDisabled();
  ~OtherWindowsDisabled();
  OtherWindowsDisabled(const OtherWindowsDisabled&) = delete;
  OtherWindowsDisabled& operator=(const OtherWindowsDisabled&) = delete;

 private:
  std::vector<HWND> disabled_;
};

}  // namespace rq
