// The order of the removal: every recorded file, newest record first and
// within a record the last created first; then every recorded directory,
// deepest first. Only what lies in the removal's scope is planned, in its
// clean spelling; a known root is never planned. The uninstaller's own file is
// left out: it can only go once the program that was started from it has ended.
#pragma once

#include <vector>

#include "base/text.h"
#include "uninstaller/known_roots.h"
#include "uninstaller/removal_scope.h"
#include "uninstaller/uninstall_log.h"

namespace rq {

struct RemovalPlan {
  std::vector<Text> files;
  std::vector<Text> directories;  // with a trailing "\"
  // Lines of the records that are not acted on: no created item, a path of no
  // clean form, outside the scope, or a known root.
  int skipped = 0;
  // Whether any recorded item lies in the installation folder; a log that
  // names none describes another folder (one moved or renamed since).
  bool names_installation_folder = false;
  bool has_lines = false;  // whether the records hold any line at all
};

RemovalPlan PlanRemoval(const UninstallLog& log, const Text& uninstaller_path, const RemovalScope& scope,
                        const KnownRoots& roots);

}  // namespace rq
