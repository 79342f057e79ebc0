// The bundle of platform interfaces that a run is handed.
#pragma once

#include "platform/desktop.h"
#include "platform/environment.h"
#include "platform/file_system.h"
#include "platform/shell.h"

namespace rq {

struct Platform {
  FileSystem& files;
  Environment& env;
  Desktop& desktop;
  Shell& shell;
};

}  // namespace rq
