// The order of the removal: every recorded file, newest record first and
// within a record the last created first; then every recorded directory,
// deepest first. The uninstaller's own file is left out: it can only go once
// the program that was started from it has ended.
#pragma once

#include <vector>

#include "base/text.h"
#include "uninstaller/uninstall_log.h"

namespace rq {

struct RemovalPlan {
  std::vector<Text> files;
  std::vector<Text> directories;  // as recorded, with their trailing "\"
};

RemovalPlan PlanRemoval(const UninstallLog& log, const Text& uninstaller_path);

}  // namespace rq
