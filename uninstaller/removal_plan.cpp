#include "uninstaller/removal_plan.h"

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
  // Deepest first; among equals the newest first, as collected. An insertion
  // sort keeps that order and is plenty for a log's few directories.
  std::vector<Text>& dirs = plan.directories;
  for (std::size_t i = 1; i < dirs.size(); ++i) {
    for (std::size_t j = i; j > 0 && PathDepth(dirs[j]) > PathDepth(dirs[j - 1]); --j) dirs[j].swap(dirs[j - 1]);
  }
  return plan;
}

}  // namespace rq
