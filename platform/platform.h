// The bundle of platform interfaces that a run is handed.
#pragma once

#include "platform/desktop.h"
#include "platform/environment.h"
#include "platform/file_system.h"
#include "platform/shell.h"
#include "platform/windowing.h"

namespace rq {

struct Platform {
  FileSystem& files;
  Environment& env;
  Desktop& desktop;
  Shell& shell;
  // None where the platform has no windows: a dialog then counts as
  // cancelled. (A window that can't be created is a failure of the run.)
  Windowing* windows = nullptr;
  // Where the program shows no dialog, only a progress window (the
  // uninstaller): the backend of that alone, taken instead of `windows`.
  ProgressWindowing* progress_windows = nullptr;
};

}  // namespace rq
