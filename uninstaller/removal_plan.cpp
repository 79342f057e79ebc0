#include "uninstaller/removal_plan.h"

#include <algorithm>

#include "uninstaller/path_rules.h"

namespace rq {
namespace {

bool Listed(const std::vector<Text>& paths, const Text& path) {
  for (const Text& p : paths) {
    if (SamePath(p, path)) return true;
  }
  return false;
}

}  // namespace

RemovalPlan PlanRemoval(const UninstallLog& log, const Text& uninstaller_path) {
  RemovalPlan plan;
  for (auto record = log.records.rbegin(); record != log.records.rend(); ++record) {
    for (auto entry = record->entries.rbegin(); entry != record->entries.rend(); ++entry) {
      std::vector<Text>& list = entry->is_directory ? plan.directories : plan.files;
      if (!entry->is_directory && SamePath(entry->path, uninstaller_path)) continue;
      // A second installation may record what an earlier one left behind.
      if (!Listed(list, entry->path)) list.push_back(entry->path);
    }
  }
  // Deepest first; among equals the newest first, as collected.
  std::stable_sort(plan.directories.begin(), plan.directories.end(),
                   [](const Text& a, const Text& b) { return PathDepth(a) > PathDepth(b); });
  return plan;
}

}  // namespace rq
